#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "modbus/reply_kind.h"

// The verdict on one exchange: the request as sent, the kind of reply it awaited and the
// bytes that arrived by its deadline. Pure: no I/O, no clock.
namespace modbus {

enum class Verdict {
    Ok,             // a complete frame with a good CRC that answers the request
    NoReply,        // nothing arrived
    Incomplete,     // fewer bytes than the frame needs
    Crc,            // the CRC does not match
    Exception,      // a MODBUS exception reply
    OtherAddress,   // the reply comes from another device than the one asked
    OtherFunction,  // neither the function asked nor its exception
    ByteCount,      // the byte count does not match the registers asked
    OutOfRange,     // a good frame whose value lies outside the sensor's range
};

// The stable key of a verdict, for files and the command line: "ok", "no-reply", ...
std::string_view VerdictKey(Verdict verdict);
std::optional<Verdict> VerdictFromKey(std::string_view key);

// How a verdict looks: good, good with a remark (extra bytes, a value out of range), failed.
enum class Severity { Good, Warning, Failed };

// The sensor's four quantities, in register order.
enum class Quantity { Pm25 = 0, Pm10 = 1, Temperature = 2, Humidity = 3 };
constexpr int kQuantities = 4;

struct Judgement {
    Verdict verdict = Verdict::NoReply;
    Severity severity = Severity::Failed;
    // The reply the request awaited. The verdict, the request and the reply bytes are all a
    // text about the exchange needs: the numbers it names are read from them.
    ReplyKind awaited = ReplyKind::None;
    // The bytes that make up the judged frame; any bytes after them are extra.
    std::size_t frameLength = 0;
    // The length the frame needs, as far as the bytes so far tell it (Incomplete: more than
    // arrived); 0 when nothing was awaited.
    std::size_t expectedLength = 0;
    // A measurement whose values may be shown: the first register asked and the values of
    // the registers the frame holds completely, in tenths (FF FF reads as 0, as the decoder
    // shows it). Register startRegister + k is quantity startRegister + k.
    int startRegister = 0;
    std::vector<std::uint16_t> registers;
    // An address read or change: the address the reply reports.
    std::optional<std::uint8_t> address;
    // The exception code of an exception reply.
    std::optional<std::uint8_t> exceptionCode;

    // True for the verdicts whose values may be shown: this sensor's complete, checksummed
    // answer to the request (ok, out-of-range). Only they carry registers and an address.
    bool showsValues() const;
    // The value of a quantity in tenths, when the reply holds its register.
    std::optional<std::uint16_t> value(Quantity quantity) const;
};

// Judges the reply bytes against the request frame (8 bytes, or 9 with the trailing 00),
// reading only the bytes given. With no byte at all the verdict is NoReply; a reply that
// could still grow into a complete frame is Incomplete. Once a verdict is neither, more bytes
// only add extra bytes: the verdict, the frame and its values stay. Without a request
// (fewer than 6 bytes, or ReplyKind::None) any byte is OtherFunction.
Judgement JudgeExchange(std::span<const std::uint8_t> request, ReplyKind awaited,
                        std::span<const std::uint8_t> reply);

}  // namespace modbus
