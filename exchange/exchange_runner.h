#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <vector>

#include "exchange/exchange.h"
#include "exchange/exchange_tracker.h"
#include "exchange/sensor_requests.h"

namespace serial {
class SerialPort;
}

namespace exchange {

// One exchange at a time on an open port, without waiting: send() writes the request and
// arms the receive threshold, serial events feed the tracker, and finished() reports the
// judged exchange. A good reply wakes the program once, at its full length. A shorter
// answer (an exception) cannot reach that threshold, so when the whole reply is due on the
// wire, whatever has come is judged; if nothing has come yet (a slow sensor), the threshold
// drops to the length of an exception reply, and a growing reply re-arms for what it lacks.
// The window arms once instead (Arming::Fixed), as its form has always done.
class ExchangeRunner : public QObject {
    Q_OBJECT

  public:
    // How the receive threshold follows a request.
    enum class Arming {
        // Re-armed for what the reply lacks, lowered to an exception's length once the whole
        // reply is due, and disarmed when the exchange ends.
        Following,
        // Armed once at the reply's length and left so: bytes below it wait for the deadline,
        // and bytes after the reply still raise events.
        Fixed,
    };

    explicit ExchangeRunner(serial::SerialPort& port, QObject* parent = nullptr);

    void setTimeoutMs(int ms);
    void setArming(Arming arming) { arming_ = arming; }
    // Whether a hang-up becomes an entry of its own here; off where another part of the
    // front end words and records the line's events.
    void setRecordsHangUps(bool on) { recordsHangUps_ = on; }
    // Ends an open exchange first (a new request is its deadline). A closed port refuses
    // the write, and the exchange is judged all the same.
    void send(const SensorRequest& request);
    // The same, in steps the caller may join: the open exchange ends, and a closed port
    // stops the request there (false: nothing written or begun). Else the buffer is emptied,
    // the threshold armed, beforeWrite runs, and the request is written and begun, even
    // when the port refuses the write.
    bool send(const SensorRequest& request, const std::function<void()>& beforeWrite);
    // As above, with a request made once the open exchange has ended (its reply may change
    // what the next request is made from) and the port is known to be open.
    bool send(const std::function<SensorRequest()>& makeRequest,
              const std::function<void()>& beforeWrite);
    bool busy() const;
    // Stops at once: an open exchange is dropped unjudged and reported nowhere.
    void abandon();

    serial::SerialPort& port() { return port_; }
    exchange::ExchangeTracker& tracker() { return tracker_; }

  signals:
    void finished(const exchange::Exchange& exchange);
    // The bytes of a receive event, once the tracker has judged them with the rest of their
    // reply. request is the tracker's number of the request they answer, 0 when no exchange
    // was open. A finished exchange has been reported by then.
    void received(const std::vector<std::uint8_t>& bytes, const modbus::Judgement& judgement,
                  std::uint64_t request);
    // The line hung up (the device went away); the port is closed.
    void hungUp(const QString& reason);

  private:
    void write(const SensorRequest& request, const std::function<void()>& beforeWrite);
    void onComm(int event);
    void takeReceived();
    void replyDue();
    void onFinished(const exchange::Exchange& exchange);

    serial::SerialPort& port_;
    exchange::ExchangeTracker tracker_;
    QTimer replyDue_;
    int replyLength_ = 0;
    int received_ = 0;
    bool abandoned_ = false;
    Arming arming_ = Arming::Following;
    bool recordsHangUps_ = true;
};

}  // namespace exchange
