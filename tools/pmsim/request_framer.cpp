#include "request_framer.h"

#include <algorithm>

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

// No request is shorter than kFixedRequestLength, and a multiple write's byte count lies
// inside that length, so a position is judged once its first eight bytes are in.
std::size_t RequestFramer::candidateLength(std::size_t at) const {
    const std::uint8_t function = buffer_[at + 1];
    if (function == kWriteMultipleCoils || function == kWriteMultipleRegisters)
        return kMultipleWriteOverhead + buffer_[at + kByteCountIndex];
    return kFixedRequestLength;
}

bool RequestFramer::goodFrameAt(std::size_t at, std::size_t length) const {
    const std::uint16_t crc = modbus::Crc16Value(std::span(buffer_).subspan(at, length - 2));
    return buffer_[at + length - 2] == (crc & 0xFF) && buffer_[at + length - 1] == (crc >> 8);
}

std::vector<std::uint8_t> RequestFramer::take(std::size_t at, std::size_t length) {
    drop(at);
    std::vector<std::uint8_t> frame(buffer_.begin(),
                                    buffer_.begin() + static_cast<std::ptrdiff_t>(length));
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(length));
    judgedUpTo_ -= std::min(judgedUpTo_, length);
    std::erase_if(waiting_, [&](std::size_t& p) {
        if (p < length)
            return true;
        p -= length;
        return false;
    });
    return frame;
}

// Positions shift down by count; those dropped are forgotten.
void RequestFramer::drop(std::size_t count) {
    if (count == 0)
        return;
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(count));
    skipped_ += count;
    judgedUpTo_ -= std::min(judgedUpTo_, count);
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
    for (; judgedUpTo_ + kFixedRequestLength <= buffer_.size(); ++judgedUpTo_) {
        const std::size_t at = judgedUpTo_;
        const std::size_t length = candidateLength(at);
        if (buffer_.size() < at + length)
            waiting_.push_back(at);
        else if (goodFrameAt(at, length))
            return take(at, length);
    }
    // Nothing before the first undecided position can start a frame any more.
    drop(waiting_.empty() ? judgedUpTo_ : waiting_.front());
    if (buffer_.size() > kMaxBuffered)
        drop(buffer_.size() - kMaxBuffered);
    return std::nullopt;
}

}  // namespace pmsim
