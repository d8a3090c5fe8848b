#include "record/exchange_runner.h"

#include <algorithm>
#include <cmath>

#include "serial/serial_port.h"

namespace record {
namespace {

// Address, function, exception code and CRC.
constexpr int kExceptionReplyLength = 5;

// When the whole reply can have arrived at the line's rate: the request, the silences of 3.5
// characters after it and before the reply, and the reply, 10 bits a character, with a tenth
// and 2 ms to spare.
int ReplyDueMs(std::size_t requestBytes, int replyBytes, int baud) {
    const double characters = static_cast<double>(requestBytes) + 7.0 + replyBytes;
    const double ms = characters * 10.0 * 1000.0 / std::max(baud, 1);
    return static_cast<int>(std::ceil(ms * 1.1)) + 2;
}

}  // namespace

ExchangeRunner::ExchangeRunner(serial::SerialPort& port, QObject* parent)
    : QObject(parent), port_(port), tracker_(port) {
    // Read through CommEvent() so that the handler does not depend on what the signal carries.
    connect(&port_, &serial::SerialPort::OnComm, this, [this] { onComm(port_.CommEvent()); });
    connect(&tracker_, &record::ExchangeTracker::finished, this, &ExchangeRunner::onFinished);
    replyDue_.setSingleShot(true);
    replyDue_.setTimerType(Qt::PreciseTimer);
    connect(&replyDue_, &QTimer::timeout, this, &ExchangeRunner::replyDue);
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
    port_.setRThreshold(request.replyLength);
    port_.Output(request.frame);
    tracker_.begin(request.frame, request.awaited);
    replyDue_.start(ReplyDueMs(request.frame.size(), request.replyLength, port_.baudRate()));
}

bool ExchangeRunner::busy() const {
    return tracker_.exchangeOpen();
}

void ExchangeRunner::abandon() {
    abandoned_ = true;
    replyDue_.stop();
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
    replyDue_.stop();
    takeReceived();
    if (tracker_.exchangeOpen())
        port_.setRThreshold(std::max(1, replyLength_ - received_));
}

void ExchangeRunner::takeReceived() {
    const std::vector<std::uint8_t> bytes = port_.Input();
    received_ += static_cast<int>(bytes.size());
    if (!bytes.empty())
        tracker_.received(bytes);
}

void ExchangeRunner::replyDue() {
    if (abandoned_ || !tracker_.exchangeOpen())
        return;
    takeReceived();
    if (!tracker_.exchangeOpen())
        return;
    port_.setRThreshold(received_ == 0 ? std::min(kExceptionReplyLength, replyLength_)
                                       : std::max(1, replyLength_ - received_));
}

void ExchangeRunner::onFinished(const record::Exchange& exchange) {
    replyDue_.stop();
    // Late bytes of a finished exchange wake nobody; the next request empties the buffer.
    port_.setRThreshold(0);
    if (!abandoned_)
        emit finished(exchange);
}

}  // namespace record
