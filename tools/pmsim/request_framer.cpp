#include "request_framer.h"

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

}  // namespace

void RequestFramer::feed(std::span<const std::uint8_t> bytes) {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

std::size_t RequestFramer::candidateLength(std::size_t at) const {
    if (buffer_.size() < at + 2)
        return 0;
    const std::uint8_t function = buffer_[at + 1];
    if (function == kWriteMultipleCoils || function == kWriteMultipleRegisters) {
        if (buffer_.size() <= at + kByteCountIndex)
            return 0;
        return kMultipleWriteOverhead + buffer_[at + kByteCountIndex];
    }
    return kFixedRequestLength;
}

bool RequestFramer::completeFrameAt(std::size_t at, std::size_t length) const {
    if (buffer_.size() < at + length)
        return false;
    std::uint16_t crc = 0xFFFF;
    std::array<std::uint8_t, 1> one{};
    for (std::size_t i = at; i < at + length - 2; ++i) {
        one[0] = buffer_[i];
        crc = modbus::Crc16Update(crc, one);
    }
    return buffer_[at + length - 2] == (crc & 0xFF) && buffer_[at + length - 1] == (crc >> 8);
}

void RequestFramer::drop(std::size_t count) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(count));
    skipped_ += count;
}

std::optional<std::vector<std::uint8_t>> RequestFramer::next() {
    std::optional<std::size_t> firstUndecided;
    for (std::size_t at = 0; at < buffer_.size(); ++at) {
        const std::size_t length = candidateLength(at);
        if (length == 0 || buffer_.size() < at + length) {
            if (!firstUndecided)
                firstUndecided = at;
            continue;
        }
        if (!completeFrameAt(at, length))
            continue;
        drop(at);
        std::vector<std::uint8_t> frame(buffer_.begin(),
                                        buffer_.begin() + static_cast<std::ptrdiff_t>(length));
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(length));
        return frame;
    }
    // Nothing before the first undecided position can start a frame any more.
    drop(firstUndecided.value_or(buffer_.size()));
    if (buffer_.size() > kMaxBuffered)
        drop(buffer_.size() - kMaxBuffered);
    return std::nullopt;
}

}  // namespace pmsim
