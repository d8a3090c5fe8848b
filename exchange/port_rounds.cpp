/*
 * Polls one port's sensors by signals and timers instead of a loop. startRound() sends the first
 * request; onFinished() passes on each result, then sends the next request or sets nextRound_ for
 * the following round. A hang-up sets gone_, which holds back new rounds while reopen_ keeps
 * trying the line. finish() and stop() both clear running_, which the handlers test before they
 * act.
 */
#include "exchange/port_rounds.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "exchange/sensor_requests.h"
#include "serial/line_settings.h"

namespace exchange {
namespace {

// How often a hung-up line looks whether its device is back.
constexpr int kReopenEveryMs = 250;

// "com7" gives 7 and "/dev/ttyUSB0" gives nothing. Digits too large for an int give 0, as toInt()
// does on failure.
std::optional<int> ComNumber(const QString& port) {
    static const QRegularExpression pattern(QStringLiteral("^COM([0-9]+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(port);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

}  // namespace

PortRounds::PortRounds(const RigPort& port, QList<SensorKey> sensors, QObject* parent)
    : QObject(parent), setup_(port), sensors_(std::move(sensors)) {
    runner_.setTimeoutMs(setup_.timeoutMs);
    nextRound_.setSingleShot(true);
    // Qt's default coarse timer may be off by 5 percent, which is 50 ms in an interval of 1000 ms.
    nextRound_.setTimerType(Qt::PreciseTimer);
    connect(&nextRound_, &QTimer::timeout, this, &PortRounds::startRound);
    reopen_.setInterval(kReopenEveryMs);
    connect(&reopen_, &QTimer::timeout, this, &PortRounds::tryReopen);
    connect(&runner_, &ExchangeRunner::finished, this, &PortRounds::onFinished);
    connect(&runner_, &ExchangeRunner::hungUp, this, &PortRounds::onHungUp);
}

bool PortRounds::open(QString& error) {
    const std::optional<int> com = ComNumber(setup_.port);
    int number = serial::kFirstPort;
    if (com) {
        number = *com;
    } else {
        // A device path has no number of its own, so it is put first in the port's directory and
        // opened as kFirstPort.
        port_.directory().putFirst(setup_.port);
    }
    if (!port_.setCommPort(number) || !port_.setSettings(serial::SettingsTextFor(setup_.baud)) ||
        !port_.setPortOpen(true)) {
        error = port_.errorString();
        // start() reads this: a port that failed to open waits for reopen_ or finishes, and sends
        // nothing.
        gone_ = true;
        return false;
    }
    gone_ = false;
    return true;
}

void PortRounds::start(int rounds, qint64 durationMs) {
    rounds_ = rounds;
    durationMs_ = durationMs;
    roundsStarted_ = 0;
    running_ = true;
    clock_.start();
    // Without reconnect, finished() is emitted from inside this call, so a caller must have its
    // own state ready before calling start().
    if (gone_) {
        if (reconnect_)
            reopen_.start();
        else
            finish();
        return;
    }
    startRound();
}

void PortRounds::stop() {
    // Cleared first, so that the handlers drop whatever the calls below may still signal.
    running_ = false;
    nextRound_.stop();
    reopen_.stop();
    runner_.abandon();
    port_.setPortOpen(false);
}

bool PortRounds::moreRounds() const {
    // A count of rounds takes precedence over a duration; with neither, there are always more.
    if (rounds_ > 0)
        return roundsStarted_ < rounds_;
    return durationMs_ <= 0 || clock_.elapsed() < durationMs_;
}

void PortRounds::startRound() {
    if (!running_ || gone_)
        return;
    // sendCurrent() needs at least one sensor, so an empty list ends here.
    if (!moreRounds() || sensors_.isEmpty()) {
        finish();
        return;
    }
    // Counted at the start, so a round cut short by a hang-up is not repeated: of 3 rounds with
    // the second broken off, only the third follows after reopening.
    ++roundsStarted_;
    roundClock_.start();
    current_ = 0;
    sendCurrent();
}

void PortRounds::sendCurrent() {
    runner_.send(ValuesRead(static_cast<std::uint8_t>(sensors_.at(current_).address)));
}

void PortRounds::onFinished(const Exchange& exchange) {
    if (!running_)
        return;
    // An entry for the line answers no request, so current_ stays where it is.
    if (exchange.kind != EntryKind::Exchange) {
        emit lineEvent(exchange);
        return;
    }
    const SensorKey& sensor = sensors_.at(current_);
    Exchange labelled = exchange;
    labelled.label = sensor.label;
    // A slot may call stop() during this signal, which is why running_ is tested again afterwards.
    emit exchanged(sensor, labelled);
    // A line that has just hung up says so next; nothing more is sent on it.
    if (!running_ || gone_ || !port_.PortOpen())
        return;
    ++current_;
    // A duration ends between two exchanges, not only between rounds.
    const bool timeUp = rounds_ <= 0 && durationMs_ > 0 && clock_.elapsed() >= durationMs_;
    if (current_ < sensors_.size() && !timeUp) {
        sendCurrent();
        return;
    }
    if (timeUp) {
        finish();
        return;
    }
    // With an interval of 1000 ms, a round of 300 ms waits 700; one of 1200 ms leaves -200, raised
    // to 0.
    const qint64 left = setup_.intervalMs - roundClock_.elapsed();
    nextRound_.start(static_cast<int>(std::max<qint64>(0, left)));
}

void PortRounds::onHungUp(const QString& reason) {
    if (!running_)
        return;
    gone_ = true;
    nextRound_.stop();
    emit hungUp(reason);
    if (reconnect_ && moreRounds())
        reopen_.start();
    else
        finish();
}

void PortRounds::tryReopen() {
    if (!running_)
        return;
    // The duration runs on while the line is away, so it can end here without a device coming
    // back.
    if (!moreRounds()) {
        finish();
        return;
    }
    // A path that names nothing yet is not worth an open, which looks for holders first.
    if (!ComNumber(setup_.port) && !QFileInfo::exists(setup_.port))
        return;
    QString error;
    // After a failed open the timer is still running and the next tick tries again.
    if (!open(error))
        return;
    reopen_.stop();
    runner_.tracker().lineEvent(EntryKind::Reconnected, port_.devicePath());
    emit reconnected();
    // A new round begins at the first sensor, not at the one the hang-up interrupted.
    startRound();
}

void PortRounds::finish() {
    // Keeps finished() to one emission for each start(). The line is left open here; RigScheduler
    // closes it when its last port is done.
    if (!running_)
        return;
    running_ = false;
    nextRound_.stop();
    reopen_.stop();
    emit finished();
}

}  // namespace exchange
