#include "exchange/exchange_runner.h"

#include <algorithm>
#include <cmath>

#include "serial/serial_port.h"

namespace exchange {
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
    connect(&tracker_, &exchange::ExchangeTracker::finished, this, &ExchangeRunner::onFinished);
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
    write(request, {});
}

bool ExchangeRunner::send(const SensorRequest& request, const std::function<void()>& beforeWrite) {
    abandoned_ = false;
    tracker_.endOpen();
    if (!port_.PortOpen())
        return false;
    write(request, beforeWrite);
    return true;
}

bool ExchangeRunner::send(const std::function<SensorRequest()>& makeRequest,
                          const std::function<void()>& beforeWrite) {
    abandoned_ = false;
    tracker_.endOpen();
    if (!port_.PortOpen())
        return false;
    write(makeRequest(), beforeWrite);
    return true;
}

void ExchangeRunner::write(const SensorRequest& request, const std::function<void()>& beforeWrite) {
    port_.setInBufferCount(0);
    port_.setInputLen(0);
    replyLength_ = request.replyLength;
    received_ = 0;
    port_.setRThreshold(request.replyLength);
    if (beforeWrite)
        beforeWrite();
    port_.Output(request.frame);
    tracker_.begin(request.frame, request.awaited);
    if (arming_ == Arming::Following)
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
        if (recordsHangUps_)
            tracker_.lineEvent(exchange::EntryKind::HangUp, reason);
        if (!abandoned_)
            emit hungUp(reason);
        return;
    }
    if (event != serial::comEvReceive)
        return;
    if (arming_ == Arming::Fixed) {
        const std::uint64_t request = tracker_.exchangeOpen() ? tracker_.requestNumber() : 0;
        const std::vector<std::uint8_t> bytes = port_.Input();
        // What came with the event is all it reports; the rest of a burst raises its own.
        port_.setInBufferCount(0);
        const modbus::Judgement judgement = tracker_.received(bytes);
        emit received(bytes, judgement, request);
        return;
    }
    replyDue_.stop();
    takeReceived();
    if (tracker_.exchangeOpen())
        port_.setRThreshold(std::max(1, replyLength_ - received_));
}

void ExchangeRunner::takeReceived() {
    const std::uint64_t request = tracker_.exchangeOpen() ? tracker_.requestNumber() : 0;
    const std::vector<std::uint8_t> bytes = port_.Input();
    received_ += static_cast<int>(bytes.size());
    if (!bytes.empty())
        emit received(bytes, tracker_.received(bytes), request);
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

void ExchangeRunner::onFinished(const exchange::Exchange& exchange) {
    replyDue_.stop();
    // Late bytes of a finished exchange wake nobody; the next request empties the buffer.
    if (arming_ == Arming::Following)
        port_.setRThreshold(0);
    if (!abandoned_)
        emit finished(exchange);
}

}  // namespace exchange
