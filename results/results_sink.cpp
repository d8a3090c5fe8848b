/*
 * Takes one run's exchanges and results and writes them to the database, to the spool once the
 * database fails, or nowhere once the spool fails too. Within a run outcome_.place moves from Sent
 * to Kept to Lost, and store() picks the target from it. The expected order is begin(), then
 * addExchange() as often as needed, then finish(). In between a timer calls flush(), so the
 * object's thread needs a running event loop.
 */
#include "results/results_sink.h"

#include <QUuid>

namespace results {

ResultsSink::ResultsSink(DatabaseUrl url, QString spoolPath, QObject* parent)
    : QObject(parent), url_(std::move(url)), spool_(std::move(spoolPath)) {
    outcome_.spoolPath = spool_.path();
    batch_.setSingleShot(true);
    batch_.setInterval(kBatchMs);
    connect(&batch_, &QTimer::timeout, this, &ResultsSink::flush);
}

// Writes rows still waiting for the timer. Without finish() the run is left with no end time.
ResultsSink::~ResultsSink() {
    flush();
}

QString ResultsSink::newRunId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void ResultsSink::begin(const RunInfo& run) {
    run_ = run;
    begun_ = true;
    if (!target_.open(url_)) {
        keepInSpool(target_.fault(), target_.errorString());
        return;
    }
    if (spool_.exists() && spool_.open()) {
        const SyncResult sent = spool_.sendTo(url_, target_);
        outcome_.earlierRunsSent = sent.sent;
        spool_.store().close();
        // Failing to send earlier runs does not by itself cost this run its database: only a lost
        // connection moves it to the spool. Otherwise the unsent runs simply stay there for a
        // later attempt.
        if (!sent.ok && !target_.isOpen()) {
            keepInSpool(target_.fault(), sent.error);
            return;
        }
    }
    if (!target_.writeRun(run_))
        keepInSpool(target_.fault(), target_.errorString());
}

ResultsStore* ResultsSink::store() {
    if (outcome_.place == SinkOutcome::Place::Lost)
        return nullptr;
    return outcome_.place == SinkOutcome::Place::Sent ? &target_ : &spool_.store();
}

// The run's row must be in the spool before file(), since ResultsSpool::sendTo() joins the two
// tables, and before exchanges that refer to it. Rows the database already took stay there. Both
// halves share the run id and numbering: if seq 0 to 41 were stored and the batch from 42 failed,
// the spool begins at 42.
void ResultsSink::keepInSpool(StoreFault fault, const QString& reason) {
    target_.close();
    outcome_.fault = fault;
    outcome_.reason = reason;
    outcome_.place = SinkOutcome::Place::Kept;
    if (!spool_.open() || !spool_.store().writeRun(run_) || !spool_.file(run_.runId, url_)) {
        markLost();
        return;
    }
    emit placeChanged();
}

void ResultsSink::addExchange(int unit, const exchange::Exchange& exchange) {
    if (!begun_ || finished_ || exchange.kind != exchange::EntryKind::Exchange)
        return;
    // Grows the counters so that unit can serve as an index; it must not be negative. Each unit
    // numbers its own exchanges from 0.
    if (unit >= static_cast<int>(nextSeq_.size()))
        nextSeq_.resize(unit + 1, 0);
    pending_.push_back(ExchangeRow::from(unit, nextSeq_[unit]++, exchange));
    // Started by the first waiting row and not restarted by later ones, so a steady stream cannot
    // put off the write.
    if (!batch_.isActive())
        batch_.start();
}

void ResultsSink::flush() {
    batch_.stop();
    if (pending_.empty())
        return;
    std::vector<ExchangeRow> rows;
    // Emptied before any write, because placeChanged() may run a slot that adds exchanges
    // meanwhile; those go to the next batch.
    rows.swap(pending_);
    ResultsStore* to = store();
    bool written = to && to->writeExchanges(run_.runId, rows);
    if (!written && outcome_.place == SinkOutcome::Place::Sent) {
        // The batch that failed goes to the spool with the rest of the run.
        keepInSpool(target_.fault(), target_.errorString());
        to = store();
        written = to && to->writeExchanges(run_.runId, rows);
    }
    if (written)
        return;
    markLost();
    outcome_.exchangesLost += static_cast<std::int64_t>(rows.size());
}

void ResultsSink::markLost() {
    if (outcome_.place == SinkOutcome::Place::Lost)
        return;
    outcome_.place = SinkOutcome::Place::Lost;
    outcome_.reason = QStringLiteral("%1; the spool %2 could not keep them: %3")
                          .arg(outcome_.reason, spool_.path(), spool_.store().errorString());
    emit placeChanged();
}

SinkOutcome ResultsSink::finish(int exitCode, const std::vector<UnitResult>& units,
                                const std::vector<EvaluationRow>& evaluations) {
    if (!begun_ || finished_)
        return outcome_;
    // Exchanges go first: in the spool a run with an end time counts as finished, and another
    // program may send it on.
    flush();
    finished_ = true;
    run_.endedAt = QDateTime::currentDateTimeUtc();
    run_.exitCode = exitCode;
    ResultsStore* to = store();
    bool written = to && to->writeEnd(run_, units, evaluations);
    if (!written && outcome_.place == SinkOutcome::Place::Sent) {
        keepInSpool(target_.fault(), target_.errorString());
        to = store();
        written = to && to->writeEnd(run_, units, evaluations);
    }
    if (!written)
        markLost();
    target_.close();
    spool_.store().close();
    return outcome_;
}

}  // namespace results
