/*
 * Words the outcome of one Modbus exchange, as a full sentence or as a short title. For the
 * sentence, VerdictText binds the wording to a Texts object and hands it to JudgedText, which
 * switches on the verdict and passes the longer cases to helpers. Numbers come from the judgement
 * and from the raw request and reply, so byte positions are read only after a length check. The
 * title path is separate: it needs no bytes and looks its texts up in another context.
 */
#include "words/verdict_words.h"

#include <QCoreApplication>
#include <array>

#include "modbus/crc16.h"
#include "modbus/hex_text.h"
#include "modbus/sensor_range.h"
#include "modbus/tenths_text.h"

namespace words {
namespace {

constexpr const char* kContext = "Verdict";
// Set on the function code of an exception reply: a request with 0x03 is answered by 0x03, or by
// 0x83 on an exception.
constexpr std::uint8_t kExceptionBit = 0x80;
// Address, function, two bytes of start and two of count. Bytes 4 and 5 of a request may be read
// only when it has at least this many.
constexpr std::size_t kRequestFields = 6;
constexpr int kReadAt = 250;  // the read every sensor answers with its own address
constexpr int kFirstDevice = 1;
constexpr int kLastDevice = 247;

// A quantity above its range, by register: its name, value, unit and the range.
constexpr std::array<const char*, modbus::kQuantities> kAboveRange{
    QT_TRANSLATE_NOOP("Verdict", "PM2.5 %1 µg/m³（量程 0–999.9）"),
    QT_TRANSLATE_NOOP("Verdict", "PM10 %1 µg/m³（量程 0–1999.9）"),
    QT_TRANSLATE_NOOP("Verdict", "温度 %1 °C（量程 -40–125）"),
    QT_TRANSLATE_NOOP("Verdict", "湿度 %1 %RH（量程 0–100）"),
};

// Gives back the source literal, not yet translated; the caller passes it through say. It has to
// be a literal, since Said remembers texts by address. Codes without a case, such as 0x07, share
// the default text.
const char* ExceptionMeaning(std::uint8_t code) {
    switch (code) {
        case 0x01:
            return QT_TRANSLATE_NOOP("Verdict", "非法功能");
        case 0x02:
            return QT_TRANSLATE_NOOP("Verdict", "非法数据地址");
        case 0x03:
            return QT_TRANSLATE_NOOP("Verdict", "非法数据值");
        case 0x04:
            return QT_TRANSLATE_NOOP("Verdict", "从站设备故障");
        case 0x05:
            return QT_TRANSLATE_NOOP("Verdict", "确认");
        case 0x06:
            return QT_TRANSLATE_NOOP("Verdict", "从站设备忙");
        case 0x08:
            return QT_TRANSLATE_NOOP("Verdict", "存储奇偶性差错");
        case 0x0A:
            return QT_TRANSLATE_NOOP("Verdict", "不可用网关路径");
        case 0x0B:
            return QT_TRANSLATE_NOOP("Verdict", "网关目标设备响应失败");
        default:
            return QT_TRANSLATE_NOOP("Verdict", "未定义的异常码");
    }
}

QString Hex(std::uint8_t byte) {
    return QString::fromStdString(modbus::FormatHex(byte));
}

// Trimmed so that no outer whitespace of the formatted bytes lands inside a sentence.
QString Hex(std::span<const std::uint8_t> bytes) {
    return QString::fromStdString(modbus::ReceivedBytesText(bytes)).trimmed();
}

QString N(std::size_t n) {
    return QString::number(n);
}

QString CrcText(const Texts& say, std::span<const std::uint8_t> reply, std::size_t length) {
    // Bytes after the frame are cut off, or the last two would not be its CRC. The min keeps
    // first() within the reply, as asking a span for more than it holds is undefined.
    const auto frame = reply.first(std::min(length, reply.size()));
    // Two bytes of CRC need at least one byte before them; a shorter frame gets the sentence
    // without numbers.
    if (frame.size() < 3)
        return say(QT_TRANSLATE_NOOP("Verdict", "CRC 校验错误"));
    const std::uint16_t crc = modbus::Crc16Value(frame.first(frame.size() - 2));
    // Modbus RTU sends the CRC low byte first, so 0xA5DF is shown as DF A5, in the order the
    // received bytes have.
    const std::array<std::uint8_t, 2> wanted{static_cast<std::uint8_t>(crc & 0xFF),
                                             static_cast<std::uint8_t>(crc >> 8)};
    return say(QT_TRANSLATE_NOOP("Verdict", "CRC 校验错误：收到 %1，应为 %2"),
               {Hex(frame.last(2)), Hex(wanted)});
}

QString OutOfRangeText(const Texts& say, const modbus::Judgement& j) {
    QStringList parts;
    // One index serves the judgement's value, the upper limit and the text, so kAboveRange must
    // keep the order of modbus::Quantity.
    for (int q = 0; q < modbus::kQuantities; ++q) {
        const auto value = j.value(static_cast<modbus::Quantity>(q));
        // Quantities with no value are left out, and so is a value equal to its limit. Several can
        // exceed at once, each adding its own part.
        if (!value || *value <= modbus::kRangeMaxTenths[static_cast<std::size_t>(q)])
            continue;
        parts << say(kAboveRange[static_cast<std::size_t>(q)],
                     {QString::fromStdString(modbus::FormatTenths(*value, "."))});
    }
    // The separator is a translatable text too, so another language can join the parts with its
    // own punctuation.
    return say(QT_TRANSLATE_NOOP("Verdict", "超出量程：%1"),
               {parts.join(say(QT_TRANSLATE_NOOP("Verdict", "；")))});
}

bool Awaits(modbus::ReplyKind kind) {
    return kind == modbus::ReplyKind::Measurement || kind == modbus::ReplyKind::AddressRead ||
           kind == modbus::ReplyKind::AddressChange;
}

// Needs a request of at least kRequestFields bytes, because the register count is read without a
// check here; JudgedText ensures it through awaited.
QString OkText(const Texts& say, const modbus::Judgement& j, std::span<const std::uint8_t> request,
               std::span<const std::uint8_t> reply) {
    QString text;
    if (j.awaited == modbus::ReplyKind::AddressRead)
        text = say(QT_TRANSLATE_NOOP("Verdict", "正常：设备地址 %1"), {N(j.address.value_or(0))});
    else if (j.awaited == modbus::ReplyKind::AddressChange)
        text = say(QT_TRANSLATE_NOOP("Verdict", "正常：设备地址已改为 %1"),
                   {N(j.address.value_or(0))});
    else
        text = say(QT_TRANSLATE_NOOP("Verdict", "正常：%1 个寄存器"),
                   {N(static_cast<std::size_t>(request[4] << 8 | request[5]))});
    // Bytes behind a good frame don't change the verdict, but are shown. With a frame of 13 bytes
    // and a reply of 15, the last 2 are listed.
    if (reply.size() > j.frameLength) {
        const auto extra = reply.subspan(j.frameLength);
        text += say(QT_TRANSLATE_NOOP("Verdict", "，另有 %1 个多余字节 %2"),
                    {N(extra.size()), Hex(extra)});
    }
    return text;
}

QString JudgedText(const Texts& say, const modbus::Judgement& j,
                   std::span<const std::uint8_t> request, std::span<const std::uint8_t> reply) {
    using modbus::Verdict;
    // True only for a request that expects a reply and is long enough to index; the OtherFunction
    // and Ok cases rely on it before they read request bytes.
    const bool awaited = Awaits(j.awaited) && request.size() >= kRequestFields;
    switch (j.verdict) {
        case Verdict::NoReply:
            return say(QT_TRANSLATE_NOOP("Verdict", "无应答：未收到任何字节"));
        case Verdict::Incomplete:
            return say(QT_TRANSLATE_NOOP("Verdict", "应答不完整：收到 %1 字节，应为 %2 字节"),
                       {N(reply.size()), N(j.expectedLength)});
        case Verdict::Crc:
            return CrcText(say, reply, j.frameLength);
        case Verdict::Exception: {
            // A judgement without a code is worded as code 0, which takes the default meaning. The
            // meaning is translated first and then inserted as %2.
            const std::uint8_t code = j.exceptionCode.value_or(0);
            return say(QT_TRANSLATE_NOOP("Verdict", "异常应答：异常码 %1（%2）"),
                       {Hex(code), say(ExceptionMeaning(code))});
        }
        case Verdict::OtherAddress: {
            const QString from = reply.empty() ? QStringLiteral("?") : N(reply[0]);
            // A read sent to 250 is answered with the sensor's own address, so naming 250 as the
            // expected device would mislead. The sentence gives the range 1–247 instead; other
            // requests name the address they were sent to.
            if (j.awaited == modbus::ReplyKind::AddressRead && !request.empty() &&
                request[0] == kReadAt)
                return say(QT_TRANSLATE_NOOP("Verdict", "地址不符：应答来自设备 %1，应为 %2–%3"),
                           {from, N(kFirstDevice), N(kLastDevice)});
            return say(QT_TRANSLATE_NOOP("Verdict", "地址不符：应答来自设备 %1，请求的是设备 %2"),
                       {from, N(request.empty() ? 0 : request[0])});
        }
        case Verdict::OtherFunction:
            // Guards reply[1] and request[1] below; without both, only the number of bytes
            // received can be told.
            if (!awaited || reply.size() < 2)
                return say(QT_TRANSLATE_NOOP("Verdict", "没有等待应答的请求：收到 %1 字节"),
                           {N(reply.size())});
            return say(QT_TRANSLATE_NOOP("Verdict", "功能码不符：收到 %1，应为 %2 或 %3"),
                       {Hex(reply[1]), Hex(request[1]),
                        Hex(static_cast<std::uint8_t>(request[1] | kExceptionBit))});
        // The third reply byte states how many data bytes follow, two for each register: a request
        // for 4 registers expects 8. A reply too short to hold that byte, or a request too short
        // to hold a count, is shown as 0.
        case Verdict::ByteCount: {
            const std::size_t registers =
                request.size() >= kRequestFields
                    ? static_cast<std::size_t>(request[4] << 8 | request[5])
                    : 0;
            return say(QT_TRANSLATE_NOOP("Verdict", "字节数不符：收到 %1，应为 %2（%3 个寄存器）"),
                       {N(reply.size() >= 3 ? reply[2] : 0), N(2 * registers), N(registers)});
        }
        case Verdict::OutOfRange:
            return OutOfRangeText(say, j);
        case Verdict::Ok:
            // With no reply awaited there is nothing to confirm, so the text is empty.
            if (!awaited)
                return {};
            return OkText(say, j, request, reply);
    }
    return {};
}

}  // namespace

QString VerdictText(const modbus::Judgement& judgement, std::span<const std::uint8_t> request,
                    std::span<const std::uint8_t> reply, std::size_t unkeptBytes, Wording wording) {
    const Texts say(wording, kContext);
    QString text = JudgedText(say, judgement, request, reply);
    // These bytes are not in reply, so the byte counts in the sentence leave them out; they are
    // reported apart, at its end.
    if (unkeptBytes > 0)
        text += say(QT_TRANSLATE_NOOP("Verdict", "，另有 %1 个字节未保留"), {N(unkeptBytes)});
    return text;
}

// Uses the context "Statistics", so a title can be translated differently from the same words in a
// sentence, such as "CRC 校验错误". Said keeps the two apart because the context is part of its key.
QString VerdictTitle(modbus::Verdict verdict, Wording wording) {
    using modbus::Verdict;
    const char* title = nullptr;
    switch (verdict) {
        case Verdict::Ok:
            title = QT_TRANSLATE_NOOP("Statistics", "正常");
            break;
        case Verdict::NoReply:
            title = QT_TRANSLATE_NOOP("Statistics", "无应答");
            break;
        case Verdict::Incomplete:
            title = QT_TRANSLATE_NOOP("Statistics", "应答不完整");
            break;
        case Verdict::Crc:
            title = QT_TRANSLATE_NOOP("Statistics", "CRC 校验错误");
            break;
        case Verdict::Exception:
            title = QT_TRANSLATE_NOOP("Statistics", "异常应答");
            break;
        case Verdict::OtherAddress:
            title = QT_TRANSLATE_NOOP("Statistics", "地址不符");
            break;
        case Verdict::OtherFunction:
            title = QT_TRANSLATE_NOOP("Statistics", "功能码不符");
            break;
        case Verdict::ByteCount:
            title = QT_TRANSLATE_NOOP("Statistics", "字节数不符");
            break;
        case Verdict::OutOfRange:
            title = QT_TRANSLATE_NOOP("Statistics", "数值超出量程");
            break;
    }
    // A value matching no case leaves title null; it gives an empty string instead of being looked
    // up.
    return title ? Said(wording, "Statistics", title) : QString();
}

}  // namespace words
