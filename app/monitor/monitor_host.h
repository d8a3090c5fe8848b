#pragma once

#include <QObject>
#include <QWidget>
#include <memory>

#include "exchange/exchange_runner.h"
#include "exchange/exchange_tracker.h"
#include "exchange/statistics.h"
#include "monitor_data/monitor_data.h"
#include "record/recorder.h"

namespace serial {
class SerialPort;
}

namespace app {

class MonitorWindow;

// What the main window shares with the monitor: the runner its requests go through with the
// tracker of its exchanges, their statistics and the recorder, and the monitor window
// itself, made when first opened.
class MonitorHost : public QObject {
    Q_OBJECT

  public:
    explicit MonitorHost(serial::SerialPort& port, QObject* parent = nullptr);
    ~MonitorHost() override;

    exchange::ExchangeRunner& runner() { return runner_; }
    exchange::ExchangeTracker& tracker() { return runner_.tracker(); }
    exchange::Statistics& statistics() { return statistics_; }
    record::Recorder& recorder() { return recorder_; }
    // The trend and the table, kept from the start for the monitor whenever it opens.
    MonitorData& data() { return data_; }

    // The main window, which the monitor first opens beside.
    void setMainWindow(const QWidget* window) { mainWindow_ = window; }
    // Shows the monitor window and brings it to the front.
    void openMonitor();
    // The monitor window, made hidden if it does not exist yet.
    MonitorWindow& monitor();
    bool monitorMade() const { return monitor_ != nullptr; }
    // "开始记录…" / "停止记录", from the main window's menu: the file dialog over parent.
    void toggleRecording(QWidget* parent);
    // The counters restarted: so do the statistics.
    void clearStatistics();
    // Starts recording to path (from the command line); a failure comes as recordFailed.
    bool startRecording(const QString& path);

  signals:
    // Recording could not start, or a write failed and recording stopped: the message names
    // the path and the reason. Once per failure, whichever way recording was started.
    void recordFailed(const QString& message);
    // The monitor's "保存图片…" could not write its file.
    void pictureSaveFailed(const QString& message);

  private:
    exchange::ExchangeRunner runner_;
    exchange::Statistics statistics_;
    record::Recorder recorder_;
    MonitorData data_;
    std::unique_ptr<MonitorWindow> monitor_;
    const QWidget* mainWindow_ = nullptr;
};

}  // namespace app
