#pragma once

#include "form/handler_context.h"
#include "form/window_seams.h"
#include "serial/serial_port.h"
#include "widgets/hex_box.h"

namespace measure {

// The boxes the measurement request writes; its fields it reads from the model.
struct MeasurementControls {
    widgets::HexBox* txtState;
    widgets::HexBox* txtCommand;
};

// "单次": one read request built from the four MODBUS fields, sent through the runner. It
// never waits for the reply; the receive handler shows it.
class Measurement {
  public:
    Measurement(const form::HandlerContext& context, MeasurementControls controls);

    void comDoOnceClick();

  private:
    bool fieldsAreValid();

    serial::SerialPort& MSComm1_;
    form::FormState& state_;
    form::FormModel& model_;
    MeasurementControls controls_;
    form::StatusIndicator& status_;
    form::MessageBoxes& messages_;
    exchange::ExchangeRunner& runner_;
};

}  // namespace measure
