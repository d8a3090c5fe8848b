#pragma once

#include <QWidget>
#include <array>
#include <memory>

#include "serial/link_state.h"
#include "serial/serial_port.h"
#include "serial/window_seams.h"

namespace Ui {
class frmMain;
}

namespace serial {
class PortHandlers;
}
namespace measure {
class Measurement;
class Polling;
class PollTimer;
class ReceiveHandler;
}  // namespace measure
namespace address {
class AddressTool;
}

namespace app {

class CaretBlinkTimeout;
class PaintCoalescer;
class StatusPicture;

// frmMain: the tool's one window. It owns the shared state, the serial control and the
// handlers, and hands each handler the controls it touches.
class MainWindow : public QWidget {
    Q_OBJECT

  public:
    // When start-up opens COM1: before the constructor returns, or right after the window's
    // first frame (the listing of ports and the open then do not delay it).
    enum class PortStartUp { AtOnce, AfterFirstFrame };

    // Message boxes go to messages when given (tests read them there), else to modal boxes.
    explicit MainWindow(serial::MessageSink* messages = nullptr, QWidget* parent = nullptr,
                        PortStartUp ports = PortStartUp::AtOnce);
    ~MainWindow() override;

    const serial::LinkState& state() const { return state_; }
    serial::SerialPort& MSComm1() { return MSComm1_; }
    const StatusPicture& statusIndicator() const;
    measure::PollTimer& Timer2();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Form_Load(PortStartUp ports);
    void openFirstPort();
    void placeOnScreen();
    void styleControls();
    void describePorts();
    void connectHandlers();

    std::unique_ptr<Ui::frmMain> ui_;
    serial::LinkState state_;
    serial::SerialPort MSComm1_;
    std::unique_ptr<serial::MessageSink> ownMessages_;
    serial::MessageSink* messages_;
    std::unique_ptr<serial::PortHandlers> ports_;
    std::unique_ptr<measure::Measurement> measurement_;
    std::unique_ptr<measure::ReceiveHandler> receive_;
    std::unique_ptr<measure::Polling> polling_;
    std::unique_ptr<address::AddressTool> address_;
    std::unique_ptr<CaretBlinkTimeout> caretBlink_;
    PaintCoalescer* painting_ = nullptr;
};

}  // namespace app
