#pragma once

#include <QLabel>
#include <QLineEdit>

#include "serial/hex_box.h"
#include "serial/link_state.h"
#include "serial/serial_port.h"
#include "serial/window_seams.h"

namespace measure {

// The controls the measurement request reads and writes.
struct MeasurementControls {
    QLineEdit* txtStationID;   // device address
    QLineEdit* txtFunID;       // function code
    QLineEdit* txtStartID;     // start register
    QLineEdit* txtDataLength;  // register count
    serial::HexBox* txtState;
    serial::HexBox* txtCommand;
    QLabel* lblCounter;     // requests
    QLabel* lblErrCounter;  // events of the serial control
};

// "单次": one read request built from the four MODBUS fields. It never waits for the reply;
// the receive handler decodes it.
class Measurement {
  public:
    Measurement(serial::SerialPort& MSComm1, serial::LinkState& state, MeasurementControls controls,
                serial::StatusIndicator& status, serial::MessageSink& messages);

    void comDoOnceClick();

  private:
    bool fieldsAreValid();

    serial::SerialPort& MSComm1_;
    serial::LinkState& state_;
    MeasurementControls c_;
    serial::StatusIndicator& status_;
    serial::MessageSink& messages_;
};

}  // namespace measure
