#pragma once

#include <QString>

#include "form/handler_context.h"
#include "form/window_seams.h"
#include "serial/serial_port.h"

namespace port {

// The port, rate, open and close handlers.
class PortHandlers {
  public:
    // The lists' choices it reads from the model.
    explicit PortHandlers(const form::HandlerContext& context);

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
    form::FormModel& model_;
    form::StatusIndicator& status_;
    form::MessageBoxes& messages_;
};

}  // namespace port
