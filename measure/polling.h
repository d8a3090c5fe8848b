#pragma once

#include <QLabel>
#include <QLineEdit>

#include "measure/measurement.h"
#include "measure/poll_timer.h"
#include "serial/link_state.h"
#include "serial/window_seams.h"

namespace measure {

struct PollingControls {
    QLineEdit* txtTimerSet;  // the period in milliseconds
    QLineEdit* txtDataLength;
    QLabel* lblCounter;
    QLabel* lblErrCounter;
};

constexpr int kMinPeriodMs = 50;
constexpr int kMaxPeriodMs = 60000;
// Past this the request count starts again from 0.
constexpr double kMaxRequestCount = 65535;

// "循环" and "停止": repeats the measurement request at the chosen period.
class Polling {
  public:
    Polling(Measurement& measurement, serial::LinkState& state, PollingControls controls,
            serial::MessageSink& messages);

    void cmdOneMClick();
    void cmdStopOnceClick();
    void Timer2Timer();

    PollTimer& Timer2() { return Timer2_; }

  private:
    Measurement& measurement_;
    serial::LinkState& state_;
    PollingControls c_;
    serial::MessageSink& messages_;
    PollTimer Timer2_;
};

}  // namespace measure
