/*
 * Gives the run's texts for failures and exchanges: port and record failures are worded by the
 * shared words functions, always translated, while an exchange brings its own detail.
 */
#include "reasons.h"

#include "words/port_words.h"
#include "words/record_words.h"

namespace pmcli {

QString PortFailureText(const serial::PortFailure& failure) {
    return words::PortFailureText(failure, words::Wording::Translated);
}

QString ExchangeDetail(const exchange::Exchange& exchange) {
    // Both tests are needed: an entry that is not an exchange keeps its detail, whatever its
    // verdict.
    if (exchange.kind == exchange::EntryKind::Exchange &&
        exchange.judgement.verdict == modbus::Verdict::Ok)
        return {};
    return exchange.shownDetail();
}

QString RecordFailureText(const record::RecordFailure& failure) {
    return words::RecordFailureText(failure, words::Wording::Translated);
}

}  // namespace pmcli
