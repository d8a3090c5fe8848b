#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "exchange/exchange.h"

namespace serial {
class SerialPort;
}

namespace exchange {

// Follows each exchange from the request written to its verdict. The deadline of a request
// is the next request or the timeout after it was written, whichever comes first; the
// latency runs from the request written to the reply complete. Every exchange ends in
// exactly one finished() signal: the record, the statistics and the monitor all listen there.
class ExchangeTracker : public QObject {
    Q_OBJECT

  public:
    explicit ExchangeTracker(serial::SerialPort& port, QObject* parent = nullptr);

    // The deadline after a request; 1000 ms unless set.
    void setTimeoutMs(int ms);
    int timeoutMs() const;

    // Ends the open exchange, if any, with the bytes it has and those still buffered in the
    // port (the next request is its deadline). Senders call it before they empty the buffer.
    // A reply completed only by bytes taken here or at the timeout has no latency: when its
    // last byte arrived is not known.
    void endOpen();
    // A request was written (or refused by a closed port: it is judged all the same). An
    // exchange still open ends first, as endOpen() ends it. The latency clock starts here.
    void begin(std::span<const std::uint8_t> request, modbus::ReplyKind awaited);
    // Bytes the receive handler took from the port. Returns the judgement of everything
    // received for the open exchange; once it is complete the exchange finishes at once.
    // Without an open exchange the bytes are judged against no request.
    modbus::Judgement received(std::span<const std::uint8_t> bytes);
    // A hang-up or a reconnection, recorded between the exchanges: the open exchange ends
    // first, then the event comes as a finished() entry of its own kind.
    void lineEvent(EntryKind kind, const QString& text);
    // The same, with the text in the record's words and as the window shows it.
    void lineEvent(EntryKind kind, const QString& text, const QString& shownText);

    bool exchangeOpen() const;
    // How many requests have begun since the tracker was made: the number of the open
    // exchange's request, or of the last one.
    std::uint64_t requestNumber() const { return requests_; }
    // How long ago the open exchange's request was written; nothing when none is open.
    std::optional<std::chrono::nanoseconds> sinceRequest() const;
    // The exchange in progress (or the last one when none is open).
    const Exchange& current() const;

  signals:
    void finished(const exchange::Exchange& exchange);

  private:
    // Arms the deadline timer for the exchange just begun, unless it is armed already to
    // fire no later.
    void armDeadline();
    void deadlinePassed();
    // Judges the bytes still buffered in the port with those received, and finishes.
    void takeBufferedAndFinish();
    // Adds bytes to the reply, as many as it keeps, and judges it again.
    void addToReply(std::span<const std::uint8_t> bytes);
    void finish(bool atDeadline);
    Exchange entryNow(EntryKind kind) const;

    serial::SerialPort& port_;
    // Left running past an exchange's end: the next exchange's deadline comes later, and the
    // timer, fired early for it, waits on for the rest. Started and stopped at every request,
    // a timer costs the loop more than the exchange's own work.
    QTimer deadline_;
    int openTimeoutMs_ = 0;  // the open exchange's timeout, from sinceRequest_
    QElapsedTimer sinceRequest_;
    Exchange current_;
    bool open_ = false;
    std::uint64_t requests_ = 0;
    int timeoutMs_ = 1000;
};

}  // namespace exchange
