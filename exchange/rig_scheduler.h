#pragma once

#include <QList>
#include <QObject>
#include <memory>

#include "exchange/port_rounds.h"
#include "exchange/rig.h"

namespace exchange {

// Runs a rig: every port side by side on the one event loop, each with its sensors polled in
// turn, so a sensor that stops answering costs its own port its deadline and the others
// nothing. A front end builds a Rig, connects exchanged() to its rows, statistics and
// record, then calls open() and start(); stop() ends it at once. A port that hangs up marks
// its sensors gone (portGone) and the others go on; with setReconnect(true) it is opened again
// when its device comes back (portBack) and its rounds go on.
//
//   RigScheduler rig(description);
//   connect(&rig, &RigScheduler::exchanged, rows, &Rows::update);
//   for (int p : rig.open()) ...        // the ports that failed to open
//   rig.start(0, 60'000);               // a minute of rounds
class RigScheduler : public QObject {
    Q_OBJECT

  public:
    explicit RigScheduler(const Rig& rig, QObject* parent = nullptr);

    // Opens every port; returns the ports that could not be opened, each also reported by
    // portFailed() (their sensors are gone from the start; with reconnect they are tried again).
    QList<int> open();
    // rounds > 0: each sensor read that many times; otherwise until durationMs has passed, or
    // until stop() when durationMs is 0 too (a window's rig).
    void start(int rounds, qint64 durationMs);
    void stop();
    void setReconnect(bool on);

    const Rig& rig() const { return rig_; }
    const QList<SensorKey>& sensors() const { return keys_; }
    int portCount() const { return static_cast<int>(ports_.size()); }
    PortRounds& port(int index) { return *ports_.at(index); }
    bool running() const { return running_; }

  signals:
    void exchanged(const exchange::SensorKey& sensor, const exchange::Exchange& exchange);
    // A hang-up or reconnection entry of a port, for the record.
    void lineEvent(int portIndex, const exchange::Exchange& entry);
    void portFailed(int portIndex, const QString& reason);
    void portGone(int portIndex, const QString& reason);
    void portBack(int portIndex);
    // Every port has done its rounds or is gone for good.
    void finished();

  private:
    void portFinished();

    Rig rig_;
    QList<SensorKey> keys_;
    std::vector<std::unique_ptr<PortRounds>> ports_;
    int active_ = 0;
    bool reconnect_ = false;
    bool running_ = false;
};

}  // namespace exchange
