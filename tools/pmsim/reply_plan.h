#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

// How the line carries one reply, faults and all: which bytes go out when. No I/O and no
// clock; the line server carries the plan out.
namespace pmsim {

using Clock = std::chrono::steady_clock;

// Faults put on the line on demand, so that the window can be seen coping with them.
struct Faults {
    double dropShare = 0;                      // share of replies never sent
    std::chrono::milliseconds delay{0};        // extra wait before each reply
    double corruptShare = 0;                   // share of replies with one byte changed
    int splitPieces = 1;                       // each reply goes out in this many pieces
    std::chrono::milliseconds splitGap{0};     // with this silence between them
    std::size_t noiseBytes = 0;                // random bytes sent after each reply
    std::optional<std::uint8_t> exception;     // answer each request with this exception
    std::optional<std::uint64_t> hangUpAfter;  // hang up once this many replies are out
};

// Bytes to write once `at` has passed since the request ended.
struct TimedChunk {
    Clock::duration at{};
    std::vector<std::uint8_t> bytes;
    bool hangUpAfter = false;  // then close the line
    bool operator==(const TimedChunk&) const = default;
};

struct ReplyPlan {
    bool dropped = false;
    std::vector<TimedChunk> chunks;  // in the order of their times
    // Since the request ended, until the reply's last byte has crossed the line (noise after
    // it does not keep the sensor talking).
    Clock::duration lineBusyFor{};
};

// The master's request ends after 3.5 silent characters and the reply keeps 3.5 more.
constexpr double kTurnaroundCharacters = 7;
// A hang-up comes this long after the last byte, so that the far end has read the reply: a
// hang-up discards what its line still holds.
constexpr std::chrono::milliseconds kHangUpGrace{50};

// Plans one reply. With a character time, each character goes out once its ten bits have
// crossed the line; with none (an instant line), each piece goes out whole. replyOnLine is
// the number this reply gets among the replies on this line, from 1, for the hang-up fault.
// Draws from `random`: whether to drop, whether and where to corrupt, the noise.
ReplyPlan PlanReply(std::vector<std::uint8_t> reply, const Faults& faults,
                    Clock::duration characterTime, std::uint64_t replyOnLine, std::mt19937& random);

}  // namespace pmsim
