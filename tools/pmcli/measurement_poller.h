#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include "exchange/exchange_runner.h"

namespace pmcli {

// Reads the four values at one address, one request every interval from one request's start
// to the next, for a number of requests or for a duration. Each judged exchange comes out
// of judged(); finished() follows the last one.
class MeasurementPoller : public QObject {
    Q_OBJECT

  public:
    MeasurementPoller(exchange::ExchangeRunner& runner, int address, QObject* parent = nullptr);

    // count > 0: that many requests; otherwise requests until durationMs has passed.
    void start(int count, qint64 durationMs, int intervalMs);
    // Stops at once; the open exchange is dropped, finished() is not emitted.
    void stop();
    int sent() const { return sent_; }
    qint64 elapsedMs() const { return clock_.isValid() ? clock_.elapsed() : 0; }

  signals:
    void judged(const exchange::Exchange& exchange);
    void finished();
    void failed(const QString& reason);

  private:
    void sendNext();
    bool moreToSend() const;
    void onFinished(const exchange::Exchange& exchange);

    exchange::ExchangeRunner& runner_;
    int address_;
    QTimer tick_;
    QElapsedTimer clock_;
    int count_ = 0;
    qint64 durationMs_ = 0;
    int intervalMs_ = 0;
    int sent_ = 0;
    int judged_ = 0;
    bool running_ = false;
};

}  // namespace pmcli
