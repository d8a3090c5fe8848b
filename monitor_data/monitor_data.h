#pragma once

#include <QObject>

#include "monitor_data/exchange_log_model.h"
#include "monitor_data/trend_model.h"

namespace exchange {
struct Exchange;
}

namespace app {

// What the monitor shows, kept from the program's start whether or not the monitor was ever
// opened: the trend's points and the table's last exchanges, within their bounds. The views
// draw from here; opened late, they show what came before them.
class MonitorData : public QObject {
    Q_OBJECT

  public:
    explicit MonitorData(QObject* parent = nullptr);

    // Good replies (ok, out-of-range) add a point to the trend; any other measurement
    // exchange and every line event break its lines. Every entry goes into the table.
    void add(const exchange::Exchange& exchange);
    void clearTrend();

    TrendModel& trend() { return trend_; }
    const TrendModel& trend() const { return trend_; }
    // The newest entry's time, good or not (0 before the first).
    qint64 newestMs() const { return newestMs_; }
    ExchangeLogModel& log() { return log_; }

  signals:
    void trendChanged();

  private:
    TrendModel trend_;
    ExchangeLogModel log_;
    qint64 newestMs_ = 0;
};

}  // namespace app
