#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "form/form_model.h"
#include "form/form_state.h"
#include "form/window_seams.h"
#include "serial/serial_port.h"

namespace Ui {
class frmMain;
}

namespace port {
class PortHandlers;
}
namespace form {
struct ReplyBoxes;
class ExchangeView;
class ReceiveHandler;
}  // namespace form
namespace measure {
class Measurement;
class Polling;
class PollTimer;
}  // namespace measure
namespace address {
class AddressTool;
}

namespace serial {
class PortWatcher;
}

namespace app {

class AutoReconnect;
class ResultsDatabase;
class CaretBlinkTimeout;
class EvaluationWindow;
class MonitorHost;
class PaintCoalescer;
class RigWindow;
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
    explicit MainWindow(form::MessageBoxes* messages = nullptr, QWidget* parent = nullptr,
                        PortStartUp ports = PortStartUp::AtOnce);
    ~MainWindow() override;

    const form::FormState& state() const { return state_; }
    // What the form's widgets show, as its handlers change it.
    form::FormModel& model() { return model_; }
    serial::SerialPort& MSComm1() { return MSComm1_; }
    const StatusPicture& statusIndicator() const;
    measure::PollTimer& Timer2();
    // The exchanges' tracker, statistics and recorder, and the monitor window.
    MonitorHost& monitor() { return *monitor_; }
    // Records every exchange to the CSV file at path; a failure shows one message box.
    void startRecording(const QString& path);
    // "断线后自动重连".
    AutoReconnect& autoReconnect() { return *reconnect_; }
    // The results database the window's exchanges go to, when one is set.
    ResultsDatabase& resultsDatabase() { return *resultsDatabase_; }
    // "查找传感器…": scans the form's port in a dialog, then reopens the port.
    void findSensors();
    // 多路测试, made hidden when first asked for.
    RigWindow& rig();
    // "多路测试…" (Ctrl+T): shows the rig window and brings it to the front.
    void openRig();
    // "评估…": the evaluation's window, opened or brought to the front.
    void openEvaluation();
    // Runs step once start-up has opened COM1 (at once when it has), so that what wants a
    // port then finds the window's own open or not, as it will stay.
    void whenPortsStarted(std::function<void()> step);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The program ends with this window: its other windows close, polling stops and the
    // port is let go.
    void closeEvent(QCloseEvent* event) override;

  private:
    void Form_Load(PortStartUp ports);
    void openFirstPort();
    void placeOnScreen();
    void styleControls();
    void describePorts();
    void connectHandlers();
    void watchPorts();
    void bindModel(const form::ReplyBoxes& replyBoxes);

    std::unique_ptr<Ui::frmMain> ui_;
    form::FormState state_;
    form::FormModel model_;
    serial::SerialPort MSComm1_;
    std::unique_ptr<form::MessageBoxes> ownMessages_;
    form::MessageBoxes* messages_;
    std::unique_ptr<port::PortHandlers> ports_;
    std::unique_ptr<measure::Measurement> measurement_;
    std::unique_ptr<form::ReceiveHandler> receive_;
    std::unique_ptr<form::ExchangeView> exchangeView_;
    std::unique_ptr<measure::Polling> polling_;
    std::unique_ptr<address::AddressTool> address_;
    std::unique_ptr<CaretBlinkTimeout> caretBlink_;
    std::unique_ptr<MonitorHost> monitor_;
    std::unique_ptr<ResultsDatabase> resultsDatabase_;
    PaintCoalescer* painting_ = nullptr;
    std::unique_ptr<serial::PortWatcher> adapters_;
    std::unique_ptr<AutoReconnect> reconnect_;
    std::unique_ptr<RigWindow> rig_;
    QPointer<EvaluationWindow> evaluation_;
    bool portsStarted_ = false;
    std::function<void()> afterPorts_;
};

}  // namespace app
