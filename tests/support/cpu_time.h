#pragma once

#include <sys/resource.h>
#include <QElapsedTimer>

namespace testing_support {

// CPU seconds this process has used, user and system, in all its threads.
inline double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The share of one core this process used while `wait` ran.
template <typename Wait>
double CpuShareDuring(Wait wait) {
    QElapsedTimer wall;
    const double before = CpuSeconds();
    wall.start();
    wait();
    return (CpuSeconds() - before) / (static_cast<double>(wall.elapsed()) / 1000.0);
}

}  // namespace testing_support
