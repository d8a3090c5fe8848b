#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "exchange/exchange.h"

namespace exchange {

// The words of the last of a run of exchanges, as the window shows them or as the record
// keeps them. Polling a steady sensor repeats the same request and the same reply: their words
// are made once, and made again only when what they are made of changes (the verdict, the
// request, the reply, the bytes past those kept).
class LastWords {
  public:
    using Words = QString (Exchange::*)() const;
    // Exchange::shownDetail, or Exchange::detail.
    explicit LastWords(Words words) : words_(words) {}

    // Takes the words of this exchange, kept from the last one when it is made of the same.
    // True when the words differ from the last ones.
    bool take(const Exchange& exchange);
    const QString& text() const { return text_; }

  private:
    bool sameAsLast(const Exchange& exchange) const;

    Words words_;
    std::optional<modbus::Verdict> verdict_;  // empty: no exchange's words are kept
    modbus::ReplyKind awaited_ = modbus::ReplyKind::None;
    std::vector<std::uint8_t> request_;
    std::vector<std::uint8_t> reply_;
    std::size_t unkeptBytes_ = 0;
    QString text_;
};

}  // namespace exchange
