/*
 * Feeds the exchanges of one chosen sensor to a monitor window, or shows the PM2.5 of all sensors
 * on the overlay. add() hands every exchange to the overlay, but passes on to the statistics, the
 * data and the entry only those of the followed sensor. follow() drops the old window with its
 * data and builds new ones, which fill while hidden until open() shows them.
 */
#include "app/rig/rig_monitor.h"

#include "app/monitor/monitor_window.h"
#include "app/rig/rig_pm25_overlay.h"
#include "exchange/exchange.h"

namespace app {

RigMonitor::RigMonitor(record::Recorder& recorder, QObject* parent)
    : QObject(parent),
      recorder_(recorder),
      entry_(idle_),
      overlay_(std::make_unique<RigPm25Overlay>()) {}

RigMonitor::~RigMonitor() = default;

void RigMonitor::setSensors(const QStringList& labels) {
    labels_ = labels;
    overlay_->setSensors(labels);
    if (following_ >= labels.size())
        follow(kAllPm25);
}

void RigMonitor::follow(int sensor) {
    if (sensor == following_)
        return;
    following_ = sensor;
    statistics_.clear();
    const bool shown = (monitor_ && monitor_->isVisible()) || overlay_->isVisible();
    // The window goes before the data: it was built on a reference to it.
    monitor_.reset();
    data_.reset();
    // Made now, hidden: opened later, it shows what came since it was chosen.
    if (sensor != kAllPm25) {
        data_ = std::make_unique<MonitorData>();
        monitor_ = std::make_unique<MonitorWindow>(entry_, statistics_, recorder_, *data_);
        monitor_->setObjectName(QStringLiteral("rigMonitor"));
    }
    if (shown) {
        overlay_->hide();
        open();
    }
}

void RigMonitor::open() {
    if (following_ == kAllPm25) {
        overlay_->show();
        overlay_->raise();
        return;
    }
    monitor_->setWindowTitle(tr("监视：%1").arg(labels_.value(following_)));
    monitor_->show();
    monitor_->raise();
}

void RigMonitor::add(int sensor, const exchange::Exchange& exchange) {
    overlay_->add(sensor, exchange);
    // Row numbers start at 0, so none matches kAllPm25 (-1), and data_ is not used while it is
    // null.
    if (sensor != following_)
        return;
    statistics_.add(exchange);
    data_->add(exchange);
    emit entry_.finished(exchange);
}

}  // namespace app
