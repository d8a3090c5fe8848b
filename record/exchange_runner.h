#pragma once

#include <QObject>
#include <QTimer>

#include "record/exchange.h"
#include "record/exchange_tracker.h"
#include "record/sensor_requests.h"

namespace serial {
class SerialPort;
}

namespace record {

// One exchange at a time on an open port, without waiting: send() writes the request and
// arms the receive threshold, serial events feed the tracker, and finished() reports the
// judged exchange. A good reply wakes the program once, at its full length. A shorter
// answer (an exception) cannot reach that threshold, so when the whole reply is due on the
// wire, whatever has come is judged; if nothing has come yet (a slow sensor), the threshold
// drops to the length of an exception reply, and a growing reply re-arms for what it lacks.
class ExchangeRunner : public QObject {
    Q_OBJECT

  public:
    explicit ExchangeRunner(serial::SerialPort& port, QObject* parent = nullptr);

    void setTimeoutMs(int ms);
    // Ends an open exchange first (a new request is its deadline).
    void send(const SensorRequest& request);
    bool busy() const;
    // Stops at once: an open exchange is dropped unjudged and reported nowhere.
    void abandon();

    serial::SerialPort& port() { return port_; }
    record::ExchangeTracker& tracker() { return tracker_; }

  signals:
    void finished(const record::Exchange& exchange);
    // The line hung up (the device went away); the port is closed.
    void hungUp(const QString& reason);

  private:
    void onComm(int event);
    void takeReceived();
    void replyDue();
    void onFinished(const record::Exchange& exchange);

    serial::SerialPort& port_;
    record::ExchangeTracker tracker_;
    QTimer replyDue_;
    int replyLength_ = 0;
    int received_ = 0;
    bool abandoned_ = false;
};

}  // namespace record
