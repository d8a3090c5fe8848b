#pragma once

#include <QComboBox>
#include <QString>

#include "form/handler_context.h"
#include "form/window_seams.h"
#include "serial/serial_port.h"

namespace port {

// The controls of the port frame that the handlers touch.
struct PortControls {
    QComboBox* Combo1;  // port list: entry i is COM(i + 1)
    QComboBox* Combo2;  // baud rates
};

// The port, rate, open and close handlers.
class PortHandlers {
  public:
    PortHandlers(const form::HandlerContext& context, PortControls controls);

    // Combo1's selection: closes the port and opens the chosen one; reports nothing.
    void Combo1Click();
    // Combo2's selection: takes the new rate, reopening an open port at it.
    void Combo2Click();
    // "打开串口": (re)opens the port; a failure shows one message.
    void cmdComClick();
    // "关闭串口".
    void Command1Click();
    // Receive events from one byte on, binary input.
    void OpenOnComm();

    QString settingsText() const;

  private:
    serial::SerialPort& MSComm1_;
    form::FormState& state_;
    PortControls controls_;
    form::StatusIndicator& status_;
    form::MessageBoxes& messages_;
};

}  // namespace port
