/*
 * Builds a scheduler from the stored rig on each start and relays its signals as this object's
 * own, translating port indexes into sensor rows and device names. start() always passes through
 * stop(), which retires the previous scheduler instead of destroying it. The reconnect choice is
 * kept here as well, so it outlives any one scheduler.
 */
#include "app/rig/rig_lines.h"

#include <QRegularExpression>

#include "exchange/exchange.h"
#include "exchange/rig_scheduler.h"
#include "serial/open_failure.h"
#include "serial/port_directory.h"
#include "serial/serial_port.h"
#include "words/port_words.h"

namespace app {
namespace {

// Matches the whole name in either case with one or two digits: "com7" gives 7, while "COM100"
// gives nothing and is then taken for a device path.
std::optional<int> ComNumber(const QString& port) {
    static const QRegularExpression com(QStringLiteral("^COM([0-9]{1,2})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(port);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

}  // namespace

RigLines::RigLines(QObject* parent) : QObject(parent) {}

RigLines::~RigLines() {
    if (scheduler_)
        scheduler_->stop();
}

bool RigLines::add(const RigSensor& sensor) {
    return rig_.add({sensor.port, sensor.address}, sensor.label, sensor.baud, sensor.intervalMs,
                    sensor.timeoutMs);
}

void RigLines::setRig(const exchange::Rig& rig) {
    // Stopping first keeps the rig from being replaced under a running scheduler.
    stop();
    rig_ = rig;
}

void RigLines::clear() {
    setRig({});
}

QString RigLines::DeviceOf(const QString& port) {
    if (const std::optional<int> n = ComNumber(port)) {
        const std::optional<serial::PortEntry> entry = serial::DeviceForPort(*n);
        return entry ? entry->path : QString();
    }
    return port;
}

QStringList RigLines::devices() const {
    QStringList devices;
    for (const exchange::RigPort& port : rig_.ports) {
        // Compared after resolving, so a COMn name and the path it stands for are listed once;
        // names without a device are left out.
        const QString device = DeviceOf(port.port);
        if (!device.isEmpty() && !devices.contains(device))
            devices << device;
    }
    return devices;
}

bool RigLines::running() const {
    return scheduler_ && scheduler_->running();
}

void RigLines::setReconnect(bool on) {
    reconnect_ = on;
    if (scheduler_)
        scheduler_->setReconnect(on);
}

bool RigLines::start() {
    stop();
    // The scheduler stopped last is destroyed here, even if this start then fails.
    retired_.reset();
    scheduler_ = std::make_unique<exchange::RigScheduler>(rig_);
    exchange::RigScheduler* scheduler = scheduler_.get();
    connect(scheduler, &exchange::RigScheduler::exchanged, this,
            [this](const exchange::SensorKey& sensor, const exchange::Exchange& exchange) {
                emit exchangeFinished(sensor.index, exchange);
            });
    connect(scheduler, &exchange::RigScheduler::lineEvent, this,
            [this, scheduler](int portIndex, const exchange::Exchange& entry) {
                // An event of the line concerns every sensor on it: with three sensors on the
                // port, exchangeFinished goes out three times and lineEntry once.
                for (const exchange::SensorKey& sensor : scheduler->sensors()) {
                    if (sensor.portIndex == portIndex)
                        emit exchangeFinished(sensor.index, entry);
                }
                emit lineEntry(entry);
            });
    connect(scheduler, &exchange::RigScheduler::portFailed, this,
            [this, scheduler](int portIndex, const QString& error) {
                serial::SerialPort& port = scheduler->port(portIndex).port();
                const QString reason =
                    words::PortFailureText(port.failure(), words::Wording::Translated);
                emit portFailed(DeviceOf(scheduler->rig().ports.at(portIndex).port),
                                reason.isEmpty() ? error : reason);
            });
    connect(scheduler, &exchange::RigScheduler::finished, this, &RigLines::stopped);
    scheduler->setReconnect(reconnect_);
    const QList<int> failed = scheduler->open();
    // One open port out of several is enough to run. With reconnecting on, the run starts even
    // when all failed.
    if (failed.size() == scheduler->portCount() && !reconnect_) {
        scheduler_.reset();
        return false;
    }
    scheduler->start(0, 0);  // until stopped
    return true;
}

void RigLines::stop() {
    if (!scheduler_)
        return;
    scheduler_->stop();
    // Whatever the retired scheduler emits from now on no longer reaches this object's listeners.
    scheduler_->disconnect(this);
    // Moved before the signal, so a slot on stopped() already sees running() as false and may call
    // start().
    retired_ = std::move(scheduler_);
    emit stopped();
}

}  // namespace app
