/*
 * Drives one QTimer from two settings that may come in either order; each setter stores its own,
 * then apply() decides.
 */
#include "form/poll_timer.h"

namespace measure {

PollTimer::PollTimer(QObject* parent) : QObject(parent) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &PollTimer::Timer);
}

void PollTimer::setInterval(std::chrono::milliseconds period) {
    period_ = period;
    apply();
}

void PollTimer::setEnabled(bool on) {
    enabled_ = on;
    // Enabling it again while it ticks restarts the period.
    apply();
}

void PollTimer::apply() {
    if (enabled_ && period_.count() > 0) {
        timer_.start(period_);  // restarts the period when it changes
    } else {
        timer_.stop();
    }
}

}  // namespace measure
