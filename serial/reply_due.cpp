#include "serial/reply_due.h"

#include <algorithm>
#include <utility>

namespace serial {

std::optional<ReplyDue::Wait> ReplyDue::requestWritten(Time at, int threshold, int baud) {
    // A reply still unfinished at the next request means a sensor slower than the pace, or
    // one that did not answer: what was learnt may no longer hold.
    const bool previousUnfinished = std::exchange(awaiting_, threshold > 0);
    unwatched_ = false;
    if (lastRequest_) {
        latestGap_ = gapsKnown_ == 0 ? 0 : (latestGap_ + 1) % gaps_.size();
        gaps_[latestGap_] = at - *lastRequest_;
        gapsKnown_ = std::min(gapsKnown_ + 1, gaps_.size());
    }
    lastRequest_ = at;
    if (threshold != threshold_ || baud != baud_ || previousUnfinished) {
        learnt_.reset();
        sinceWatched_ = 0;
        threshold_ = threshold;
        baud_ = baud;
    }
    if (!awaiting_ || !learnt_ || gapsKnown_ == 0 || *learnt_ < kShortest || *learnt_ > kLongest)
        return std::nullopt;
    // The pace is the shortest recent gap; this request came `late` after it, and the next
    // may come as much sooner.
    const Time pace =
        *std::min_element(gaps_.begin(), gaps_.begin() + static_cast<std::ptrdiff_t>(gapsKnown_));
    const Time late = gaps_[latestGap_] - pace;
    // Rounded up to the timer's milliseconds: a look a little late finds the reply whole,
    // one a little early would cost a wake-up more.
    const Wait wait = std::chrono::ceil<Wait>(*learnt_);
    const Time spare = std::max(kSpareBeforeNext, pace / 8);
    if (wait + spare > pace - late)
        return std::nullopt;
    if (++sinceWatched_ >= kWatchEvery) {
        sinceWatched_ = 0;
        return std::nullopt;
    }
    unwatched_ = true;
    return wait;
}

void ReplyDue::looked(Time at, bool whole) {
    if (!awaiting_)
        return;
    // A reply whole at the first look after the line went unwatched came sooner than that
    // look: its time is not known, and what was learnt still holds.
    const bool wasUnwatched = std::exchange(unwatched_, false);
    if (!whole)
        return;
    awaiting_ = false;
    if (!wasUnwatched && lastRequest_)
        learnt_ = at - *lastRequest_;
}

void ReplyDue::forget() {
    *this = ReplyDue{};
}

}  // namespace serial
