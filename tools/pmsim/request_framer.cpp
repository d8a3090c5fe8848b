#include "request_framer.h"

#include <algorithm>
#include <array>

#include "modbus/crc16.h"

namespace pmsim {
namespace {

constexpr std::size_t kFixedRequestLength = 8;  // address, function, 4 bytes, CRC
constexpr std::size_t kByteCountIndex = 6;      // of a multiple write
constexpr std::size_t kMultipleWriteOverhead = 9;
constexpr std::uint8_t kWriteMultipleCoils = 0x0F;
constexpr std::uint8_t kWriteMultipleRegisters = 0x10;
// More than the longest request (a multiple write of 255 bytes); what lies further back in a
// stream of noise is given up.
constexpr std::size_t kMaxBuffered = 300;

// The register after one more byte. CRC-16/MODBUS shifts right: the byte meets only the low
// eight bits, so what it adds is the register that byte alone leaves.
std::array<std::uint16_t, 256> MakeByteShare() {
    std::array<std::uint16_t, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        table[b] = modbus::Crc16Update(0, std::span(&byte, 1));
    }
    return table;
}
const std::array<std::uint16_t, 256> kByteShare = MakeByteShare();

std::uint16_t Step(std::uint16_t crc, std::uint8_t byte) {
    return static_cast<std::uint16_t>((crc >> 8) ^ kByteShare.data()[(crc ^ byte) & 0xFF]);
}

// The CRC is linear in the register and the bytes: a register from zero over eight bytes is
// the sum of each byte's share, and the first byte's share is what it leaves after seven
// zero bytes follow it.
std::array<std::uint16_t, 256> MakeLeadingByteShare() {
    std::array<std::uint16_t, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        std::uint16_t crc = Step(0, static_cast<std::uint8_t>(b));
        for (std::size_t i = 1; i < kFixedRequestLength; ++i)
            crc = Step(crc, 0);
        table[b] = crc;
    }
    return table;
}
const std::array<std::uint16_t, 256> kLeadingByteShare = MakeLeadingByteShare();

// A frame followed by its CRC, low byte first, leaves the register (from FFFF) at zero; from
// zero, it leaves what FFFF turns into over as many zero bytes.
std::uint16_t MakeRegisterOfAGoodFixedFrame() {
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < kFixedRequestLength; ++i)
        crc = Step(crc, 0);
    return crc;
}
const std::uint16_t kRegisterOfAGoodFixedFrame = MakeRegisterOfAGoodFixedFrame();

}  // namespace

void RequestFramer::feed(std::span<const std::uint8_t> bytes) {
    if (buffer_.capacity() == 0)
        buffer_.reserve(2 * kMaxBuffered);  // one allocation for the usual stream
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

// No request is shorter than kFixedRequestLength, and a multiple write's byte count lies
// inside that length, so a position is judged once its first eight bytes are in.
std::size_t RequestFramer::candidateLength(std::size_t at) const {
    const std::uint8_t* frame = buffer_.data() + at;
    const std::uint8_t function = frame[1];
    if (function == kWriteMultipleCoils || function == kWriteMultipleRegisters)
        return kMultipleWriteOverhead + frame[kByteCountIndex];
    return kFixedRequestLength;
}

bool RequestFramer::goodFrameAt(std::size_t at, std::size_t length) const {
    std::uint16_t crc = 0xFFFF;
    const std::uint8_t* frame = buffer_.data() + at;
    for (std::size_t i = 0; i < length; ++i)
        crc = Step(crc, frame[i]);
    return crc == 0;  // the frame's own CRC, low byte first, brings the register to zero
}

std::vector<std::uint8_t> RequestFramer::take(std::size_t at, std::size_t length) {
    drop(at);
    std::vector<std::uint8_t> frame(buffer_.begin(),
                                    buffer_.begin() + static_cast<std::ptrdiff_t>(length));
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(length));
    forget(length);
    return frame;
}

void RequestFramer::drop(std::size_t count) {
    if (count == 0)
        return;
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(count));
    skipped_ += count;
    forget(count);
}

void RequestFramer::forget(std::size_t count) {
    if (count > judgedUpTo_) {
        judgedUpTo_ = rollEnd_ = 0;
        roll_ = 0;
    } else {
        judgedUpTo_ -= count;
        rollEnd_ -= count;
    }
    std::erase_if(waiting_, [&](std::size_t& p) {
        if (p < count)
            return true;
        p -= count;
        return false;
    });
}

std::optional<std::vector<std::uint8_t>> RequestFramer::next() {
    // Waiting positions lie before every position not yet judged: the first of them whose
    // frame has come and is good is the earliest frame.
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        const std::size_t at = *it;
        const std::size_t length = candidateLength(at);
        if (buffer_.size() < at + length) {
            ++it;
            continue;
        }
        if (goodFrameAt(at, length))
            return take(at, length);
        it = waiting_.erase(it);
    }
    // The hot loop, on locals: one step of the register and one look-up per position.
    const std::uint8_t* data = buffer_.data();
    const std::size_t size = buffer_.size();
    const std::uint16_t* leading = kLeadingByteShare.data();
    std::size_t at = judgedUpTo_;
    std::size_t end = rollEnd_;
    std::uint16_t roll = roll_;
    for (;;) {
        while (end < at + kFixedRequestLength && end < size)
            roll = Step(roll, data[end++]);
        if (end < at + kFixedRequestLength)
            break;
        const std::size_t length = candidateLength(at);
        const bool good = length == kFixedRequestLength ? roll == kRegisterOfAGoodFixedFrame
                          : size < at + length          ? false
                                                        : goodFrameAt(at, length);
        if (good) {
            judgedUpTo_ = at;
            rollEnd_ = end;
            roll_ = roll;
            return take(at, length);
        }
        if (length != kFixedRequestLength && size < at + length)
            waiting_.push_back(at);
        roll ^= leading[data[at]];
        ++at;
    }
    judgedUpTo_ = at;
    rollEnd_ = end;
    roll_ = roll;
    // Nothing before the first undecided position can start a frame any more.
    drop(waiting_.empty() ? judgedUpTo_ : waiting_.front());
    if (buffer_.size() > kMaxBuffered)
        drop(buffer_.size() - kMaxBuffered);
    return std::nullopt;
}

}  // namespace pmsim
