/*
 * Derives what a record's row shows from the fields it stores: its key, its texts, the request's
 * first two bytes and the decoded values. A line event brings its own text, while an exchange is
 * worded from its judgement and bytes. Only the shown wording is cached; the rest is worked out at
 * each call.
 */
#include "exchange/exchange.h"

#include <QByteArrayView>
#include <QHashFunctions>

#include "words/verdict_words.h"

namespace exchange {

QString Exchange::key() const {
    switch (kind) {
        case EntryKind::Exchange:
            return QString::fromLatin1(modbus::VerdictKey(judgement.verdict));
        case EntryKind::HangUp:
            return QStringLiteral("hang-up");
        case EntryKind::Reconnected:
            return QStringLiteral("reconnected");
    }
    // Reached only with a value outside the enum; a new kind needs a case of its own above.
    return {};
}

QString Exchange::detail() const {
    if (kind != EntryKind::Exchange)
        return eventText;
    return words::VerdictText(judgement, request, reply, unkeptBytes, words::Wording::Source);
}

QString Exchange::shownDetail() const {
    if (kind != EntryKind::Exchange)
        return shownEventText.isEmpty() ? eventText : shownEventText;
    // What the words are made of, in one number: a change to any of it words them again.
    const std::size_t inputs = qHashMulti(0, static_cast<int>(judgement.verdict),
                                          QByteArrayView(request.data(), request.size()),
                                          QByteArrayView(reply.data(), reply.size()), unkeptBytes);
    return shownWords.get(inputs, [this] {
        return words::VerdictText(judgement, request, reply, unkeptBytes,
                                  words::Wording::Translated);
    });
}

int Exchange::address() const {
    return request.empty() ? -1 : request[0];
}

int Exchange::function() const {
    return request.size() < 2 ? -1 : request[1];
}

// Empty for a line event, for a verdict that shows no values, and for a quantity without one; 123
// tenths come out as 12.3.
std::optional<double> Exchange::value(modbus::Quantity quantity) const {
    if (kind != EntryKind::Exchange || !judgement.showsValues())
        return std::nullopt;
    const auto tenths = judgement.value(quantity);
    if (!tenths)
        return std::nullopt;
    return *tenths / 10.0;
}

}  // namespace exchange
