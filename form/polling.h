#pragma once

#include <QTimer>
#include <functional>

#include "form/handler_context.h"
#include "form/measurement.h"
#include "form/poll_timer.h"
#include "form/window_seams.h"

namespace measure {

constexpr int kMinPeriodMs = 50;
constexpr int kMaxPeriodMs = 60000;
// Past this the request count starts again from 0.
constexpr std::int64_t kMaxRequestCount = 65535;

// "循环" and "停止": repeats the measurement request at the chosen period.
class Polling {
  public:
    // The period (in milliseconds) and the register count it reads from the model.
    Polling(const form::HandlerContext& context, Measurement& measurement);

    void cmdOneMClick();
    void cmdStopOnceClick();
    void Timer2Timer();

    PollTimer& Timer2() { return Timer2_; }
    // Called where the counters restart, so that what is counted beside them restarts too.
    void setCountersRestarted(std::function<void()> restarted) {
        countersRestarted_ = std::move(restarted);
    }

  private:
    // The tick's own steps, once it is not held.
    void takeTick();
    // A tick that comes early is held while the last request's reply may still be coming.
    bool holdEarlyTick();

    Measurement& measurement_;
    form::FormState& state_;
    form::FormModel& model_;
    form::MessageBoxes& messages_;
    exchange::ExchangeTracker& tracker_;
    PollTimer Timer2_;
    QTimer held_;
    std::function<void()> countersRestarted_;
};

}  // namespace measure
