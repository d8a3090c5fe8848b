/*
 * Judges a reply against its request in stages and stops at the first one that settles the
 * verdict. Judge deals with absent or very short input, then with the function code, and hands a
 * matching reply to JudgeRead or JudgeAddressChange. Those derive the frame's length from its own
 * bytes, report Incomplete until that many are there, and test the CRC before the address and the
 * content. Nothing is kept between calls, so a caller that has received more bytes passes the
 * whole reply again from its first byte.
 */
#include "modbus/exchange_judge.h"

#include <array>

#include "modbus/crc16.h"
#include "modbus/request_frames.h"
#include "modbus/sensor_range.h"

namespace modbus {
namespace {

// An exception reply repeats the function code with this bit set: 03 comes back as 83.
constexpr std::uint8_t kExceptionBit = 0x80;
constexpr std::size_t kExceptionLength = 5;  // address, function | 80, code, CRC
constexpr std::size_t kReadOverhead = 5;     // address, function, byte count, CRC
// The sensor's own acknowledgement of an address change: address, 06, 01, new address, CRC.
constexpr std::size_t kAckLength = 6;
constexpr std::uint8_t kAckMarker = 0x01;
constexpr std::size_t kAckAddressIndex = 3;
// The standard MODBUS echo of the write: address, 06, 0B 00, 00 new address, CRC.
constexpr std::size_t kEchoLength = 8;
constexpr std::size_t kEchoAddressIndex = 5;
// Address, function, and two bytes each for start and count. The request's own CRC is not read.
constexpr std::size_t kRequestFields = 6;
// A read sent to the broadcast-like address 250 is answered by any unicast address.
constexpr int kFirstDevice = 1;
constexpr int kLastDevice = 247;
constexpr std::uint16_t kNoValue = 0xFFFF;

// The request's fields with their byte pairs joined, high byte first. For an address change, start
// is the register written and count holds the new address, so count must not be used as a number
// of registers there.
struct Request {
    std::uint8_t address;
    std::uint8_t function;
    std::uint16_t start;
    std::uint16_t count;
};

Severity SeverityOf(Verdict verdict) {
    switch (verdict) {
        case Verdict::Ok:
            return Severity::Good;
        case Verdict::OutOfRange:
            return Severity::Warning;
        // A verdict added to the enum counts as failed until it gets its own case.
        default:
            return Severity::Failed;
    }
}

// Leaves registers, address and exception code empty; the callers fill in what their verdict
// carries. An Ok starts as Good and may be lowered to Warning later.
Judgement Verdicted(Verdict verdict, std::size_t frameLength, std::size_t expectedLength) {
    Judgement j;
    j.verdict = verdict;
    j.severity = SeverityOf(verdict);
    j.frameLength = frameLength;
    j.expectedLength = expectedLength;
    return j;
}

Judgement IncompleteOf(std::size_t needed) {
    // The frame length stays 0 because no complete frame exists yet; only the length needed is
    // reported.
    return Verdicted(Verdict::Incomplete, 0, needed);
}

// The frame's last two bytes against the CRC of the rest.
std::optional<Judgement> CrcFault(std::span<const std::uint8_t> frame) {
    // The frame must hold at least two bytes, or the unsigned subtraction would wrap. The callers
    // pass five or more.
    const std::uint16_t crc = Crc16Value(frame.first(frame.size() - 2));
    const std::array<std::uint8_t, 2> wanted{static_cast<std::uint8_t>(crc & 0xFF),
                                             static_cast<std::uint8_t>(crc >> 8)};
    const auto got = frame.last(2);
    if (got[0] == wanted[0] && got[1] == wanted[1])
        return std::nullopt;
    return Verdicted(Verdict::Crc, frame.size(), frame.size());
}

std::optional<Judgement> AddressFault(const Request& r, ReplyKind awaited,
                                      std::span<const std::uint8_t> frame) {
    const int from = frame[0];
    // Only an address read may be answered from a different address. A measurement sent to the
    // same special address still has to be answered by that address.
    if (awaited == ReplyKind::AddressRead && r.address == kReadAddressDevice) {
        if (from >= kFirstDevice && from <= kLastDevice)
            return std::nullopt;
        return Verdicted(Verdict::OtherAddress, frame.size(), frame.size());
    }
    if (from == r.address)
        return std::nullopt;
    return Verdicted(Verdict::OtherAddress, frame.size(), frame.size());
}

// A complete frame of the length given: CRC first (nothing else of a broken frame can be
// trusted), then the address.
std::optional<Judgement> FrameFault(const Request& r, ReplyKind awaited,
                                    std::span<const std::uint8_t> frame) {
    if (auto crc = CrcFault(frame))
        return crc;
    return AddressFault(r, awaited, frame);
}

// Needs a frame whose length was derived from its byte count, so that both bytes of the last
// register lie inside it. The high byte comes first: 01 2C gives 300, which is 30.0 in tenths.
void FillRegisters(std::span<const std::uint8_t> frame, std::uint16_t start, Judgement& j) {
    j.startRegister = start;
    const std::size_t registers = frame[2] / 2u;
    for (std::size_t k = 0; k < registers; ++k) {
        auto value = static_cast<std::uint16_t>(frame[3 + 2 * k] << 8 | frame[4 + 2 * k]);
        j.registers.push_back(value == kNoValue ? std::uint16_t{0} : value);
    }
}

bool OutOfRange(const Judgement& j) {
    for (int q = 0; q < kQuantities; ++q) {
        const auto value = j.value(static_cast<Quantity>(q));
        // Quantities the reply does not hold are skipped. A missing value was stored as 0 and
        // therefore cannot exceed the maximum.
        if (value && *value > kRangeMaxTenths[static_cast<std::size_t>(q)])
            return true;
    }
    return false;
}

Judgement JudgeRead(const Request& r, ReplyKind awaited, std::span<const std::uint8_t> reply,
                    std::size_t minimum) {
    // The byte count is the third byte. Until it arrives, the length expected from the request is
    // the best one known.
    if (reply.size() < 3)
        return IncompleteOf(minimum);
    // The length follows the reply's own byte count, not the request's. If four registers were
    // asked and the reply announces 4 bytes, the frame ends after 9 bytes; its CRC is checked
    // there, and the mismatch is then reported as ByteCount.
    const std::size_t needed = reply[2] + kReadOverhead;
    if (reply.size() < needed)
        return IncompleteOf(needed);
    const auto frame = reply.first(needed);
    if (auto fault = CrcFault(frame))
        return *fault;

    // A frame from another device, or one that does not hold the registers asked, is not
    // this sensor's answer: it carries no value and no address.
    if (auto fault = AddressFault(r, awaited, frame))
        return *fault;
    // Kept wider than a byte, so a count of 128 gives 256 and matches no byte count instead of
    // wrapping to 0.
    const std::size_t wantedCount = 2u * r.count;
    if (frame[2] != wantedCount) {
        return Verdicted(Verdict::ByteCount, needed, needed);
    }

    Judgement j = Verdicted(Verdict::Ok, needed, needed);
    if (awaited == ReplyKind::AddressRead)
        j.address = frame[0];
    else
        FillRegisters(frame, r.start, j);
    const bool extra = reply.size() > needed;
    // Tested ahead of the extra bytes, so a reply with both remarks gets the OutOfRange verdict.
    // Its severity is Warning either way.
    if (awaited != ReplyKind::AddressRead && OutOfRange(j)) {
        j.verdict = Verdict::OutOfRange;
        j.severity = SeverityOf(j.verdict);
        return j;
    }
    j.severity = extra ? Severity::Warning : Severity::Good;
    return j;
}

Judgement JudgeAddressChange(const Request& r, std::span<const std::uint8_t> reply) {
    // The third byte tells the two answers apart, so until it is there the shorter length is
    // reported. The length needed can then grow from 6 to 8.
    if (reply.size() < 3)
        return IncompleteOf(kAckLength);
    const bool ack = reply[2] == kAckMarker;
    const std::size_t needed = ack ? kAckLength : kEchoLength;
    if (reply.size() < needed)
        return IncompleteOf(needed);
    const auto frame = reply.first(needed);
    if (auto fault = FrameFault(r, ReplyKind::AddressChange, frame))
        return *fault;
    // In the echo, the new address is the low byte of the register value, at index 5.
    const std::uint8_t address = frame[ack ? kAckAddressIndex : kEchoAddressIndex];
    Judgement j = Verdicted(Verdict::Ok, needed, needed);
    j.address = address;
    if (reply.size() > needed)
        j.severity = Severity::Warning;
    return j;
}

}  // namespace

// There is no default case, so compilers can warn when a new verdict has no key. The return at the
// end serves numbers outside the enum.
std::string_view VerdictKey(Verdict verdict) {
    switch (verdict) {
        case Verdict::Ok:
            return "ok";
        case Verdict::NoReply:
            return "no-reply";
        case Verdict::Incomplete:
            return "incomplete";
        case Verdict::Crc:
            return "crc";
        case Verdict::Exception:
            return "exception";
        case Verdict::OtherAddress:
            return "other-address";
        case Verdict::OtherFunction:
            return "other-function";
        case Verdict::ByteCount:
            return "byte-count";
        case Verdict::OutOfRange:
            return "out-of-range";
    }
    return "";
}

std::optional<Verdict> VerdictFromKey(std::string_view key) {
    // The bound relies on OutOfRange being the last enumerator and on the values having no gaps. A
    // verdict added after it would not be found.
    for (int v = 0; v <= static_cast<int>(Verdict::OutOfRange); ++v) {
        if (VerdictKey(static_cast<Verdict>(v)) == key)
            return static_cast<Verdict>(v);
    }
    return std::nullopt;
}

bool Judgement::showsValues() const {
    switch (verdict) {
        case Verdict::Ok:
        case Verdict::OutOfRange:
            return true;
        default:
            return false;
    }
}

std::optional<std::uint16_t> Judgement::value(Quantity quantity) const {
    // With start register 2, Humidity (3) gives index 1, the second register held, and Pm25 (0)
    // gives -2, which has no value. The sign must be tested before the conversion to an unsigned
    // size.
    const int k = static_cast<int>(quantity) - startRegister;
    if (k < 0 || static_cast<std::size_t>(k) >= registers.size())
        return std::nullopt;
    return registers[static_cast<std::size_t>(k)];
}

namespace {

Judgement Judge(std::span<const std::uint8_t> request, ReplyKind awaited,
                std::span<const std::uint8_t> reply) {
    const bool awaits = awaited == ReplyKind::Measurement || awaited == ReplyKind::AddressRead ||
                        awaited == ReplyKind::AddressChange;
    if (!awaits || request.size() < kRequestFields) {
        if (reply.empty())
            return Verdicted(Verdict::NoReply, 0, 0);
        return Verdicted(Verdict::OtherFunction, 0, 0);
    }
    const Request r{request[0], request[1],
                    static_cast<std::uint16_t>(request[2] << 8 | request[3]),
                    static_cast<std::uint16_t>(request[4] << 8 | request[5])};
    // Reading four registers needs 2 * 4 + 5 = 13 bytes. For an address change the shorter of the
    // two answers counts.
    const std::size_t minimum =
        awaited == ReplyKind::AddressChange ? kAckLength : 2u * r.count + kReadOverhead;

    if (reply.empty())
        return Verdicted(Verdict::NoReply, 0, minimum);
    if (reply.size() < 2)
        return IncompleteOf(minimum);

    const std::uint8_t function = reply[1];
    const std::uint8_t exception = static_cast<std::uint8_t>(r.function | kExceptionBit);
    // The first test matters when the requested function already has the exception bit: the same
    // code coming back is then an ordinary reply.
    if (function != r.function && function == exception) {
        if (reply.size() < kExceptionLength)
            return IncompleteOf(kExceptionLength);
        // An exception goes through the CRC and address tests as well, so a damaged one is
        // reported as Crc and its code is not used.
        const auto frame = reply.first(kExceptionLength);
        if (auto fault = FrameFault(r, awaited, frame))
            return *fault;
        Judgement j = Verdicted(Verdict::Exception, kExceptionLength, kExceptionLength);
        j.exceptionCode = frame[2];
        return j;
    }
    if (function != r.function) {
        // Two bytes settle this verdict. The frame's layout is unknown for a foreign function, so
        // no length or CRC can be derived.
        return Verdicted(Verdict::OtherFunction, 2, 2);
    }
    if (awaited == ReplyKind::AddressChange)
        return JudgeAddressChange(r, reply);
    return JudgeRead(r, awaited, reply, minimum);
}

}  // namespace

Judgement JudgeExchange(std::span<const std::uint8_t> request, ReplyKind awaited,
                        std::span<const std::uint8_t> reply) {
    Judgement j = Judge(request, awaited, reply);
    // Set here once, because Judge has many exits.
    j.awaited = awaited;
    return j;
}

}  // namespace modbus
