#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace pmsim {

// Finds MODBUS RTU request frames in a byte stream by their length and CRC, whatever the
// split the bytes arrive in and whatever lies between frames (the window sends one trailing
// 00 after its read request). The earliest position where a whole frame with a good CRC
// starts wins; bytes before it are skipped. A position whose frame is not complete yet does
// not hold back a good frame found after it.
class RequestFramer {
  public:
    void feed(std::span<const std::uint8_t> bytes);
    // The next complete frame with a good CRC, or nothing until more bytes come.
    std::optional<std::vector<std::uint8_t>> next();

    std::size_t buffered() const { return buffer_.size(); }
    std::uint64_t skippedBytes() const { return skipped_; }

  private:
    // The frame length a request starting at `at` would have, or 0 while the bytes that
    // decide it have not arrived.
    std::size_t candidateLength(std::size_t at) const;
    bool completeFrameAt(std::size_t at, std::size_t length) const;
    void drop(std::size_t count);

    std::deque<std::uint8_t> buffer_;
    std::uint64_t skipped_ = 0;
};

}  // namespace pmsim
