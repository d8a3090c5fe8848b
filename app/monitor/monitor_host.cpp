/*
 * Feeds each finished exchange to the statistics, the recorder and the monitor's data, and builds
 * the monitor window over those same objects when it is first needed. Collecting therefore does
 * not depend on the window. Failures of the recorder and the window leave through this object's
 * own signals.
 */
#include "app/monitor/monitor_host.h"

#include "app/monitor/monitor_window.h"

namespace app {

MonitorHost::MonitorHost(serial::SerialPort& port, QObject* parent)
    : QObject(parent), runner_(port) {
    // The statistics, the record and the monitor's data first, from the start: the monitor,
    // connected when it is first opened, shows them.
    connect(&runner_, &exchange::ExchangeRunner::finished, this,
            [this](const exchange::Exchange& exchange) {
                statistics_.add(exchange);
                recorder_.add(exchange);
                data_.add(exchange);
            });
    connect(&recorder_, &record::Recorder::failed, this, &MonitorHost::recordFailed);
}

bool MonitorHost::startRecording(const QString& path) {
    if (recorder_.start(path))
        return true;
    emit recordFailed(recorder_.errorString());
    return false;
}

// Defined here because the header only forward-declares MonitorWindow, and unique_ptr needs the
// complete type to delete it.
MonitorHost::~MonitorHost() = default;

MonitorWindow& MonitorHost::monitor() {
    if (!monitor_) {
        monitor_ =
            std::make_unique<MonitorWindow>(runner_.tracker(), statistics_, recorder_, data_);
        monitor_->setBeside(mainWindow_);
        connect(monitor_.get(), &MonitorWindow::recordStartFailed, this,
                &MonitorHost::recordFailed);
        connect(monitor_.get(), &MonitorWindow::pictureSaveFailed, this,
                &MonitorHost::pictureSaveFailed);
    }
    return *monitor_;
}

void MonitorHost::openMonitor() {
    MonitorWindow& window = monitor();
    window.show();
    window.raise();
    window.activateWindow();
}

void MonitorHost::toggleRecording(QWidget* parent) {
    monitor().toggleRecording(parent);
}

void MonitorHost::clearStatistics() {
    statistics_.clear();
    // Tests the pointer instead of calling monitor(), which would make a window just to clear it.
    if (monitor_)
        monitor_->statisticsCleared();
}

}  // namespace app
