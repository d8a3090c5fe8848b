/*
 * Keeps a running judgement of a series of exchanges and turns it into a verdict, a one-line
 * reason and json fields. add() counts an exchange, remembers the first bad one and the first
 * out-of-range one, and tracks the limited value with the smallest margin. result() and addJson()
 * only read that state, so they can be called at any point between calls of add().
 */
#include "check_tally.h"

#include "reasons.h"

namespace pmcli {

QString ValueWithUnit(modbus::Quantity quantity, double value) {
    return QStringLiteral("%1 %2 %3")
        .arg(QuantityName(quantity), QString::number(value, 'f', 1), QuantityUnit(quantity));
}

QString Bounds(const Limit& limit) {
    return QStringLiteral("%1:%2").arg(limit.min).arg(limit.max);
}

void CheckTally::add(const exchange::Exchange& exchange) {
    ++exchanges_;
    const modbus::Verdict verdict = exchange.judgement.verdict;
    // An out-of-range exchange is neither good nor bad: it fails the check by its value, not as a
    // communication fault, and still takes part in the limit comparison below.
    const bool valuesCount =
        verdict == modbus::Verdict::Ok || verdict == modbus::Verdict::OutOfRange;
    if (verdict == modbus::Verdict::Ok)
        ++good_;
    else if (verdict == modbus::Verdict::OutOfRange)
        ++outOfRange_;
    // Numbers start at 1, as exchanges_ was raised above, so 0 can stand for no bad exchange yet.
    if (!valuesCount && firstBad_ == 0) {
        firstBad_ = exchanges_;
        firstBadText_ = QStringLiteral("%1 %2").arg(exchange.key(), ExchangeDetail(exchange));
    }
    if (verdict == modbus::Verdict::OutOfRange && outOfRangeText_.isEmpty()) {
        outOfRangeText_ = QStringLiteral("exchange %1: %2 %3")
                              .arg(exchanges_)
                              .arg(exchange.key(), ExchangeDetail(exchange));
    }
    if (!valuesCount)
        return;
    for (const Limit& limit : limits_) {
        const std::optional<double> value = exchange.value(limit.quantity);
        if (!value)
            continue;
        const double margin = Margin(limit, *value);
        // Strictly smaller, so the earliest of equal margins stays: with 5, -2 and -2 in exchanges
        // 1 to 3, exchange 2 is kept.
        if (!worst_ || margin < worst_->margin)
            worst_ = Worst{limit, *value, margin, exchanges_};
    }
}

// Both failure flags can be set at once, but the reason names one cause, values before
// communication: with no reply in exchange 3 and a limit broken in exchange 7, the text is about
// exchange 7.
CheckTally::Result CheckTally::result(bool stopped, int count) const {
    Result r;
    const bool limitFailed = worst_ && worst_->margin < 0;
    // A value the sensor cannot have fails the check even without a limit for it.
    r.valueFailed = limitFailed || outOfRange_ > 0;
    // A check cut short did not pass, whatever its exchanges so far gave.
    r.commFailed = firstBad_ > 0 || exchanges_ == 0 || stopped;
    r.passed = !r.valueFailed && !r.commFailed;
    QString& reason = r.reason;
    if (limitFailed) {
        reason =
            QStringLiteral("%1 outside %2 in exchange %3 of %4")
                .arg(ValueWithUnit(worst_->limit.quantity, worst_->value), Bounds(worst_->limit))
                .arg(worst_->exchange)
                .arg(exchanges_);
    } else if (outOfRange_ > 0) {
        reason = outOfRangeText_;
    } else if (exchanges_ == 0) {
        reason = QStringLiteral("no exchange");
    } else if (firstBad_ > 0) {
        reason = QStringLiteral("exchange %1 of %2: %3")
                     .arg(firstBad_)
                     .arg(exchanges_)
                     .arg(firstBadText_);
    } else {
        reason = stopped ? QStringLiteral("stopped after %1 of %2 exchanges, all good")
                               .arg(exchanges_)
                               .arg(count)
                         : QStringLiteral("%1 of %1 exchanges good").arg(exchanges_);
        // Only good exchanges lead here, so this worst value lies within its limits.
        if (worst_) {
            reason += QStringLiteral(", worst %1 (limit %2)")
                          .arg(ValueWithUnit(worst_->limit.quantity, worst_->value),
                               Bounds(worst_->limit));
        }
    }
    // True for the first four cases above; the last one already says stopped in its own words.
    if (stopped && (r.valueFailed || firstBad_ > 0 || exchanges_ == 0))
        reason += QStringLiteral(" (stopped)");
    r.word = r.passed ? QStringLiteral("PASS") : QStringLiteral("FAIL");
    return r;
}

void CheckTally::addJson(QJsonObject& line, const QString& word, const QString& reason) const {
    line["result"] = word;
    line["exchanges"] = exchanges_;
    line["good"] = good_;
    line["reason"] = reason;
    if (worst_) {
        line["worst"] = QJsonObject{{"name", QuantityName(worst_->limit.quantity)},
                                    {"value", worst_->value},
                                    {"min", worst_->limit.min},
                                    {"max", worst_->limit.max},
                                    {"exchange", worst_->exchange}};
    }
}

}  // namespace pmcli
