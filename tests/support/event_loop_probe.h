#pragma once

#include <sys/resource.h>
#include <QElapsedTimer>
#include <QTimer>

namespace testing_support {

// Measures how late the window's event loop takes a 10 ms timer: a handler that blocks the
// loop shows as lateness.
class EventLoopProbe {
  public:
    EventLoopProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kPeriodMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            worstLateMs = std::max(worstLateMs, now - last_ - kPeriodMs);
            last_ = now;
        });
        clock_.start();
        timer_.start();
    }
    qint64 worstLateMs = 0;

  private:
    static constexpr int kPeriodMs = 10;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
};

// The share of one core this process used while `wait` ran.
template <typename Wait>
double CpuShareDuring(Wait wait) {
    const auto cpu = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    QElapsedTimer wall;
    const double before = cpu();
    wall.start();
    wait();
    return (cpu() - before) / (static_cast<double>(wall.elapsed()) / 1000.0);
}

}  // namespace testing_support
