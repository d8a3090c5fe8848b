#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

#include "exchange/exchange_tracker.h"
#include "exchange/statistics.h"
#include "monitor_data/monitor_data.h"
#include "serial/serial_port.h"

namespace exchange {
struct Exchange;
}
namespace record {
class Recorder;
}

namespace app {

class MonitorWindow;
class RigPm25Overlay;

// The monitor for the rig: its trend, exchange table and statistics follow one sensor, fed
// through the entry every monitor listens to (a tracker's finished exchanges); or, following
// none, the PM2.5 of every sensor on one plot.
class RigMonitor : public QObject {
    Q_OBJECT

  public:
    static constexpr int kAllPm25 = -1;

    explicit RigMonitor(record::Recorder& recorder, QObject* parent = nullptr);
    ~RigMonitor() override;

    void setSensors(const QStringList& labels);
    // A sensor's row, or kAllPm25. A monitor open for another sensor starts afresh.
    void follow(int sensor);
    int following() const { return following_; }
    // Shows the window for what it follows.
    void open();
    void add(int sensor, const exchange::Exchange& exchange);

    MonitorWindow* monitor() const { return monitor_.get(); }
    RigPm25Overlay& overlay() { return *overlay_; }
    const exchange::Statistics& statistics() const { return statistics_; }

  private:
    record::Recorder& recorder_;
    // The followed sensor's exchanges enter here, as the main window's enter its own tracker;
    // its port is never opened.
    serial::SerialPort idle_;
    exchange::ExchangeTracker entry_;
    exchange::Statistics statistics_;
    // The followed sensor's trend and table, from when it was chosen.
    std::unique_ptr<MonitorData> data_;
    std::unique_ptr<MonitorWindow> monitor_;
    std::unique_ptr<RigPm25Overlay> overlay_;
    QStringList labels_;
    int following_ = kAllPm25;
};

}  // namespace app
