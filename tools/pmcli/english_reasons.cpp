/*
 * Puts failures of the port, of an exchange and of the record file into English, with one public
 * function for each. Each function switches on the kind of failure and fills a sentence from the
 * fields that came with it; where there is no failure the text is empty. ExchangeDetail also reads
 * the raw request and reply, and checks their lengths before it indexes them, because a faulty
 * reply can be of any length.
 */
#include "english_reasons.h"

#include <QStringList>
#include <array>

#include "modbus/crc16.h"
#include "modbus/hex_text.h"
#include "modbus/sensor_range.h"
#include "modbus/tenths_text.h"
#include "sensor_limits.h"

namespace pmcli {
namespace {

// A Modbus device refuses a request by returning its function code with this bit set: a request
// with 0x03 is refused with 0x83.
constexpr std::uint8_t kExceptionBit = 0x80;
constexpr int kReadAt = 250;  // the read every sensor answers with its own address

QString Hex(std::uint8_t byte) {
    return QString::fromStdString(modbus::FormatHex(byte));
}

// The bytes blank-separated, as the window shows received bytes but without the leading blank.
QString Hex(std::span<const std::uint8_t> bytes) {
    return QString::fromStdString(modbus::ReceivedBytesText(bytes)).trimmed();
}

// Code 0 is not listed and falls to the default, which is also where an exception verdict without
// a code ends up, through value_or(0).
const char* ExceptionMeaning(std::uint8_t code) {
    switch (code) {
        case 0x01:
            return "illegal function";
        case 0x02:
            return "illegal data address";
        case 0x03:
            return "illegal data value";
        case 0x04:
            return "server device failure";
        case 0x05:
            return "acknowledge";
        case 0x06:
            return "server device busy";
        case 0x08:
            return "memory parity error";
        case 0x0A:
            return "gateway path unavailable";
        case 0x0B:
            return "gateway target device failed to respond";
        default:
            return "undefined exception code";
    }
}

// Computes the CRC again over the frame without its last two bytes, to show the wanted value
// beside the one that arrived. Bytes of the reply beyond frameLength are left out.
QString CrcText(const std::vector<std::uint8_t>& reply, std::size_t frameLength) {
    // The frame needs at least one byte before its two CRC bytes and must not reach past the
    // reply, or the span below would read outside the buffer. Otherwise the text goes without
    // values.
    if (frameLength < 3 || frameLength > reply.size())
        return QStringLiteral("CRC wrong");
    const std::span<const std::uint8_t> frame(reply.data(), frameLength);
    const std::uint16_t crc = modbus::Crc16Value(frame.first(frameLength - 2));
    // Modbus sends the low byte of the CRC first, so a computed 0x0A84 is wanted as 0x84, 0x0A,
    // the same order as the received bytes it is shown with.
    const std::array<std::uint8_t, 2> wanted{static_cast<std::uint8_t>(crc & 0xFF),
                                             static_cast<std::uint8_t>(crc >> 8)};
    return QStringLiteral("CRC wrong: got %1, wanted %2").arg(Hex(frame.last(2)), Hex(wanted));
}

// Names every quantity above its maximum, not just the first, so one reply can yield several parts
// joined by semicolons.
QString OutOfRangeText(const modbus::Judgement& j) {
    QStringList parts;
    for (int q = 0; q < modbus::kQuantities; ++q) {
        const auto quantity = static_cast<modbus::Quantity>(q);
        const std::uint16_t max = modbus::kRangeMaxTenths[static_cast<std::size_t>(q)];
        const std::optional<std::uint16_t> value = j.value(quantity);
        // Both numbers are in tenths and the maximum itself is allowed: with a maximum of 800, a
        // value of 800 is skipped and 801 is listed. A quantity without a value is skipped too.
        if (!value || *value <= max)
            continue;
        parts << QStringLiteral("%1 %2 %3 above %4")
                     .arg(QuantityName(quantity),
                          QString::fromStdString(modbus::FormatTenths(*value, ".")),
                          QuantityUnit(quantity),
                          QString::fromStdString(modbus::FormatTenths(max, ".")));
    }
    return QStringLiteral("outside the sensor's range: ") + parts.join(QStringLiteral("; "));
}

}  // namespace

QString PortFailureText(const serial::PortFailure& f) {
    using serial::FailureKind;
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a kind is added. The return after the switch covers values outside the enumeration.
    switch (f.kind) {
        case FailureKind::None:
            return {};
        case FailureKind::NoDevice:
            return QStringLiteral("COM%1 names no device").arg(f.commPort);
        case FailureKind::Missing:
            return QStringLiteral("%1 does not exist").arg(f.device);
        case FailureKind::PermissionDenied:
            // Group membership takes effect at login, so a user who is already in the group needs
            // a new session and not the adduser advice below.
            if (f.memberSinceLogin)
                return QStringLiteral("no permission to open %1: in group %2 already, log in again")
                    .arg(f.device, f.group);
            // The mode is printed in octal, so 432 reads as 660. The adduser advice is added only
            // if the group may both read and write (060), since joining it would not help
            // otherwise, and never for the group root.
            return QStringLiteral("no permission to open %1 (owner %2, group %3, mode %4)%5")
                .arg(f.device, f.owner, f.group, QString::number(f.mode, 8),
                     (f.mode & 060) == 060 && f.group != QStringLiteral("root")
                         ? QStringLiteral(": sudo adduser $USER %1, then log in again").arg(f.group)
                         : QString());
        case FailureKind::Held: {
            // The port can be known to be held while its holders are not, so an empty list gets
            // its own sentence.
            if (f.holders.isEmpty())
                return QStringLiteral("%1 is held by another program (which one cannot be seen)")
                    .arg(f.device);
            QStringList names;
            // A holder without a program name is still listed, because its process number is
            // enough to find it.
            for (const serial::Holder& h : f.holders)
                names << QStringLiteral("%1 (process %2)")
                             .arg(h.program.isEmpty() ? QStringLiteral("unknown program")
                                                      : h.program)
                             .arg(h.pid);
            return QStringLiteral("%1 is held by %2")
                .arg(f.device, names.join(QStringLiteral(", ")));
        }
        case FailureKind::NotSerial:
            return QStringLiteral("%1 is not a serial port").arg(f.device);
        case FailureKind::HungUp:
            return QStringLiteral("%1: the line hung up (adapter pulled out)").arg(f.device);
        // The detail and the errno are each added only when present, so the sentence also reads
        // well with one or neither.
        case FailureKind::Other: {
            QString line = QStringLiteral("cannot open %1").arg(f.device);
            if (!f.detail.isEmpty())
                line += QStringLiteral(": ") + f.detail;
            if (f.systemError != 0)
                line += QStringLiteral(" (errno %1)").arg(f.systemError);
            return line;
        }
    }
    return {};
}

QString ExchangeDetail(const record::Exchange& e) {
    // Entries of other kinds bring their own text; the verdict below is read for exchanges only.
    if (e.kind != record::EntryKind::Exchange)
        return e.detail();
    const modbus::Judgement& j = e.judgement;
    const std::vector<std::uint8_t>& request = e.request;
    const std::vector<std::uint8_t>& reply = e.reply;
    switch (j.verdict) {
        case modbus::Verdict::Ok:
            return {};
        case modbus::Verdict::NoReply:
            return QStringLiteral("no reply: not a byte arrived");
        case modbus::Verdict::Incomplete:
            return QStringLiteral("reply incomplete: got %1 bytes, wanted %2")
                .arg(reply.size())
                .arg(j.expectedLength);
        case modbus::Verdict::Crc:
            return CrcText(reply, j.frameLength);
        case modbus::Verdict::Exception:
            return QStringLiteral("exception reply: code %1 (%2)")
                .arg(Hex(j.exceptionCode.value_or(0)),
                     QLatin1String(ExceptionMeaning(j.exceptionCode.value_or(0))));
        case modbus::Verdict::OtherAddress: {
            // The first byte of a Modbus reply is the address of the device that sent it.
            const QString from = reply.empty() ? QStringLiteral("?") : QString::number(reply[0]);
            // A request to kReadAt is answered from the sensor's own address, so naming 250 as the
            // device asked for would mislead. The text gives the range of valid addresses instead.
            if (!request.empty() && request[0] == kReadAt)
                return QStringLiteral("other address: reply from device %1, wanted 1-247")
                    .arg(from);
            return QStringLiteral("other address: reply from device %1, asked device %2")
                .arg(from)
                .arg(request.empty() ? 0 : request[0]);
        }
        case modbus::Verdict::OtherFunction:
            // The function code is the second byte, so both frames need two bytes before they can
            // be compared.
            if (request.size() < 2 || reply.size() < 2)
                return QStringLiteral("a reply to no request: %1 bytes").arg(reply.size());
            return QStringLiteral("other function: got %1, wanted %2 or %3")
                .arg(Hex(reply[1]), Hex(request[1]),
                     Hex(static_cast<std::uint8_t>(request[1] | kExceptionBit)));
        case modbus::Verdict::ByteCount: {
            // Bytes 4 and 5 of a read request hold the register count, high byte first, and each
            // register takes two bytes in the reply. With 0x00 0x0D that is 13 registers and 26
            // bytes wanted. A request shorter than six bytes counts as 0 registers.
            const int registers = request.size() >= 6 ? (request[4] << 8 | request[5]) : 0;
            return QStringLiteral("byte count wrong: got %1, wanted %2 (%3 registers)")
                .arg(reply.size() >= 3 ? reply[2] : 0)
                .arg(2 * registers)
                .arg(registers);
        }
        case modbus::Verdict::OutOfRange:
            return OutOfRangeText(j);
    }
    return {};
}

QString RecordFailureText(const record::RecordFailure& f) {
    using record::RecordFault;
    // The system's reason is shown only for faults of opening, locking, reading, repairing and
    // writing; the others are explained by their fixed text. Path and reason go into one arg()
    // call, so a percent sign in the path is not taken for a place marker.
    switch (f.fault) {
        case RecordFault::None:
            return {};
        case RecordFault::Open:
            return QStringLiteral("cannot open the record file %1: %2").arg(f.path, f.reason);
        case RecordFault::Lock:
            return QStringLiteral("cannot lock the record file %1: %2").arg(f.path, f.reason);
        case RecordFault::Read:
            return QStringLiteral("cannot read the record file %1: %2").arg(f.path, f.reason);
        case RecordFault::RepairLastRow:
            return QStringLiteral("cannot end the cut-short last line of the record file %1: %2")
                .arg(f.path, f.reason);
        case RecordFault::Write:
            return QStringLiteral("cannot write the record file %1: %2").arg(f.path, f.reason);
        case RecordFault::NotRegular:
            return QStringLiteral(
                       "cannot open the record file %1: it is not a regular file, and only a "
                       "regular file is recorded to")
                .arg(f.path);
        case RecordFault::OtherHeader:
            return QStringLiteral(
                       "the record file %1 has another header: it is left untouched and not "
                       "recorded to")
                .arg(f.path);
        case RecordFault::NotOpen:
            return QStringLiteral("the record file %1 is not open").arg(f.path);
        case RecordFault::Deleted:
            return QStringLiteral("cannot write the record file %1: the file was deleted")
                .arg(f.path);
        case RecordFault::Moved:
            return QStringLiteral(
                       "cannot write the record file %1: the path no longer names the file being "
                       "recorded (renamed, moved away or replaced)")
                .arg(f.path);
    }
    return {};
}

}  // namespace pmcli
