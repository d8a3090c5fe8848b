/*
 * Keeps one exchange at a time in current_: begin() opens it, received() feeds it, and finish()
 * closes it and emits a copy. Each batch of bytes has the whole kept reply judged again, so a
 * reply may come in several pieces. A complete verdict ends the exchange at once; otherwise the
 * next request, a line event or the timeout ends it with whatever the port still buffers.
 */
#include "exchange/exchange_tracker.h"

#include <algorithm>
#include <string>

#include "exchange/logging.h"
#include "serial/serial_port.h"

namespace exchange {
namespace {

// Any verdict but these two ends the exchange without waiting for its deadline.
bool Complete(const modbus::Judgement& j) {
    return j.verdict != modbus::Verdict::NoReply && j.verdict != modbus::Verdict::Incomplete;
}

}  // namespace

ExchangeTracker::ExchangeTracker(serial::SerialPort& port, QObject* parent)
    : QObject(parent), port_(port) {
    deadline_.setSingleShot(true);
    // A deadline is a deadline: a coarse timer may fire up to 5 % early.
    deadline_.setTimerType(Qt::PreciseTimer);
    connect(&deadline_, &QTimer::timeout, this, &ExchangeTracker::deadlinePassed);
}

void ExchangeTracker::setTimeoutMs(int ms) {
    timeoutMs_ = ms;
}

int ExchangeTracker::timeoutMs() const {
    return timeoutMs_;
}

Exchange ExchangeTracker::entryNow(EntryKind kind) const {
    Exchange e;
    e.kind = kind;
    e.time = QDateTime::currentDateTimeUtc();
    e.port = port_.devicePath();
    e.baud = port_.baudRate();
    return e;
}

void ExchangeTracker::endOpen() {
    if (open_)
        takeBufferedAndFinish();
}

void ExchangeTracker::begin(std::span<const std::uint8_t> request, modbus::ReplyKind awaited) {
    endOpen();
    ++requests_;
    current_ = entryNow(EntryKind::Exchange);
    current_.awaited = awaited;
    current_.request.assign(request.begin(), request.end());
    // Judged with no bytes yet, because an exchange that ends in silence never passes through
    // addToReply() and must still have a verdict.
    current_.judgement = modbus::JudgeExchange(current_.request, awaited, {});
    open_ = true;
    sinceRequest_.start();
    armDeadline();
}

void ExchangeTracker::armDeadline() {
    // Fixed for this exchange: a later setTimeoutMs() counts from the next request on.
    openTimeoutMs_ = timeoutMs_;
    // A timer due sooner is left running. With 700 ms left on it and a timeout of 1000 ms, it
    // fires 700 ms into this exchange, and deadlinePassed() starts it again for the other 300. One
    // due later, as after the timeout was shortened, is restarted here.
    if (deadline_.isActive() && deadline_.remainingTime() <= openTimeoutMs_)
        return;
    deadline_.start(openTimeoutMs_);
}

modbus::Judgement ExchangeTracker::received(std::span<const std::uint8_t> bytes) {
    if (!open_)
        return modbus::JudgeExchange({}, modbus::ReplyKind::None, bytes);
    addToReply(bytes);
    // Copied before finish(), whose listeners may begin another exchange and overwrite current_.
    const modbus::Judgement judgement = current_.judgement;
    if (Complete(judgement)) {
        current_.latencyMs = static_cast<double>(sinceRequest_.nsecsElapsed()) / 1e6;
        finish(false);
    }
    return judgement;
}

void ExchangeTracker::lineEvent(EntryKind kind, const QString& text) {
    lineEvent(kind, text, {});
}

void ExchangeTracker::lineEvent(EntryKind kind, const QString& text, const QString& shownText) {
    // The line's end is the open exchange's deadline.
    endOpen();
    Exchange e = entryNow(kind);
    e.eventText = text;
    e.shownEventText = shownText;
    qCDebug(lcExchange).noquote() << e.key() << text;
    emit finished(e);
}

bool ExchangeTracker::exchangeOpen() const {
    return open_;
}

std::optional<std::chrono::nanoseconds> ExchangeTracker::sinceRequest() const {
    if (!open_)
        return std::nullopt;
    return std::chrono::nanoseconds(sinceRequest_.nsecsElapsed());
}

const Exchange& ExchangeTracker::current() const {
    return current_;
}

void ExchangeTracker::deadlinePassed() {
    if (!open_)
        return;  // fired for an exchange that ended sooner
    const qint64 left = openTimeoutMs_ - sinceRequest_.elapsed();
    if (left > 0) {
        deadline_.start(static_cast<int>(left));
        return;
    }
    takeBufferedAndFinish();
}

// Bytes that waited in the port below the receive threshold complete the reply only now, so
// when they arrived is not known: such an exchange has no latency.
void ExchangeTracker::takeBufferedAndFinish() {
    const std::vector<std::uint8_t> buffered = port_.Input();
    if (!buffered.empty())
        addToReply(buffered);
    finish(true);
}

void ExchangeTracker::addToReply(std::span<const std::uint8_t> bytes) {
    // The inner min keeps the unsigned subtraction from wrapping below zero. With 1000 bytes kept
    // and 50 arriving, room is 24: 24 are added and 26 only counted.
    const std::size_t room = kKeptReplyBytes - std::min(kKeptReplyBytes, current_.reply.size());
    const std::size_t kept = std::min(room, bytes.size());
    current_.reply.insert(current_.reply.end(), bytes.begin(),
                          bytes.begin() + static_cast<std::ptrdiff_t>(kept));
    current_.unkeptBytes += bytes.size() - kept;
    current_.judgement = modbus::JudgeExchange(current_.request, current_.awaited, current_.reply);
}

void ExchangeTracker::finish(bool atDeadline) {
    // Cleared before the signal goes out, so that a listener calling begin() does not end this
    // same exchange a second time through endOpen().
    open_ = false;
    current_.endedAtDeadline = atDeadline;
    // A copy: a listener may begin the next exchange while the signal is delivered.
    const Exchange done = current_;
    qCDebug(lcExchange).noquote()
        << done.key() << done.reply.size() + done.unkeptBytes << "bytes"
        << (done.latencyMs ? QStringLiteral("in %1 ms").arg(*done.latencyMs, 0, 'f', 3)
                           : QStringLiteral("at the deadline"));
    emit finished(done);
}

}  // namespace exchange
