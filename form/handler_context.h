#pragma once

#include "exchange/exchange_runner.h"
#include "exchange/exchange_tracker.h"
#include "form/form_model.h"
#include "form/form_state.h"
#include "form/window_seams.h"
#include "serial/serial_port.h"

namespace form {

// What every handler of the form works with besides its controls: the serial control, the
// form's state, the status indicator, the message boxes, the tracker that judges each
// exchange and the runner that sends through it. The window owns them all and groups them
// here once; each handler keeps the references it needs.
struct HandlerContext {
    serial::SerialPort& MSComm1;
    FormState& state;
    // What the widgets show of that state: the counters, the scan's find.
    FormModel& model;
    StatusIndicator& status;
    MessageBoxes& messages;
    // What the handlers ask of the exchanges: the open one's request and its age.
    exchange::ExchangeTracker& tracker;
    // The one engine every request goes through: it ends the open exchange, empties the
    // buffer, arms the threshold, writes and begins, and reports each burst and each end.
    exchange::ExchangeRunner& runner;
};

}  // namespace form
