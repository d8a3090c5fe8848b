#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include "exchange/exchange_runner.h"
#include "exchange/rig.h"
#include "serial/serial_port.h"

namespace exchange {

// One port of a rig: its line, and its sensors polled in turn, one request on the line at a
// time. A round polls each sensor once; rounds start an interval apart (at once after a round
// that took longer). RigScheduler makes one per port; a front end only meets it through
// RigScheduler::port().
class PortRounds : public QObject {
    Q_OBJECT

  public:
    PortRounds(const RigPort& port, QList<SensorKey> sensors, QObject* parent = nullptr);

    // Opens the line; false with the reason in error (the port's failure() tells its kind).
    bool open(QString& error);
    // rounds > 0: that many rounds; otherwise rounds until durationMs has passed, or until
    // stopped when durationMs is 0 too.
    void start(int rounds, qint64 durationMs);
    // Stops at once: the open exchange is dropped, the line closed, finished() not emitted.
    void stop();
    // After a hang-up, open the line again when its device is back, and go on.
    void setReconnect(bool on) { reconnect_ = on; }

    bool gone() const { return gone_; }
    bool running() const { return running_; }
    serial::SerialPort& port() { return port_; }
    const RigPort& setup() const { return setup_; }
    const QList<SensorKey>& sensors() const { return sensors_; }

  signals:
    // One judged exchange of one sensor (its label is in exchange.label as well).
    void exchanged(const exchange::SensorKey& sensor, const exchange::Exchange& exchange);
    // A hang-up or a reconnection, as the record keeps it between the exchanges.
    void lineEvent(const exchange::Exchange& entry);
    // The line hung up: its sensors are gone until it is back.
    void hungUp(const QString& reason);
    void reconnected();
    // The rounds asked for are done, or the line hung up without reconnecting.
    void finished();

  private:
    void startRound();
    void sendCurrent();
    void onFinished(const exchange::Exchange& exchange);
    void onHungUp(const QString& reason);
    void tryReopen();
    bool moreRounds() const;
    void finish();

    RigPort setup_;
    QList<SensorKey> sensors_;
    serial::SerialPort port_;
    ExchangeRunner runner_{port_};
    QTimer nextRound_;
    QTimer reopen_;
    QElapsedTimer clock_;
    QElapsedTimer roundClock_;
    int rounds_ = 0;
    qint64 durationMs_ = 0;
    int roundsStarted_ = 0;
    int current_ = 0;
    bool running_ = false;
    bool gone_ = false;
    bool reconnect_ = false;
};

}  // namespace exchange
