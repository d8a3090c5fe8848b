#include "modbus/exchange_judge.h"

#include <array>

#include "modbus/crc16.h"
#include "modbus/hex_text.h"
#include "modbus/request_frames.h"
#include "modbus/sensor_range.h"
#include "modbus/tenths_text.h"

namespace modbus {
namespace {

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
constexpr std::size_t kRequestFields = 6;
// A read sent to the broadcast-like address 250 is answered by any unicast address.
constexpr int kFirstDevice = 1;
constexpr int kLastDevice = 247;
constexpr std::uint16_t kNoValue = 0xFFFF;

struct Request {
    std::uint8_t address;
    std::uint8_t function;
    std::uint16_t start;
    std::uint16_t count;
};

struct Range {
    const char* name;
    const char* unit;
    std::uint16_t maxTenths;
    const char* text;
};

// The registers are unsigned tenths, so a temperature below 0 cannot be sent and only the
// upper bound of -40 to 125 °C can be crossed.
constexpr std::array<Range, kQuantities> kRanges{{
    {"PM2.5", " µg/m³", kRangeMaxTenths[0], "0–999.9"},
    {"PM10", " µg/m³", kRangeMaxTenths[1], "0–1999.9"},
    {"温度", " °C", kRangeMaxTenths[2], "-40–125"},
    {"湿度", " %RH", kRangeMaxTenths[3], "0–100"},
}};

const char* ExceptionMeaning(std::uint8_t code) {
    switch (code) {
        case 0x01:
            return "非法功能";
        case 0x02:
            return "非法数据地址";
        case 0x03:
            return "非法数据值";
        case 0x04:
            return "从站设备故障";
        case 0x05:
            return "确认";
        case 0x06:
            return "从站设备忙";
        case 0x08:
            return "存储奇偶性差错";
        case 0x0A:
            return "不可用网关路径";
        case 0x0B:
            return "网关目标设备响应失败";
        default:
            return "未定义的异常码";
    }
}

std::string HexText(std::span<const std::uint8_t> bytes) {
    std::string text = ReceivedBytesText(bytes);
    return text.empty() ? text : text.substr(1);
}

std::string Number(std::size_t n) {
    return std::to_string(n);
}

Severity SeverityOf(Verdict verdict) {
    switch (verdict) {
        case Verdict::Ok:
            return Severity::Good;
        case Verdict::OutOfRange:
            return Severity::Warning;
        default:
            return Severity::Failed;
    }
}

Judgement Verdicted(Verdict verdict, std::string detail, std::size_t frameLength,
                    std::size_t expectedLength) {
    Judgement j;
    j.verdict = verdict;
    j.severity = SeverityOf(verdict);
    j.detail = std::move(detail);
    j.frameLength = frameLength;
    j.expectedLength = expectedLength;
    return j;
}

Judgement IncompleteOf(std::size_t received, std::size_t needed) {
    return Verdicted(
        Verdict::Incomplete,
        "应答不完整：收到 " + Number(received) + " 字节，应为 " + Number(needed) + " 字节", 0,
        needed);
}

// The frame's last two bytes against the CRC of the rest.
std::optional<Judgement> CrcFault(std::span<const std::uint8_t> frame) {
    const std::uint16_t crc = Crc16Value(frame.first(frame.size() - 2));
    const std::array<std::uint8_t, 2> wanted{static_cast<std::uint8_t>(crc & 0xFF),
                                             static_cast<std::uint8_t>(crc >> 8)};
    const auto got = frame.last(2);
    if (got[0] == wanted[0] && got[1] == wanted[1])
        return std::nullopt;
    return Verdicted(Verdict::Crc,
                     "CRC 校验错误：收到 " + HexText(got) + "，应为 " + HexText(wanted),
                     frame.size(), frame.size());
}

std::optional<Judgement> AddressFault(const Request& r, ReplyKind awaited,
                                      std::span<const std::uint8_t> frame) {
    const int from = frame[0];
    if (awaited == ReplyKind::AddressRead && r.address == kReadAddressDevice) {
        if (from >= kFirstDevice && from <= kLastDevice)
            return std::nullopt;
        return Verdicted(Verdict::OtherAddress,
                         "地址不符：应答来自设备 " + std::to_string(from) + "，应为 " +
                             std::to_string(kFirstDevice) + "–" + std::to_string(kLastDevice),
                         frame.size(), frame.size());
    }
    if (from == r.address)
        return std::nullopt;
    return Verdicted(Verdict::OtherAddress,
                     "地址不符：应答来自设备 " + std::to_string(from) + "，请求的是设备 " +
                         std::to_string(r.address),
                     frame.size(), frame.size());
}

// A complete frame of the length given: CRC first (nothing else of a broken frame can be
// trusted), then the address.
std::optional<Judgement> FrameFault(const Request& r, ReplyKind awaited,
                                    std::span<const std::uint8_t> frame) {
    if (auto crc = CrcFault(frame))
        return crc;
    return AddressFault(r, awaited, frame);
}

std::string ExtraBytes(std::span<const std::uint8_t> reply, std::size_t frameLength) {
    if (reply.size() <= frameLength)
        return {};
    const auto extra = reply.subspan(frameLength);
    return "，另有 " + Number(extra.size()) + " 个多余字节 " + HexText(extra);
}

void FillRegisters(std::span<const std::uint8_t> frame, std::uint16_t start, Judgement& j) {
    j.startRegister = start;
    const std::size_t registers = frame[2] / 2u;
    for (std::size_t k = 0; k < registers; ++k) {
        auto value = static_cast<std::uint16_t>(frame[3 + 2 * k] << 8 | frame[4 + 2 * k]);
        j.registers.push_back(value == kNoValue ? std::uint16_t{0} : value);
    }
}

std::string OutOfRangeText(const Judgement& j) {
    std::string text;
    for (int q = 0; q < kQuantities; ++q) {
        const auto value = j.value(static_cast<Quantity>(q));
        const Range& range = kRanges[static_cast<std::size_t>(q)];
        if (!value || *value <= range.maxTenths)
            continue;
        text += text.empty() ? "超出量程：" : "；";
        text += std::string(range.name) + " " + FormatTenths(*value, ".") + range.unit + "（量程 " +
                range.text + "）";
    }
    return text;
}

Judgement JudgeRead(const Request& r, ReplyKind awaited, std::span<const std::uint8_t> reply,
                    std::size_t minimum) {
    if (reply.size() < 3)
        return IncompleteOf(reply.size(), minimum);
    const std::size_t needed = reply[2] + kReadOverhead;
    if (reply.size() < needed)
        return IncompleteOf(reply.size(), needed);
    const auto frame = reply.first(needed);
    if (auto fault = CrcFault(frame))
        return *fault;

    // A frame from another device, or one that does not hold the registers asked, is not
    // this sensor's answer: it carries no value and no address.
    if (auto fault = AddressFault(r, awaited, frame))
        return *fault;
    const std::size_t wantedCount = 2u * r.count;
    if (frame[2] != wantedCount) {
        return Verdicted(Verdict::ByteCount,
                         "字节数不符：收到 " + Number(frame[2]) + "，应为 " + Number(wantedCount) +
                             "（" + Number(r.count) + " 个寄存器）",
                         needed, needed);
    }

    Judgement j = Verdicted(Verdict::Ok, "", needed, needed);
    if (awaited == ReplyKind::AddressRead)
        j.address = frame[0];
    else
        FillRegisters(frame, r.start, j);
    const bool extra = reply.size() > needed;
    if (awaited == ReplyKind::AddressRead) {
        j.detail = "正常：设备地址 " + std::to_string(frame[0]) + ExtraBytes(reply, needed);
        j.severity = extra ? Severity::Warning : Severity::Good;
        return j;
    }
    if (std::string range = OutOfRangeText(j); !range.empty()) {
        j.verdict = Verdict::OutOfRange;
        j.severity = SeverityOf(j.verdict);
        j.detail = std::move(range);
        return j;
    }
    j.detail = "正常：" + Number(r.count) + " 个寄存器" + ExtraBytes(reply, needed);
    j.severity = extra ? Severity::Warning : Severity::Good;
    return j;
}

Judgement JudgeAddressChange(const Request& r, std::span<const std::uint8_t> reply) {
    if (reply.size() < 3)
        return IncompleteOf(reply.size(), kAckLength);
    const bool ack = reply[2] == kAckMarker;
    const std::size_t needed = ack ? kAckLength : kEchoLength;
    if (reply.size() < needed)
        return IncompleteOf(reply.size(), needed);
    const auto frame = reply.first(needed);
    if (auto fault = FrameFault(r, ReplyKind::AddressChange, frame))
        return *fault;
    const std::uint8_t address = frame[ack ? kAckAddressIndex : kEchoAddressIndex];
    Judgement j = Verdicted(
        Verdict::Ok, "正常：设备地址已改为 " + std::to_string(address) + ExtraBytes(reply, needed),
        needed, needed);
    j.address = address;
    if (reply.size() > needed)
        j.severity = Severity::Warning;
    return j;
}

}  // namespace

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
    const int k = static_cast<int>(quantity) - startRegister;
    if (k < 0 || static_cast<std::size_t>(k) >= registers.size())
        return std::nullopt;
    return registers[static_cast<std::size_t>(k)];
}

Judgement JudgeExchange(std::span<const std::uint8_t> request, ReplyKind awaited,
                        std::span<const std::uint8_t> reply) {
    const bool awaits = awaited == ReplyKind::Measurement || awaited == ReplyKind::AddressRead ||
                        awaited == ReplyKind::AddressChange;
    if (!awaits || request.size() < kRequestFields) {
        if (reply.empty())
            return Verdicted(Verdict::NoReply, "无应答：未收到任何字节", 0, 0);
        return Verdicted(Verdict::OtherFunction,
                         "没有等待应答的请求：收到 " + Number(reply.size()) + " 字节", 0, 0);
    }
    const Request r{request[0], request[1],
                    static_cast<std::uint16_t>(request[2] << 8 | request[3]),
                    static_cast<std::uint16_t>(request[4] << 8 | request[5])};
    const std::size_t minimum =
        awaited == ReplyKind::AddressChange ? kAckLength : 2u * r.count + kReadOverhead;

    if (reply.empty())
        return Verdicted(Verdict::NoReply, "无应答：未收到任何字节", 0, minimum);
    if (reply.size() < 2)
        return IncompleteOf(reply.size(), minimum);

    const std::uint8_t function = reply[1];
    const std::uint8_t exception = static_cast<std::uint8_t>(r.function | kExceptionBit);
    if (function != r.function && function == exception) {
        if (reply.size() < kExceptionLength)
            return IncompleteOf(reply.size(), kExceptionLength);
        const auto frame = reply.first(kExceptionLength);
        if (auto fault = FrameFault(r, awaited, frame))
            return *fault;
        Judgement j = Verdicted(
            Verdict::Exception,
            "异常应答：异常码 " + FormatHex(frame[2]) + "（" + ExceptionMeaning(frame[2]) + "）",
            kExceptionLength, kExceptionLength);
        j.exceptionCode = frame[2];
        return j;
    }
    if (function != r.function) {
        return Verdicted(Verdict::OtherFunction,
                         "功能码不符：收到 " + FormatHex(function) + "，应为 " +
                             FormatHex(r.function) + " 或 " + FormatHex(exception),
                         2, 2);
    }
    if (awaited == ReplyKind::AddressChange)
        return JudgeAddressChange(r, reply);
    return JudgeRead(r, awaited, reply, minimum);
}

}  // namespace modbus
