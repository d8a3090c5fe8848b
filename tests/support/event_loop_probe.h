#pragma once

#include <fcntl.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

namespace testing_support {

// Measures how late the window's event loop takes a 10 ms timer: a handler that blocks the
// loop, busy or asleep, shows as lateness. Time the thread spent ready but waiting for a CPU
// (the kernel's run-queue wait) is the machine's load, not the window's, and is not counted,
// so that the probe says the same beside other tests as alone.
class EventLoopProbe {
  public:
    EventLoopProbe(const EventLoopProbe&) = delete;
    EventLoopProbe& operator=(const EventLoopProbe&) = delete;
    ~EventLoopProbe() {
        if (schedstat_ >= 0)
            close(schedstat_);
    }
    EventLoopProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kPeriodMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            const qint64 queued = RunQueueWaitMs();
            const qint64 late = now - last_ - kPeriodMs;
            worstWallLateMs = std::max(worstWallLateMs, late);
            worstLateMs = std::max(worstLateMs, late - (queued - lastQueued_));
            last_ = now;
            lastQueued_ = queued;
        });
        clock_.start();
        lastQueued_ = RunQueueWaitMs();
        timer_.start();
    }
    // The worst lateness of the loop itself.
    qint64 worstLateMs = 0;
    // The worst lateness as the wall clock saw it, load of the machine included.
    qint64 worstWallLateMs = 0;

  private:
    static constexpr int kPeriodMs = 10;

    // Milliseconds the window's thread has waited on a run queue; 0 where the kernel does not
    // say. Read through one descriptor, so that the probe adds next to nothing to the idle
    // process it watches.
    qint64 RunQueueWaitMs() const {
        char text[96] = {};
        if (schedstat_ < 0 || pread(schedstat_, text, sizeof text - 1, 0) <= 0)
            return 0;
        unsigned long long running = 0;
        unsigned long long waiting = 0;
        if (std::sscanf(text, "%llu %llu", &running, &waiting) != 2)
            return 0;
        return static_cast<qint64>(waiting / 1'000'000);
    }

    int schedstat_ = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 lastQueued_ = 0;
};

}  // namespace testing_support
