#pragma once

#include "form/form_state.h"
#include "form/window_seams.h"
#include "record/exchange_tracker.h"
#include "serial/serial_port.h"

namespace form {

// What every handler of the form works with besides its controls: the serial control, the
// form's state, the status indicator, the message boxes and the tracker that judges each
// exchange. The window owns them all and groups them here once; each handler keeps the
// references it needs.
struct HandlerContext {
    serial::SerialPort& MSComm1;
    FormState& state;
    StatusIndicator& status;
    MessageBoxes& messages;
    // Senders end the open exchange before they empty the receive buffer and begin theirs
    // once the frame is written; the receive handler hands it every byte it takes.
    record::ExchangeTracker& tracker;
};

}  // namespace form
