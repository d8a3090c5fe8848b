#include "app/rig/rig_lines.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "record/exchange.h"
#include "record/exchange_runner.h"
#include "record/sensor_requests.h"
#include "serial/line_settings.h"
#include "serial/port_directory.h"
#include "serial/serial_port.h"

namespace app {
namespace {

constexpr int kReopenIntervalMs = 500;

std::optional<int> ComNumber(const QString& port) {
    static const QRegularExpression com(QStringLiteral("^COM([0-9]{1,2})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(port);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

}  // namespace

struct RigLines::Line {
    QString device;
    int baud = 9600;
    int timeoutMs = 1000;
    serial::SerialPort port;
    std::unique_ptr<record::ExchangeRunner> runner;
    std::vector<int> sensors;  // the rig's sensor numbers on this line
    std::vector<qint64> lastSent;
    std::size_t next = 0;
    int asking = -1;  // the sensor whose exchange is open
    QTimer pace;
    QElapsedTimer clock;
    bool gone = false;
};

RigLines::RigLines(QObject* parent) : QObject(parent) {
    reopen_.setInterval(kReopenIntervalMs);
    connect(&reopen_, &QTimer::timeout, this, &RigLines::tryReopen);
}

RigLines::~RigLines() {
    stop();
}

int RigLines::add(const RigSensor& sensor) {
    sensors_.push_back(sensor);
    return static_cast<int>(sensors_.size()) - 1;
}

void RigLines::clear() {
    stop();
    sensors_.clear();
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
    for (const RigSensor& sensor : sensors_) {
        const QString device = DeviceOf(sensor.port);
        if (!device.isEmpty() && !devices.contains(device))
            devices << device;
    }
    return devices;
}

bool RigLines::start() {
    stop();
    for (int i = 0; i < static_cast<int>(sensors_.size()); ++i) {
        const RigSensor& sensor = sensors_[static_cast<std::size_t>(i)];
        const QString device = DeviceOf(sensor.port);
        auto found = std::find_if(lines_.begin(), lines_.end(),
                                  [&](const auto& line) { return line->device == device; });
        Line* line = nullptr;
        if (found == lines_.end()) {
            lines_.push_back(std::make_unique<Line>());
            line = lines_.back().get();
            line->device = device;
            line->baud = sensor.baud;
            line->timeoutMs = sensor.timeoutMs;
            line->runner = std::make_unique<record::ExchangeRunner>(line->port);
            line->pace.setSingleShot(true);
            line->pace.setTimerType(Qt::PreciseTimer);
            line->clock.start();
            connect(&line->pace, &QTimer::timeout, this, [this, line] { sendNext(*line); });
            connect(line->runner.get(), &record::ExchangeRunner::finished, this,
                    [this, line](const record::Exchange& e) { onFinished(*line, e); });
            connect(line->runner.get(), &record::ExchangeRunner::hungUp, this,
                    [this, line] { onHungUp(*line); });
        } else {
            line = found->get();
            line->timeoutMs = std::max(line->timeoutMs, sensor.timeoutMs);
        }
        line->sensors.push_back(i);
        line->lastSent.push_back(-1'000'000);
    }
    running_ = true;
    bool any = false;
    for (auto& line : lines_) {
        if (open(*line)) {
            any = true;
            sendNext(*line);
        }
    }
    if (!any)
        stop();
    return any;
}

bool RigLines::open(Line& line) {
    if (line.device.isEmpty()) {
        emit portFailed(line.device, tr("没有对应的设备"));
        return false;
    }
    line.port.directory().putFirst(line.device);
    if (!line.port.setCommPort(serial::kFirstPort) ||
        !line.port.setSettings(serial::SettingsTextFor(line.baud)) ||
        !line.port.setPortOpen(true)) {
        const QString reason = serial::FailureLine(line.port.failure());
        emit portFailed(line.device, reason.isEmpty() ? line.port.errorString() : reason);
        return false;
    }
    line.runner->setTimeoutMs(line.timeoutMs);
    line.gone = false;
    return true;
}

void RigLines::stop() {
    running_ = false;
    reopen_.stop();
    for (auto& line : lines_) {
        line->pace.stop();
        line->runner->abandon();
        if (line->port.PortOpen())
            line->port.setPortOpen(false);
    }
    lines_.clear();
}

void RigLines::sendNext(Line& line) {
    if (!running_ || line.gone || line.sensors.empty())
        return;
    const std::size_t at = line.next;
    const RigSensor& sensor = sensors_[static_cast<std::size_t>(line.sensors[at])];
    const qint64 now = line.clock.elapsed();
    const qint64 due = line.lastSent[at] + sensor.intervalMs;
    if (due > now) {
        line.pace.start(static_cast<int>(due - now));
        return;
    }
    line.next = (at + 1) % line.sensors.size();
    line.lastSent[at] = now;
    line.asking = line.sensors[at];
    line.runner->send(record::ValuesRead(static_cast<std::uint8_t>(sensor.address)));
}

void RigLines::onFinished(Line& line, const record::Exchange& exchange) {
    if (exchange.kind != record::EntryKind::Exchange) {
        for (int sensor : line.sensors)
            emit exchangeFinished(sensor, exchange);
        emit lineEntry(exchange);
        return;
    }
    const int sensor = std::exchange(line.asking, -1);
    if (sensor >= 0)
        emit exchangeFinished(sensor, exchange);
    // The next request waits for this pass to end: a listener may stop the rig.
    if (running_ && !line.gone && !line.pace.isActive())
        line.pace.start(0);
}

void RigLines::onHungUp(Line& line) {
    line.gone = true;
    line.pace.stop();
    line.asking = -1;
    if (reconnect_ && !reopen_.isActive())
        reopen_.start();
}

void RigLines::tryReopen() {
    bool waiting = false;
    for (auto& line : lines_) {
        if (!line->gone)
            continue;
        if (!reconnect_ || !QFileInfo::exists(line->device) || !open(*line)) {
            waiting = waiting || reconnect_;
            continue;
        }
        line->runner->tracker().lineEvent(record::EntryKind::Reconnected,
                                          tr("%1 已重新连接").arg(line->device));
        sendNext(*line);
    }
    if (!waiting)
        reopen_.stop();
}

}  // namespace app
