#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

namespace serial {
class PortWatcher;
class SerialPort;
}  // namespace serial
namespace exchange {
class ExchangeTracker;
}
namespace form {
struct FormState;
class StatusIndicator;
}  // namespace form
namespace measure {
class PollTimer;
}

namespace app {

// Every hang-up of the line is an entry of the exchange record. With "断线后自动重连" on,
// polling pauses without a message (the red image in front), the port waits for the same adapter
// (by its stable identity) to come back under the same number, reopens it with the settings it had
// and, if polling was running, lets it go on; the reconnection is an entry of the record too.
class AutoReconnect : public QObject {
    Q_OBJECT

  public:
    AutoReconnect(serial::SerialPort& port, form::FormState& state, form::StatusIndicator& status,
                  measure::PollTimer& poll, exchange::ExchangeTracker& tracker,
                  serial::PortWatcher& adapters, QObject* parent = nullptr);

    // Off unless the user turned it on; remembered with QSettings.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // True between a hang-up and the reopening, or until the user opens a port himself.
    bool waiting() const { return waiting_; }
    // No reconnection is awaited any more (the port is wanted for something else).
    void stopWaiting();

  signals:
    void reconnected();

  private:
    void onComm(int event);
    void tryReopen();

    serial::SerialPort& port_;
    form::FormState& state_;
    form::StatusIndicator& status_;
    measure::PollTimer& poll_;
    exchange::ExchangeTracker& tracker_;
    // A port named by path (PMTEST_PORTS, a link to a pseudo-terminal) has no by-id name:
    // its folder tells when it is back.
    QFileSystemWatcher folder_;
    bool enabled_ = false;
    bool waiting_ = false;
    QString identity_;
    int commPort_ = 0;
};

}  // namespace app
