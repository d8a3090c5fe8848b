/*
 * Words an exchange through the member function words_ points to and tells whether the text
 * differs from the last. An exchange with the same inputs as the one before returns early,
 * unworded.
 */
#include "exchange/last_words.h"

namespace exchange {

bool LastWords::sameAsLast(const Exchange& exchange) const {
    return verdict_ == exchange.judgement.verdict && awaited_ == exchange.awaited &&
           unkeptBytes_ == exchange.unkeptBytes && request_ == exchange.request &&
           reply_ == exchange.reply;
}

bool LastWords::take(const Exchange& exchange) {
    if (exchange.kind == EntryKind::Exchange && sameAsLast(exchange))
        return false;
    QString text = (exchange.*words_)();
    if (exchange.kind == EntryKind::Exchange) {
        verdict_ = exchange.judgement.verdict;
        awaited_ = exchange.awaited;
        // Assigned, not copied: the vectors keep their room from one exchange to the next.
        request_.assign(exchange.request.begin(), exchange.request.end());
        reply_.assign(exchange.reply.begin(), exchange.reply.end());
        unkeptBytes_ = exchange.unkeptBytes;
    } else {
        // With no verdict stored, sameAsLast() fails for the next exchange, which is then worded
        // and compared with the event's text.
        verdict_.reset();
    }
    const bool changed = text != text_;
    text_ = std::move(text);
    return changed;
}

}  // namespace exchange
