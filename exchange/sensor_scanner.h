#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "exchange/exchange.h"
#include "modbus/exchange_judge.h"

namespace serial {
class SerialPort;
}

namespace exchange {

class ExchangeRunner;

// What to try: each baud rate in turn, the read at 250 and then, when given, a one-register
// read at each address of the range.
struct ScanPlan {
    QList<int> bauds{2400, 4800, 9600, 19200};
    int firstAddress = 0;  // 0: no address range
    int lastAddress = 0;
    int timeoutMs = 1000;

    int steps() const;
};

struct ScanFind {
    int address = 0;
    int baud = 0;
    // The four values in tenths, when the sensor answered their read.
    std::array<std::optional<std::uint16_t>, modbus::kQuantities> values{};
};

// Finds sensors on an open port, one exchange after the other, without waiting. The port's
// settings change with each baud rate and are left at the last one tried.
class SensorScanner : public QObject {
    Q_OBJECT

  public:
    explicit SensorScanner(ExchangeRunner& runner, QObject* parent = nullptr);

    void start(const ScanPlan& plan);
    // Stops at once; finished(true) follows on the next pass of the event loop.
    void cancel();
    bool running() const { return running_; }
    const QList<ScanFind>& finds() const { return finds_; }
    // Exchanges that ended other than with a good reply or plain silence (a broken frame).
    int garbled() const { return garbled_; }

  signals:
    void progress(int done, int total, int baud);
    void found(const exchange::ScanFind& find);
    void exchangeFinished(const exchange::Exchange& exchange);
    void finished(bool cancelled);
    // The port could not take a baud rate, or the line hung up.
    void failed(const QString& reason);

  private:
    enum class Step { AddressRead, Probe, Values };

    void next();
    void onFinished(const exchange::Exchange& exchange);
    void sendProbeOrNextBaud();
    bool startBaud();
    void finish(bool cancelled);
    bool known(int address) const;

    ExchangeRunner& runner_;
    ScanPlan plan_;
    QList<ScanFind> finds_;
    bool running_ = false;
    int baudIndex_ = 0;
    int address_ = 0;  // the address being probed
    Step step_ = Step::AddressRead;
    int done_ = 0;
    int garbled_ = 0;
};

}  // namespace exchange
