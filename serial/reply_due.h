#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>

namespace serial {

// How long the line may go unwatched after a request, learnt from the replies before it.
//
// A watched line wakes its reader at a reply's first byte and again when the frame is in. A
// sender that polls a sensor the same way gets its replies after about the same time, so
// once that time is known the line can go unwatched from the request until the reply is due:
// one wake-up a reply instead of two.
//
// What is in the driver while the line is unwatched is not lost, but a sender that empties
// the buffer before its next request would empty an unannounced reply with it. So the line
// goes unwatched only while the sender keeps a steady pace, and only for a time that ends
// well before its next request can come. A timer keeps its phase: a request that came late
// is followed by one that comes as much sooner.
//
// A reply not whole by then is read as it comes and teaches the longer time; every
// kWatchEvery-th request is watched the whole way, so that a sensor that became quicker is
// learnt again too. No clock here: the caller gives the times, all from one steady clock.
class ReplyDue {
  public:
    using Time = std::chrono::microseconds;
    using Wait = std::chrono::milliseconds;

    // Shorter than this, a reply is read as it comes: a timer could only delay it.
    static constexpr Time kShortest{2'000};
    // Longer than this, a line that hangs up meanwhile would be seen too late.
    static constexpr Time kLongest{250'000};
    static constexpr int kWatchEvery = 16;
    // The pace is the shortest of this many last gaps between requests.
    static constexpr int kPaceOver = 8;
    // The least time an unwatched line is watched again before the next request is due.
    static constexpr Time kSpareBeforeNext{5'000};

    // A request went out `at`, waiting for `threshold` bytes at `baud`: how long the line may
    // go unwatched, or nothing when it is to be watched from now on.
    std::optional<Wait> requestWritten(Time at, int threshold, int baud);
    // The line was looked at `at` (bytes came, or an unwatched line is watched again);
    // `whole` when the reply has reached its threshold.
    void looked(Time at, bool whole);
    // The line changed (closed, reopened): nothing learnt holds any longer.
    void forget();

  private:
    std::optional<Time> learnt_;
    std::optional<Time> lastRequest_;
    // The last gaps between requests: gapsKnown_ of them, the latest at gaps_[latestGap_].
    std::array<Time, kPaceOver> gaps_{};
    std::size_t gapsKnown_ = 0;
    std::size_t latestGap_ = 0;
    int threshold_ = 0;
    int baud_ = 0;
    int sinceWatched_ = 0;
    bool awaiting_ = false;   // a request went out and its reply is not whole yet
    bool unwatched_ = false;  // the line went unwatched after that request
};

}  // namespace serial
