/*
 * Polls one sensor over one serial line and turns each judged exchange into output, a summary and
 * an exit code. PollCommand drives the run: start() opens the line and starts the poller, the
 * poller's signals feed judged(), and the paths out meet in finishWith(), which emits done(). The
 * subclasses supply the hooks: prepare() before the first exchange, judged() for each, summarize()
 * once at the end. With a database set, the base also keeps its own statistics and hands the
 * unit's result to the sink before done() is sent.
 */
#include "poll_commands.h"

#include <QJsonObject>
#include <cstdio>

#include "exit_codes.h"
#include "reasons.h"
#include "record/csv_record.h"
#include "record/exchange_json.h"
#include "statistics_fields.h"

namespace pmcli {

// poller_ is built from line_.runner, so line_ has to stay declared before it: members are
// initialised in the order of their declaration.
PollCommand::PollCommand(const CommonOptions& options, int count, qint64 durationMs, int intervalMs,
                         QObject* parent)
    : Command(parent),
      options_(options),
      poller_(line_.runner, options.address),
      count_(count),
      durationMs_(durationMs),
      intervalMs_(intervalMs) {
    // The base counts and stores the exchange before the subclass sees it. judged() is virtual,
    // which works here because the lambda runs when the poller signals, not during construction.
    connect(&poller_, &MeasurementPoller::judged, this, [this](const exchange::Exchange& exchange) {
        if (sink_) {
            unitStatistics_.add(exchange);
            if (database_->exchanges)
                sink_->addExchange(0, exchange);
        }
        judged(exchange);
    });
    connect(&poller_, &MeasurementPoller::finished, this, [this] { end(false); });
    // A hang-up ends the run as stopped: what was gathered so far is still summarized, but does
    // not count as complete.
    connect(&poller_, &MeasurementPoller::failed, this, [this](const QString& reason) {
        PrintMessage(QStringLiteral("the line hung up: %1").arg(reason));
        end(true);
    });
}

// The sink begins before the line is opened, so a port that does not open still leaves a run with
// a failed unit in the database. prepare() comes after the opening, so no csv header is printed
// for a line that never opened.
void PollCommand::start() {
    if (ended_)
        return;  // stopped before it started
    if (sink_)
        sink_->begin(NewRun(*database_, command_));
    QString error;
    if (!line_.open(options_, error)) {
        PrintMessage(error);
        finishWith(kExitCommunication);
        return;
    }
    // Only the unit's result uses the device path and adapter, so they are looked up only with a
    // database. The port is already open here, so a failed lookup is no error: devicePath_ stays
    // empty and unitResult() falls back to the port as given.
    if (sink_) {
        QString ignored;
        if (const std::optional<int> number =
                ResolvePort(options_.port, line_.port.directory(), ignored)) {
            if (const auto entry = line_.port.directory().deviceForPort(*number)) {
                devicePath_ = entry->path;
                // The by-id name tells an adapter from another; a bare path tells nothing more.
                if (entry->identity != entry->path)
                    adapter_ = entry->identity;
            }
        }
    }
    if (!prepare()) {
        finishWith(kExitUsage);
        return;
    }
    poller_.start(count_, durationMs_, intervalMs_);
}

// A stop before start() also comes through here: ended_ gets set, and a later start() returns at
// once. The sink has not begun in that case, so nothing is stored.
void PollCommand::stop(int signalNumber) {
    if (ended_)
        return;
    poller_.stop();
    end(true, signalNumber);
}

// summarize() has to run before finishWith(), since describeUnit() uses what it leaves behind. A
// signal's code replaces the summary's, and is then also the code the unit's verdict is taken
// from.
void PollCommand::end(bool stopped, int stopSignal) {
    if (ended_)
        return;
    const int code = summarize(stopped);
    line_.port.setPortOpen(false);
    finishWith(stopSignal != 0 ? ExitForSignal(stopSignal) : code);
}

// Call it before start(), which begins the sink. sink_ and database_ are set together, which is
// why the rest of the class tests sink_ alone and then dereferences database_.
void PollCommand::setDatabase(const DatabaseOptions& options, const QString& command) {
    database_ = options;
    command_ = command;
    sink_ = std::make_unique<results::ResultsSink>(options.url);
}

results::UnitResult PollCommand::unitResult(int code) const {
    results::UnitResult unit;
    unit.unit = 0;
    unit.port = devicePath_.isEmpty() ? options_.port : devicePath_;
    unit.address = options_.address;
    unit.label = database_->unitLabel;
    unit.adapter = adapter_;
    // Only two codes have a verdict of their own; each other one, kExitRecordFailed and a usage
    // error included, is stored as a communication failure.
    unit.verdict = code == kExitGood          ? QLatin1String(results::kUnitPassed)
                   : code == kExitOutOfLimits ? QLatin1String(results::kUnitLimitFailed)
                                              : QLatin1String(results::kUnitCommunicationFailed);
    const exchange::Statistics& s = unitStatistics_;
    unit.requests = s.requests();
    unit.good = s.good();
    unit.latencyP50Ms = s.latencyPercentileMs(50);
    unit.latencyP95Ms = s.latencyPercentileMs(95);
    unit.reason = QStringLiteral("%1 of %2 exchanges good").arg(s.good()).arg(s.requests());
    // Comes last, so that a subclass can replace the general reason set above, as CheckCommand
    // does.
    describeUnit(unit);
    return unit;
}

// Reached from end(), and directly from start() when the line or prepare() fails; summarize() has
// not run in those cases.
void PollCommand::finishWith(int code) {
    if (sink_ && sink_->begun()) {
        // The unit's verdict is the test's; the run keeps the code it ends with, as far as it
        // is known before the end is sent.
        const results::UnitResult unit = unitResult(code);
        code = ExitWithOutcome(code, sink_->outcome());
        // Storing can still fail while the sink finishes, so the code is combined with the outcome
        // a second time, for the process if no longer for the stored run.
        const results::SinkOutcome outcome = sink_->finish(code, {unit});
        PrintMessage(OutcomeText(*database_, outcome));
        code = ExitWithOutcome(code, outcome);
    }
    ended_ = true;
    // Queued, so that start() or the poller's signal handler has returned before a receiver of
    // done() acts, for example by deleting this command. If the command is destroyed first, Qt
    // drops the call.
    QMetaObject::invokeMethod(
        this, [this, code] { emit done(code); }, Qt::QueuedConnection);
}

bool ReadCommand::prepare() {
    if (options_.format == Format::Csv)
        PrintResult(record::CsvRecord::header());
    return true;
}

// A bad exchange is counted and printed like a good one; it shows in the exit code only at the
// end.
void ReadCommand::judged(const exchange::Exchange& exchange) {
    ++exchanges_;
    if (exchange.judgement.verdict != modbus::Verdict::Ok)
        ++bad_;
    switch (options_.format) {
        case Format::Text:
            PrintResult(ExchangeText(exchange));
            break;
        case Format::Csv:
            PrintResult(record::CsvRecord::row(exchange));
            break;
        case Format::Json:
            PrintResult(JsonLine(record::ExchangeToJson(exchange)));
            break;
    }
}

// With 10 exchanges, 2 of them bad, and a signal, the message is "10 exchanges, 8 good, stopped".
// A run without a single exchange fails as well, though bad_ is 0.
int ReadCommand::summarize(bool stopped) {
    if (stopped || bad_ > 0) {
        PrintMessage(QStringLiteral("%1 exchanges, %2 good%3")
                         .arg(exchanges_)
                         .arg(exchanges_ - bad_)
                         .arg(stopped ? QStringLiteral(", stopped") : QString()));
    }
    return stopped || bad_ > 0 || exchanges_ == 0 ? kExitCommunication : kExitGood;
}

CheckCommand::CheckCommand(const CommonOptions& options, QList<Limit> limits, int count,
                           int intervalMs, QObject* parent)
    : PollCommand(options, count, 0, intervalMs, parent), tally_(std::move(limits)) {}

void CheckCommand::judged(const exchange::Exchange& exchange) {
    tally_.add(exchange);
}

// The tally gets the count asked for as well as the stop, so it can set the exchanges made against
// those wanted.
int CheckCommand::summarize(bool stopped) {
    const CheckTally::Result r = tally_.result(stopped, count());
    const std::optional<CheckTally::Worst>& worst = tally_.worst();
    const QString& result = r.word;
    const QString& reason = r.reason;
    // Kept for describeUnit(), which finishWith() calls after this method has returned.
    reason_ = reason;
    switch (options_.format) {
        case Format::Text:
            PrintResult(result + " " + reason);
            break;
        case Format::Csv: {
            PrintResult(QStringLiteral("result,exchanges,good,worst,worst_value,reason"));
            QString why = reason;
            // The reason is free text and may hold commas, so its column is always quoted and
            // quotes inside it are doubled: say "x" becomes "say ""x""".
            why.replace('"', QStringLiteral("\"\""));
            // The last three values go in one arg() call, which replaces them together, so a % and
            // digit inside the reason stay as text.
            PrintResult(QStringLiteral("%1,%2,%3,%4,%5,\"%6\"")
                            .arg(result)
                            .arg(tally_.exchanges())
                            .arg(tally_.good())
                            .arg(worst ? QuantityName(worst->limit.quantity) : QString(),
                                 worst ? QString::number(worst->value) : QString(), why));
            break;
        }
        case Format::Json: {
            QJsonObject o;
            tally_.addJson(o, result, reason);
            PrintResult(JsonLine(o));
            break;
        }
    }
    // A value out of its limits outranks a failed exchange: a run with both ends with
    // kExitOutOfLimits.
    if (r.valueFailed)
        return kExitOutOfLimits;
    return r.commFailed ? kExitCommunication : kExitGood;
}

// reason_ is empty when the line did not open, as summarize() never ran; the counts' reason, "0 of
// 0 exchanges good", then stays.
void CheckCommand::describeUnit(results::UnitResult& unit) const {
    if (!reason_.isEmpty())
        unit.reason = reason_;
    if (const std::optional<CheckTally::Worst>& worst = tally_.worst()) {
        unit.worstQuantity = QuantityName(worst->limit.quantity);
        unit.worstValue = worst->value;
    }
}

SoakCommand::SoakCommand(const CommonOptions& options, qint64 durationMs, int intervalMs,
                         QString recordPath, QObject* parent)
    : PollCommand(options, 0, durationMs, intervalMs, parent), recordPath_(std::move(recordPath)) {
    // A record that fails midway does not end the soak: polling goes on, and a non-empty
    // recordError_ is the mark by which summarize() reports the loss.
    connect(&recorder_, &record::Recorder::failed, this, [this] {
        recordError_ = pmcli::RecordFailureText(recorder_.failure());
        PrintMessage(recordError_);
    });
    connect(&progress_, &QTimer::timeout, this, &SoakCommand::showProgress);
}

// The record is opened before the first exchange, so a bad path ends the run at once, as a usage
// error, and not after hours of polling.
bool SoakCommand::prepare() {
    if (!recordPath_.isEmpty() && !recorder_.start(recordPath_)) {
        PrintMessage(
            QStringLiteral("--record: %1").arg(pmcli::RecordFailureText(recorder_.failure())));
        return false;
    }
    if (ProgressShown())
        progress_.start(500);
    return true;
}

void SoakCommand::judged(const exchange::Exchange& exchange) {
    statistics_.add(exchange);
    if (recordPath_.isEmpty())
        return;
    // Counts rows offered, also after the record has failed; set against rowsWritten(), it shows
    // how much is missing.
    ++rowsOffered_;
    recorder_.add(exchange);
}

// The carriage return redraws the same line, and with no newline at its end the flush is what
// makes it appear. progressDrawn_ tells summarize() to close the line before other output.
void SoakCommand::showProgress() {
    std::fprintf(stderr, "\r%5lld s  %lld requests  %.1f %% good ",
                 static_cast<long long>(poller_.elapsedMs() / 1000),
                 static_cast<long long>(statistics_.requests()), 100.0 * statistics_.successRate());
    std::fflush(stderr);
    progressDrawn_ = true;
}

// The timer stops first, so no progress is drawn into the summary. The recorder stops before its
// row count and recordError_ are read, so that both are as late as possible.
int SoakCommand::summarize(bool stopped) {
    progress_.stop();
    if (progressDrawn_)
        std::fputs("\n", stderr);
    recorder_.stop();
    const bool recorded = !recordPath_.isEmpty();
    const bool recordFailed = !recordError_.isEmpty();
    const exchange::Statistics& s = statistics_;
    switch (options_.format) {
        case Format::Text: {
            for (const QString& line : StatisticsText(s))
                PrintResult(line);
            if (recorded) {
                PrintResult(RecordedText(recorder_.rowsWritten(), rowsOffered_, recordFailed));
            }
            break;
        }
        case Format::Csv: {
            QStringList header = StatisticsCsvHeader();
            QStringList row = StatisticsCsvRow(s);
            // Header and row must grow together, or the columns no longer match their names.
            if (recorded) {
                header << "recorded"
                       << "record_failed";
                row << QString::number(recorder_.rowsWritten())
                    << (recordFailed ? QStringLiteral("true") : QStringLiteral("false"));
            }
            PrintResult(header.join(','));
            PrintResult(row.join(','));
            break;
        }
        case Format::Json: {
            QJsonObject summary = StatisticsJson(s);
            summary["stopped"] = stopped;
            if (recorded) {
                summary["record"] =
                    QJsonObject{{"path", recordPath_},
                                {"rows", recorder_.rowsWritten()},
                                {"failed", recordFailed},
                                {"error", recordFailed ? QJsonValue(recordError_) : QJsonValue()}};
            }
            PrintResult(JsonLine(summary));
            break;
        }
    }
    // A record that lost rows makes the run's results untrustworthy, whatever the exchanges.
    if (recordFailed)
        return kExitRecordFailed;
    // A soak that made no exchange did not pass.
    return !stopped && s.requests() > 0 && s.good() == s.requests() ? kExitGood
                                                                    : kExitCommunication;
}

}  // namespace pmcli
