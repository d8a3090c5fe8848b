// When the line may go unwatched after a request: learnt from watched replies, for the same
// threshold and rate only, only at a steady pace with time to spare before the next request,
// and watched the whole way every sixteenth request.
#include <gtest/gtest.h>

#include <vector>

#include "serial/reply_due.h"

using serial::ReplyDue;
using namespace std::chrono_literals;

namespace {

constexpr int kThreshold = 13;
constexpr int kBaud = 9600;

// A sender polling every `gap`, its replies whole `replyAfter` the request.
struct Sender {
    ReplyDue due;
    ReplyDue::Time now{1'000'000};
    ReplyDue::Time gap = 50ms;
    ReplyDue::Time replyAfter = 21'200us;
    int threshold = kThreshold;
    int baud = kBaud;

    // One exchange: the wait the request got. The reply is looked at when the wait ends (or
    // as it comes, when watched) and, not whole then, again when it is.
    std::optional<ReplyDue::Wait> exchange(bool answered = true) {
        const std::optional<ReplyDue::Wait> wait = due.requestWritten(now, threshold, baud);
        if (answered) {
            if (wait && *wait < replyAfter)
                due.looked(now + *wait, false);
            due.looked(now + std::max<ReplyDue::Time>(replyAfter, wait.value_or(0ms)), true);
        }
        now += gap;
        return wait;
    }
    // Exchanges until one is watched; how many were not.
    int unwatchedInARow() {
        int unwatched = 0;
        while (exchange())
            ++unwatched;
        return unwatched;
    }
};

}  // namespace

TEST(ReplyDue, LearntFromAWatchedReplyAndWatchedAgainEverySixteenthRequest) {
    Sender s;
    EXPECT_FALSE(s.exchange());     // nothing learnt yet
    EXPECT_EQ(s.exchange(), 22ms);  // rounded up to the timer's milliseconds
    s.replyAfter = 19ms;  // whole at the first look: its time is not known, 22 ms still holds
    EXPECT_EQ(s.exchange(), 22ms);
    EXPECT_EQ(s.unwatchedInARow(), ReplyDue::kWatchEvery - 3);
    // The sixteenth, watched, teaches the quicker time.
    EXPECT_EQ(s.exchange(), 19ms);
    EXPECT_EQ(s.unwatchedInARow(), ReplyDue::kWatchEvery - 2);
}

// Counted by number, not from the constant: the first request (nothing is learnt yet) and
// every sixteenth after it.
TEST(ReplyDue, FortyRequestsAreWatchedTheWholeWayAtTheFirstSeventeenthAndThirtyThird) {
    Sender s;
    std::vector<int> watched;
    for (int request = 1; request <= 40; ++request) {
        if (!s.exchange())
            watched.push_back(request);
    }
    EXPECT_EQ(watched, (std::vector<int>{1, 17, 33}));
}

TEST(ReplyDue, ALateReplyTeachesTheLongerTime) {
    Sender s;
    s.exchange();
    ASSERT_EQ(s.exchange(), 22ms);
    s.replyAfter = 30'500us;  // not whole when the wait ended: read as it came
    EXPECT_EQ(s.exchange(), 22ms);
    EXPECT_EQ(s.exchange(), 31ms);
}

// The wait must end well before the next request, which empties the buffer: a reply whole
// but not yet announced would go with it.
TEST(ReplyDue, WatchedUnlessTheWaitEndsWellBeforeTheNextRequest) {
    struct Row {
        const char* name;
        ReplyDue::Time gap;
        ReplyDue::Time replyAfter;
        bool unwatched;
    };
    for (const Row& row : {
             Row{"an eighth of the gap to spare", 50ms, 43ms, true},
             Row{"less than an eighth", 50ms, 44'100us, false},
             Row{"at least 5 ms to spare", 20ms, 14ms, true},
             Row{"less than 5 ms", 20ms, 15'100us, false},
             Row{"replies slower than the pace", 30ms, 40ms, false},
         }) {
        Sender s;
        s.gap = row.gap;
        s.replyAfter = row.replyAfter;
        s.exchange();
        s.exchange();
        EXPECT_EQ(s.exchange().has_value(), row.unwatched) << row.name;
    }
    Sender first;  // no pace is known from a single request
    first.exchange();
    first.due.forget();
    EXPECT_FALSE(first.exchange());
}

// A timer keeps its phase: after a request that came late, the next comes as much sooner.
TEST(ReplyDue, WatchedAfterARequestThatCameLate) {
    Sender s;
    s.exchange();
    s.exchange();
    s.now += 2ms;  // a timer's jitter
    EXPECT_EQ(s.exchange(), 22ms);
    s.now -= 2ms;
    EXPECT_EQ(s.exchange(), 22ms);
    s.now += 20ms;  // the loop was busy when the timer was due
    EXPECT_FALSE(s.exchange()) << "the next request comes 30 ms after this one";
    s.now -= 20ms;
    EXPECT_EQ(s.exchange(), 22ms) << "30 ms after the one before, 22 ms ends in time";
}

TEST(ReplyDue, WhatWasLearntNoLongerHolds) {
    struct Row {
        const char* name;
        void (*change)(Sender&);
    };
    for (const Row& row : {
             Row{"a reply did not come", [](Sender& s) { s.exchange(false); }},
             Row{"another threshold", [](Sender& s) { s.threshold = 7; }},
             Row{"another rate", [](Sender& s) { s.baud = 19200; }},
             Row{"the line changed", [](Sender& s) { s.due.forget(); }},
         }) {
        Sender s;
        s.exchange();
        ASSERT_TRUE(s.exchange()) << row.name;
        row.change(s);
        EXPECT_FALSE(s.exchange()) << row.name;
        EXPECT_TRUE(s.exchange()) << row.name << ": learnt again";
    }
}

TEST(ReplyDue, TooQuickOrTooSlowIsAlwaysWatched) {
    for (const auto after : {ReplyDue::kShortest - 1us, ReplyDue::kLongest + 1us}) {
        Sender s;
        s.gap = 1s;
        s.replyAfter = after;
        s.exchange();
        EXPECT_FALSE(s.exchange()) << after.count();
    }
}
