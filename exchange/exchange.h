#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "modbus/exchange_judge.h"
#include "modbus/reply_kind.h"

namespace exchange {

// A row of the record: one exchange from request to verdict, or an event of the line.
enum class EntryKind { Exchange, HangUp, Reconnected };

// The reply bytes an exchange keeps: room for the longest frame (260 bytes) and what follows
// it, so that a flood costs no more per exchange than a burst of this size.
constexpr std::size_t kKeptReplyBytes = 1024;

// The window's words for an exchange, made once however many views show it. A copy of the
// exchange makes its own; what the words were made from is kept beside them, so that an
// exchange changed afterwards is worded again.
class ShownWords {
  public:
    ShownWords() = default;
    ShownWords(const ShownWords&) {}
    ShownWords& operator=(const ShownWords&) {
        made_.reset();
        return *this;
    }
    template <typename Make>
    QString get(std::size_t inputs, Make make) const {
        if (!made_ || made_->inputs != inputs)
            made_ = Made{inputs, make()};
        return made_->text;
    }

  private:
    struct Made {
        std::size_t inputs;
        QString text;
    };
    mutable std::optional<Made> made_;
};

struct Exchange {
    EntryKind kind = EntryKind::Exchange;
    // When the request was written (or the line event happened), in UTC.
    QDateTime time;
    QString port;  // the device path
    int baud = 0;
    modbus::ReplyKind awaited = modbus::ReplyKind::None;
    std::vector<std::uint8_t> request;
    // The bytes received for this request by its deadline, the first kKeptReplyBytes of them.
    std::vector<std::uint8_t> reply;
    // Bytes received for it beyond those (the detail says how many).
    std::size_t unkeptBytes = 0;
    modbus::Judgement judgement;
    // From the request written to the reply complete; empty when no reply completed.
    std::optional<double> latencyMs;
    // True when the deadline (the next request or the timeout) ended the exchange rather
    // than a complete reply.
    bool endedAtDeadline = false;
    // The text of a line event, in the record's words, and as the window shows it (empty:
    // the same).
    QString eventText;
    QString shownEventText;
    // The sensor's label in a rig; empty elsewhere.
    QString label;
    ShownWords shownWords;

    // The verdict key, or "hang-up" / "reconnected" for a line event.
    QString key() const;
    // The verdict's text, or the line event's, in the record's words (the window's own,
    // whatever language it shows).
    QString detail() const;
    // The same in the language chosen for this run.
    QString shownDetail() const;
    int address() const;   // the request's device address, -1 without a request
    int function() const;  // the request's function code, -1 without a request
    // A quantity's value in its unit (tenths / 10), when the exchange decoded it.
    std::optional<double> value(modbus::Quantity quantity) const;
};

}  // namespace exchange
