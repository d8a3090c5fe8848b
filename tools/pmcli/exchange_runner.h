#pragma once

#include <QObject>

#include "record/exchange.h"
#include "record/exchange_tracker.h"
#include "sensor_requests.h"

namespace serial {
class SerialPort;
}

namespace pmcli {

// One exchange at a time on an open port, without waiting: send() writes the request and
// arms the receive threshold, serial events feed the tracker, and finished() reports the
// judged exchange. The first wake-up comes at the length of an exception reply, the
// shortest answer there is; a reply that is still growing re-arms for the bytes it lacks.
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
    void onFinished(const record::Exchange& exchange);

    serial::SerialPort& port_;
    record::ExchangeTracker tracker_;
    int replyLength_ = 0;
    int received_ = 0;
    bool abandoned_ = false;
};

}  // namespace pmcli
