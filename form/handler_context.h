#pragma once

#include "form/form_state.h"
#include "form/window_seams.h"
#include "serial/serial_port.h"

namespace form {

// What every handler of the form works with besides its controls: the serial control, the
// form's state, the status indicator and the message boxes. The window owns all four and
// groups them here once; each handler keeps the references it needs.
struct HandlerContext {
    serial::SerialPort& MSComm1;
    FormState& state;
    StatusIndicator& status;
    MessageBoxes& messages;
};

}  // namespace form
