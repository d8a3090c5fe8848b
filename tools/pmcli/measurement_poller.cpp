/*
 * Paces requests with a timer and counts them against the exchanges the runner reports back. Ticks
 * lead to sendNext() and judged exchanges to onFinished(); either can end the run, once nothing is
 * left to send and judged_ has caught up with sent_.
 */
#include "measurement_poller.h"

namespace pmcli {

MeasurementPoller::MeasurementPoller(exchange::ExchangeRunner& runner, int address, QObject* parent)
    : QObject(parent), runner_(runner), address_(address) {
    tick_.setTimerType(Qt::PreciseTimer);
    connect(&tick_, &QTimer::timeout, this, &MeasurementPoller::sendNext);
    connect(&runner_, &exchange::ExchangeRunner::finished, this, &MeasurementPoller::onFinished);
    connect(&runner_, &exchange::ExchangeRunner::hungUp, this, [this](const QString& reason) {
        if (!running_)
            return;
        stop();
        emit failed(reason);
    });
}

void MeasurementPoller::start(int count, qint64 durationMs, int intervalMs) {
    count_ = count;
    durationMs_ = durationMs;
    intervalMs_ = intervalMs;
    sent_ = 0;
    judged_ = 0;
    running_ = true;
    clock_.start();
    tick_.start(intervalMs_);
    // The timer first fires after a full interval, so the first request goes out here.
    sendNext();
}

void MeasurementPoller::stop() {
    running_ = false;
    tick_.stop();
    runner_.abandon();
}

bool MeasurementPoller::moreToSend() const {
    if (count_ > 0)
        return sent_ < count_;
    return clock_.elapsed() < durationMs_;
}

void MeasurementPoller::sendNext() {
    if (!running_)
        return;
    if (!moreToSend()) {
        tick_.stop();
        // Needed for a duration run whose last exchange was judged before the time ran out:
        // onFinished() still saw more to send then.
        if (!runner_.busy() && judged_ == sent_) {
            running_ = false;
            emit finished();
        }
        return;
    }
    ++sent_;
    runner_.send(exchange::ValuesRead(static_cast<std::uint8_t>(address_)));
}

void MeasurementPoller::onFinished(const exchange::Exchange& exchange) {
    if (!running_)
        return;
    ++judged_;
    emit judged(exchange);
    // A slot on judged() may have called stop(), so running_ is read again.
    if (running_ && judged_ == sent_ && !moreToSend()) {
        tick_.stop();
        running_ = false;
        emit finished();
    }
}

}  // namespace pmcli
