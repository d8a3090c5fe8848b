/*
 * Makes one PortRounds for each port of the rig and passes its signals on, adding the port's index
 * where the signal lacks it. start() sets active_ to the number of ports and portFinished() counts
 * it down; the last port to finish closes the lines and ends the run.
 */
#include "exchange/rig_scheduler.h"

namespace exchange {

RigScheduler::RigScheduler(const Rig& rig, QObject* parent)
    : QObject(parent), rig_(rig), keys_(rig.keys()) {
    for (int p = 0; p < rig_.ports.size(); ++p) {
        QList<SensorKey> mine;
        // A port without sensors still gets its PortRounds, so an index into ports_ is also one
        // into Rig::ports.
        for (const SensorKey& key : keys_) {
            if (key.portIndex == p)
                mine << key;
        }
        auto rounds = std::make_unique<PortRounds>(rig_.ports.at(p), mine);
        PortRounds* r = rounds.get();
        connect(r, &PortRounds::exchanged, this, &RigScheduler::exchanged);
        connect(r, &PortRounds::lineEvent, this,
                [this, p](const Exchange& entry) { emit lineEvent(p, entry); });
        connect(r, &PortRounds::hungUp, this,
                [this, p](const QString& reason) { emit portGone(p, reason); });
        connect(r, &PortRounds::reconnected, this, [this, p] { emit portBack(p); });
        connect(r, &PortRounds::finished, this, &RigScheduler::portFinished);
        ports_.push_back(std::move(rounds));
    }
}

QList<int> RigScheduler::open() {
    QList<int> failed;
    for (int p = 0; p < portCount(); ++p) {
        QString error;
        if (!ports_[p]->open(error)) {
            failed << p;
            emit portFailed(p, error);
        }
    }
    return failed;
}

void RigScheduler::setReconnect(bool on) {
    reconnect_ = on;
    for (auto& p : ports_)
        p->setReconnect(on);
}

void RigScheduler::start(int rounds, qint64 durationMs) {
    running_ = true;
    // Set in full before any port starts, since a gone port can finish inside its start(). Counted
    // up in the loop instead, the first such port would bring it to 0 and end the run early.
    active_ = portCount();
    if (active_ == 0) {
        running_ = false;
        emit finished();
        return;
    }
    for (auto& p : ports_)
        p->start(rounds, durationMs);
}

void RigScheduler::stop() {
    running_ = false;
    for (auto& p : ports_)
        p->stop();
}

void RigScheduler::portFinished() {
    // Ignores a port that reports after stop().
    if (!running_)
        return;
    if (--active_ > 0)
        return;
    running_ = false;
    for (auto& p : ports_)
        p->port().setPortOpen(false);
    emit finished();
}

}  // namespace exchange
