#include "monitor_data/monitor_data.h"

#include <algorithm>
#include <limits>

#include "exchange/exchange.h"

namespace app {
namespace {

bool Plotted(const exchange::Exchange& exchange) {
    const modbus::Verdict v = exchange.judgement.verdict;
    return v == modbus::Verdict::Ok || v == modbus::Verdict::OutOfRange;
}

}  // namespace

MonitorData::MonitorData(QObject* parent) : QObject(parent) {}

void MonitorData::add(const exchange::Exchange& exchange) {
    log_.add(exchange);
    const qint64 ms = exchange.time.toMSecsSinceEpoch();
    newestMs_ = std::max(newestMs_, ms);
    if (exchange.kind != exchange::EntryKind::Exchange) {
        trend_.addGap(ms);
    } else if (exchange.awaited != modbus::ReplyKind::Measurement) {
        return;  // address reads and changes are not part of the trend
    } else if (Plotted(exchange)) {
        std::array<float, TrendModel::kSeries> values;
        for (int s = 0; s < TrendModel::kSeries; ++s) {
            const std::optional<double> v = exchange.value(static_cast<modbus::Quantity>(s));
            values[s] = v ? static_cast<float>(*v) : std::numeric_limits<float>::quiet_NaN();
        }
        trend_.addPoint(ms, values);
    } else {
        trend_.addGap(ms);
    }
    emit trendChanged();
}

void MonitorData::clearTrend() {
    trend_.clear();
    newestMs_ = 0;
    emit trendChanged();
}

}  // namespace app
