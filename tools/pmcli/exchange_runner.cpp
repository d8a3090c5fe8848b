#include "exchange_runner.h"

#include <algorithm>

#include "serial/serial_port.h"

namespace pmcli {
namespace {

// Address, function, exception code and CRC.
constexpr int kExceptionReplyLength = 5;

}  // namespace

ExchangeRunner::ExchangeRunner(serial::SerialPort& port, QObject* parent)
    : QObject(parent), port_(port), tracker_(port) {
    // Read through CommEvent() so that the handler does not depend on what the signal carries.
    connect(&port_, &serial::SerialPort::OnComm, this, [this] { onComm(port_.CommEvent()); });
    connect(&tracker_, &record::ExchangeTracker::finished, this, &ExchangeRunner::onFinished);
}

void ExchangeRunner::setTimeoutMs(int ms) {
    tracker_.setTimeoutMs(ms);
}

void ExchangeRunner::send(const SensorRequest& request) {
    abandoned_ = false;
    tracker_.endOpen();
    port_.setInBufferCount(0);
    replyLength_ = request.replyLength;
    received_ = 0;
    port_.setRThreshold(std::min(kExceptionReplyLength, request.replyLength));
    port_.Output(request.frame);
    tracker_.begin(request.frame, request.awaited);
}

bool ExchangeRunner::busy() const {
    return tracker_.exchangeOpen();
}

void ExchangeRunner::abandon() {
    abandoned_ = true;
    port_.setRThreshold(0);
}

void ExchangeRunner::onComm(int event) {
    if (event == serial::comEvCD) {
        const QString reason = port_.errorString();
        tracker_.lineEvent(record::EntryKind::HangUp, reason);
        if (!abandoned_)
            emit hungUp(reason);
        return;
    }
    if (event != serial::comEvReceive)
        return;
    const std::vector<std::uint8_t> bytes = port_.Input();
    received_ += static_cast<int>(bytes.size());
    tracker_.received(bytes);
    if (tracker_.exchangeOpen())
        port_.setRThreshold(std::max(1, replyLength_ - received_));
}

void ExchangeRunner::onFinished(const record::Exchange& exchange) {
    // Late bytes of a finished exchange wake nobody; the next request empties the buffer.
    port_.setRThreshold(0);
    if (!abandoned_)
        emit finished(exchange);
}

}  // namespace pmcli
