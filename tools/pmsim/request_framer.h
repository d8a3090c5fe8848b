#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pmsim {

// Finds MODBUS RTU request frames in a byte stream by their length and CRC, whatever the
// split the bytes arrive in and whatever lies between frames (the window sends one trailing
// 00 after its read request). The earliest position where a whole frame with a good CRC
// starts wins; bytes before it are skipped. A position whose frame is not complete yet does
// not hold back a good frame found after it.
//
// Each position is judged once, when its frame is complete: the framer remembers how far it
// has looked and which positions still wait for the rest of a long frame, and rolls the CRC
// of the eight bytes from the next position along instead of computing it afresh.
class RequestFramer {
  public:
    void feed(std::span<const std::uint8_t> bytes);
    // The next complete frame with a good CRC, or nothing until more bytes come.
    std::optional<std::vector<std::uint8_t>> next();

    std::size_t buffered() const { return buffer_.size(); }
    std::uint64_t skippedBytes() const { return skipped_; }

  private:
    // The frame length a request starting at `at` would have; `at` + 7 must be buffered.
    std::size_t candidateLength(std::size_t at) const;
    bool goodFrameAt(std::size_t at, std::size_t length) const;
    // Takes the frame at `at` out, with every byte before it.
    std::vector<std::uint8_t> take(std::size_t at, std::size_t length);
    void drop(std::size_t count);
    // Positions move down as count bytes leave the front; those gone are forgotten.
    void forget(std::size_t count);

    std::vector<std::uint8_t> buffer_;
    // Positions before this one are judged: no frame, or waiting in `waiting_`.
    std::size_t judgedUpTo_ = 0;
    // Positions whose (long) frame has not all arrived yet, in order.
    std::vector<std::size_t> waiting_;
    // The CRC register, from zero, over the bytes from judgedUpTo_ to rollEnd_ (at most 8).
    std::uint16_t roll_ = 0;
    std::size_t rollEnd_ = 0;
    std::uint64_t skipped_ = 0;
};

}  // namespace pmsim
