/*
 * Polls the sensors of a rig, spread over one or more ports, and reports on each sensor and on the
 * whole. RigPollCommand owns the scheduler: its signals bring exchanges to judged() and port
 * trouble to messages, and its finish, or a stop, leads through end() and summarize() to
 * finishWith(), which emits done(). Read prints exchanges as they come, check tallies them against
 * limits, soak gathers statistics and may record them. Per-sensor data sits in vectors indexed by
 * SensorKey::index, so these must be sized to the scheduler's sensors before the first exchange.
 */
#include "rig_commands.h"

#include <QJsonObject>
#include <algorithm>
#include <cstdio>

#include "exchange_output.h"
#include "exit_codes.h"
#include "reasons.h"
#include "record/csv_record.h"
#include "record/exchange_json.h"
#include "statistics_fields.h"

namespace pmcli {
namespace {

// Quotes only where csv needs it: oven 3 stays as it is, while oven "A", left becomes "oven ""A"",
// left".
QString CsvField(const QString& text) {
    if (!text.contains(',') && !text.contains('"') && !text.contains('\n'))
        return text;
    QString quoted = text;
    quoted.replace('"', QStringLiteral("\"\""));
    return '"' + quoted + '"';
}

// A sensor without a label gets a json null, not an empty string, so the key is present in each
// object.
QJsonValue LabelJson(const exchange::SensorKey& sensor) {
    return sensor.label.isEmpty() ? QJsonValue() : QJsonValue(sensor.label);
}

// port, address and label: the first columns of a sensor's csv row.
QStringList SensorCsv(const exchange::SensorKey& sensor) {
    return {CsvField(sensor.port), QString::number(sensor.address), CsvField(sensor.label)};
}

QJsonObject SensorJson(const exchange::SensorKey& sensor) {
    return {{"port", sensor.port}, {"address", sensor.address}, {"label", LabelJson(sensor)}};
}

}  // namespace

Limit LimitFrom(const exchange::QuantityLimit& limit) {
    return Limit{limit.quantity, limit.min, limit.max};
}

// sensors is moved from, so the scheduler is built from the member sensors_, which must therefore
// be declared, and so initialised, before scheduler_.
RigPollCommand::RigPollCommand(SensorsToPoll sensors, int rounds, qint64 durationMs,
                               QObject* parent)
    : Command(parent),
      sensors_(std::move(sensors)),
      scheduler_(sensors_.rig),
      rounds_(rounds),
      durationMs_(durationMs) {
    scheduler_.setReconnect(sensors_.reconnect);
    // The index must lie within unitStatistics_, which setDatabase() sizes; at() throws otherwise.
    // As in PollCommand, storing comes before the subclass's judged().
    connect(&scheduler_, &exchange::RigScheduler::exchanged, this,
            [this](const exchange::SensorKey& sensor, const exchange::Exchange& exchange) {
                if (sink_) {
                    unitStatistics_.at(static_cast<std::size_t>(sensor.index)).add(exchange);
                    if (database_->exchanges)
                        sink_->addExchange(sensor.index, exchange);
                }
                judged(sensor, exchange);
            });
    // Line events are not exchanges: they enter neither the statistics nor the database here, and
    // go to lineEvent() alone.
    connect(&scheduler_, &exchange::RigScheduler::lineEvent, this,
            [this](int, const exchange::Exchange& entry) { lineEvent(entry); });
    connect(&scheduler_, &exchange::RigScheduler::portFailed, this,
            [this](int p, const QString& reason) {
                // The port's own failure gives the translated text; the signal's reason serves
                // when the port holds none.
                const serial::PortFailure& failure = scheduler_.port(p).port().failure();
                PrintMessage(QStringLiteral("cannot open %1: %2")
                                 .arg(sensors_.rig.ports.at(p).port,
                                      failure.kind != serial::FailureKind::None
                                          ? PortFailureText(failure)
                                          : reason));
            });
    // A lost port only prints a message; the run goes on with the other ports.
    connect(&scheduler_, &exchange::RigScheduler::portGone, this,
            [this](int p, const QString& reason) {
                PrintMessage(
                    QStringLiteral("%1: the line hung up: %2; its sensors are gone%3")
                        .arg(sensors_.rig.ports.at(p).port, reason,
                             sensors_.reconnect ? QStringLiteral(" until it is back") : QString()));
            });
    connect(&scheduler_, &exchange::RigScheduler::portBack, this, [this](int p) {
        PrintMessage(QStringLiteral("%1: reconnected").arg(sensors_.rig.ports.at(p).port));
    });
    // Also arrives as not stopped when ports were lost on the way, so each summarize() has to find
    // missing exchanges from its own counts.
    connect(&scheduler_, &exchange::RigScheduler::finished, this, [this] { end(false); });
}

// The longest name among all sensors, not just those seen so far, so that columns line up from the
// first row. Callers pass it negated to arg(), which pads on the right.
int RigPollCommand::nameWidth() const {
    int width = 0;
    for (const exchange::SensorKey& key : scheduler_.sensors())
        width = std::max(width, static_cast<int>(key.name().size()));
    return width;
}

void RigPollCommand::start() {
    if (ended_)
        return;  // stopped before it started
    if (sink_)
        sink_->begin(NewRun(*database_, command_));
    // prepare() runs before any port is opened, so a record that cannot be written leaves the
    // ports untouched.
    if (!prepare()) {
        finishWith(kExitUsage);
        return;
    }
    // No result is checked: a port that does not open is reported by portFailed, and the scheduler
    // is started all the same.
    scheduler_.open();
    scheduler_.start(rounds_, durationMs_);
}

void RigPollCommand::stop(int signalNumber) {
    if (ended_)
        return;
    scheduler_.stop();
    end(true, signalNumber);
}

// Runs once, for whichever comes first, the scheduler's finish or a signal. summarize() precedes
// finishWith() because unitResults() calls describeUnit(), which in the check reads the results
// stored there.
void RigPollCommand::end(bool stopped, int stopSignal) {
    if (ended_)
        return;
    const int code = summarize(stopped);
    scheduler_.stop();
    finishWith(stopSignal != 0 ? ExitForSignal(stopSignal) : code);
}

void RigPollCommand::setDatabase(const DatabaseOptions& options, const QString& command) {
    database_ = options;
    command_ = command;
    sink_ = std::make_unique<results::ResultsSink>(options.url);
    // One entry for each sensor. This has to happen before start(), as the handler of exchanged
    // indexes the vector as soon as sink_ is set.
    unitStatistics_.assign(static_cast<std::size_t>(scheduler_.sensors().size()), {});
}

// Each verdict comes from the sensor's own counts, not from the run's exit code, so one bad sensor
// does not fail the others. 50 good of 50 passes; 49 of 50, or no request at all, is a
// communication failure. describeUnit() runs last and may replace verdict and reason.
std::vector<results::UnitResult> RigPollCommand::unitResults() const {
    std::vector<results::UnitResult> units;
    const QList<exchange::SensorKey>& keys = scheduler_.sensors();
    for (const exchange::SensorKey& key : keys) {
        const exchange::Statistics& s = unitStatistics_.at(static_cast<std::size_t>(key.index));
        results::UnitResult unit;
        unit.unit = key.index;
        unit.port = key.port;
        unit.address = key.address;
        // --unit names the one sensor of a run; a rig's sensors have the rig file's labels.
        unit.label = key.label.isEmpty() && keys.size() == 1 ? database_->unitLabel : key.label;
        unit.requests = s.requests();
        unit.good = s.good();
        unit.latencyP50Ms = s.latencyPercentileMs(50);
        unit.latencyP95Ms = s.latencyPercentileMs(95);
        unit.verdict = QLatin1String(s.requests() > 0 && s.good() == s.requests()
                                         ? results::kUnitPassed
                                         : results::kUnitCommunicationFailed);
        unit.reason = QStringLiteral("%1 of %2 exchanges good").arg(s.good()).arg(s.requests());
        describeUnit(key, unit);
        units.push_back(unit);
    }
    return units;
}

void RigPollCommand::finishWith(int code) {
    if (sink_ && sink_->begun()) {
        // Taken before the sink's outcome changes the code: trouble with the database says nothing
        // about the sensors.
        const std::vector<results::UnitResult> units = unitResults();
        code = ExitWithOutcome(code, sink_->outcome());
        const results::SinkOutcome outcome = sink_->finish(code, units);
        PrintMessage(OutcomeText(*database_, outcome));
        code = ExitWithOutcome(code, outcome);
    }
    ended_ = true;
    // Queued, so that done() is emitted after start() or the scheduler's signal handler has
    // returned.
    QMetaObject::invokeMethod(
        this, [this, code] { emit done(code); }, Qt::QueuedConnection);
}

bool RigReadCommand::prepare() {
    if (sensors_.common.format == Format::Csv)
        PrintResult(record::CsvRecord::labelledHeader());
    return true;
}

void RigReadCommand::judged(const exchange::SensorKey& sensor, const exchange::Exchange& exchange) {
    ++exchanges_;
    if (exchange.judgement.verdict != modbus::Verdict::Ok)
        ++bad_;
    switch (sensors_.common.format) {
        case Format::Text:
            PrintResult(QStringLiteral("%1  %2")
                            .arg(sensor.name(), -nameWidth())
                            .arg(ExchangeText(exchange)));
            break;
        case Format::Csv:
            PrintResult(record::CsvRecord::labelledRow(exchange));
            break;
        case Format::Json: {
            QJsonObject o = record::ExchangeToJson(exchange);
            // Set on the object here, so the label is the sensor's, or null where it has none.
            o["label"] = LabelJson(sensor);
            PrintResult(JsonLine(o));
            break;
        }
    }
}

// Three rounds over four sensors want 12 exchanges. If a port goes away and 9 are made, all good,
// bad_ is 0 but the run still fails, with "9 exchanges of 12, 9 good".
int RigReadCommand::summarize(bool stopped) {
    const int wanted = rounds() * static_cast<int>(scheduler_.sensors().size());
    if (stopped || bad_ > 0 || exchanges_ < wanted) {
        PrintMessage(QStringLiteral("%1 exchanges of %2, %3 good%4")
                         .arg(exchanges_)
                         .arg(wanted)
                         .arg(exchanges_ - bad_)
                         .arg(stopped ? QStringLiteral(", stopped") : QString()));
    }
    // The test for 0 covers a run that wanted nothing, where the comparison with wanted would
    // pass.
    return stopped || bad_ > 0 || exchanges_ < wanted || exchanges_ == 0 ? kExitCommunication
                                                                         : kExitGood;
}

RigCheckCommand::RigCheckCommand(SensorsToPoll sensors, const QList<Limit>& limits, int count,
                                 QObject* parent)
    : RigPollCommand(std::move(sensors), count, 0, parent) {
    // A --limit stands for the rig file's limit of its quantity; a sensor's own comes first.
    exchange::Rig rig = sensors_.rig;
    // Works on a copy, so sensors_.rig stays as loaded. Removing before appending leaves one
    // rig-wide limit for each quantity given: 15 to 25 replaces the file's 10 to 30, and of two
    // limits for the same quantity the later one holds.
    for (const Limit& limit : limits) {
        rig.limits.removeIf(
            [&](const exchange::QuantityLimit& l) { return l.quantity == limit.quantity; });
        rig.limits << exchange::QuantityLimit{limit.quantity, limit.min, limit.max};
    }
    for (const exchange::SensorKey& key : scheduler_.sensors()) {
        // limitsFor() takes a position within the port, while key.index counts across the rig, so
        // the earlier sensors on the same port are counted. With two sensors on port 0 and three
        // on port 1, index 3 has one earlier neighbour on port 1, hence position 1. This relies on
        // sensors() being in index order.
        const int onPort = static_cast<int>(std::count_if(
            scheduler_.sensors().begin(), scheduler_.sensors().begin() + key.index,
            [&](const exchange::SensorKey& k) { return k.portIndex == key.portIndex; }));
        QList<Limit> own;
        for (const exchange::QuantityLimit& l : rig.limitsFor(key.portIndex, onPort))
            own << LimitFrom(l);
        // Appended in the order of sensors(), so that key.index finds the sensor's own tally
        // later.
        tallies_.emplace_back(own);
    }
}

void RigCheckCommand::judged(const exchange::SensorKey& sensor,
                             const exchange::Exchange& exchange) {
    tallies_.at(static_cast<std::size_t>(sensor.index)).add(exchange);
}

// Prints a line for each sensor and keeps its result for describeUnit(), then sums up the rig.
int RigCheckCommand::summarize(bool stopped) {
    const QList<exchange::SensorKey>& keys = scheduler_.sensors();
    int passed = 0;
    int valueFailed = 0;
    int commFailed = 0;
    if (sensors_.common.format == Format::Csv)
        PrintResult(
            QStringLiteral("port,address,label,result,exchanges,good,worst,worst_value,reason"));
    for (const exchange::SensorKey& key : keys) {
        const CheckTally& tally = tallies_.at(static_cast<std::size_t>(key.index));
        // A sensor whose port went away before its readings were made did not pass.
        const CheckTally::Result r =
            tally.result(stopped || tally.exchanges() < rounds(), rounds());
        // Changes the size on the first pass only. Until then results_ is empty, which
        // describeUnit() takes to mean that there is no summary yet.
        results_.resize(static_cast<std::size_t>(keys.size()));
        results_.at(static_cast<std::size_t>(key.index)) = r;
        passed += r.passed ? 1 : 0;
        valueFailed += r.valueFailed ? 1 : 0;
        // A sensor that failed both ways counts once, as a value failure, so the two numbers in
        // the summary do not overlap.
        commFailed += !r.valueFailed && r.commFailed ? 1 : 0;
        const auto& worst = tally.worst();
        switch (sensors_.common.format) {
            case Format::Text:
                PrintResult(QStringLiteral("%1  %2 %3")
                                .arg(key.name(), -nameWidth())
                                .arg(r.word, r.reason));
                break;
            case Format::Csv:
                PrintResult(
                    (SensorCsv(key) +
                     QStringList{
                         r.word, QString::number(tally.exchanges()), QString::number(tally.good()),
                         worst ? QuantityName(worst->limit.quantity) : QString(),
                         worst ? QString::number(worst->value) : QString(),
                         '"' + QString(r.reason).replace('"', QStringLiteral("\"\"")) + '"'})
                        .join(','));
                break;
            case Format::Json: {
                QJsonObject o = SensorJson(key);
                tally.addJson(o, r.word, r.reason);
                PrintResult(JsonLine(o));
                break;
            }
        }
    }
    const bool all = passed == keys.size();
    QString summary = QStringLiteral("%1 %2 of %3 sensors passed")
                          .arg(all ? QStringLiteral("PASS") : QStringLiteral("FAIL"))
                          .arg(passed)
                          .arg(keys.size());
    // With five sensors, three passed, one out of limits and one with a bad exchange: "FAIL 3 of 5
    // sensors passed: 1 with a value failed, 1 with an exchange failed".
    if (!all)
        summary += QStringLiteral(": %1 with a value failed, %2 with an exchange failed%3")
                       .arg(valueFailed)
                       .arg(commFailed)
                       .arg(stopped ? QStringLiteral(" (stopped)") : QString());
    // csv and json hold sensor rows alone; their summary is the exit code, and this line.
    if (sensors_.common.format == Format::Text)
        PrintResult(summary);
    else
        PrintMessage(summary);
    // One value out of limits decides the code, however many sensors failed to communicate.
    if (valueFailed > 0)
        return kExitOutOfLimits;
    return all ? kExitGood : kExitCommunication;
}

// Replaces the verdict the base took from the counts, which knows nothing of limits: 50 good
// exchanges of 50 can still hold a value out of range. The worst value is added for passing
// sensors too, when the tally has one.
void RigCheckCommand::describeUnit(const exchange::SensorKey& sensor,
                                   results::UnitResult& unit) const {
    const std::size_t i = static_cast<std::size_t>(sensor.index);
    if (i < results_.size()) {
        const CheckTally::Result& r = results_.at(i);
        unit.verdict = QLatin1String(r.passed        ? results::kUnitPassed
                                     : r.valueFailed ? results::kUnitLimitFailed
                                                     : results::kUnitCommunicationFailed);
        unit.reason = r.reason;
    }
    if (const auto& worst = tallies_.at(i).worst()) {
        unit.worstQuantity = QuantityName(worst->limit.quantity);
        unit.worstValue = worst->value;
    }
}

// Passes 0 rounds, as the duration bounds the run. The base, and with it scheduler_, is complete
// before statistics_ is sized from its sensors.
RigSoakCommand::RigSoakCommand(SensorsToPoll sensors, qint64 durationMs, QString recordPath,
                               QObject* parent)
    : RigPollCommand(std::move(sensors), 0, durationMs, parent),
      recordPath_(std::move(recordPath)),
      statistics_(static_cast<std::size_t>(scheduler_.sensors().size())) {
    // The soak goes on without its record; the stored text makes summarize() return
    // kExitRecordFailed.
    connect(&recorder_, &record::Recorder::failed, this, [this] {
        recordError_ = pmcli::RecordFailureText(recorder_.failure());
        PrintMessage(recordError_);
    });
}

bool RigSoakCommand::prepare() {
    // Set before start(), so that the choice holds from the beginning of the file.
    recorder_.setLabelled(sensors_.labelled);
    if (!recordPath_.isEmpty() && !recorder_.start(recordPath_)) {
        PrintMessage(
            QStringLiteral("--record: %1").arg(pmcli::RecordFailureText(recorder_.failure())));
        return false;
    }
    return true;
}

void RigSoakCommand::judged(const exchange::SensorKey& sensor, const exchange::Exchange& exchange) {
    statistics_.at(static_cast<std::size_t>(sensor.index)).add(exchange);
    // The total is gathered from the exchanges themselves, because percentiles of the whole cannot
    // be worked out from those of the single sensors.
    total_.add(exchange);
    if (recordPath_.isEmpty())
        return;
    ++rowsOffered_;
    recorder_.add(exchange);
}

// Line events go to the record but not into the statistics, so more rows can be offered than there
// were requests: 100 exchanges and 2 events offer 102 rows.
void RigSoakCommand::lineEvent(const exchange::Exchange& entry) {
    if (recordPath_.isEmpty())
        return;
    ++rowsOffered_;
    recorder_.add(entry);
}

int RigSoakCommand::summarize(bool stopped) {
    // Stopped before its row count and recordError_ are read below, so that the report shows its
    // last state.
    recorder_.stop();
    const bool recorded = !recordPath_.isEmpty();
    const bool recordFailed = !recordError_.isEmpty();
    const QList<exchange::SensorKey>& keys = scheduler_.sensors();
    // A latency is missing when there is nothing to measure it from; the table then shows a dash
    // rather than a misleading 0.
    const auto ms = [](std::optional<double> v) {
        return v ? QString::number(*v, 'f', 1) : QStringLiteral("-");
    };
    bool allGood = !stopped;
    switch (sensors_.common.format) {
        case Format::Text: {
            const int w = std::max(nameWidth(), 5);
            PrintResult(QStringLiteral("%1  %2  %3  %4  %5  %6  %7")
                            .arg(QStringLiteral("sensor"), -w)
                            .arg(QStringLiteral("requests"), 8)
                            .arg(QStringLiteral("good"), 8)
                            .arg(QStringLiteral("success"), 8)
                            .arg(QStringLiteral("p50 ms"), 7)
                            .arg(QStringLiteral("p95 ms"), 7)
                            .arg(QStringLiteral("max ms"), 7));
            // Shared by the sensor rows and the total, so both keep the header's widths. The
            // success rate is a fraction: 0.9987 becomes "99.87 %", padded to 8 characters.
            const auto line = [&](const QString& name, const exchange::Statistics& s) {
                PrintResult(
                    QStringLiteral("%1  %2  %3  %4  %5  %6  %7")
                        .arg(name, -w)
                        .arg(s.requests(), 8)
                        .arg(s.good(), 8)
                        .arg(QStringLiteral("%1 %").arg(100.0 * s.successRate(), 0, 'f', 2), 8)
                        .arg(ms(s.latencyPercentileMs(50)), 7)
                        .arg(ms(s.latencyPercentileMs(95)), 7)
                        .arg(ms(s.latencyMaxMs()), 7));
            };
            for (const exchange::SensorKey& key : keys)
                line(key.name(), statistics_.at(static_cast<std::size_t>(key.index)));
            line(QStringLiteral("total"), total_);
            PrintResult(QString());
            for (const QString& text : StatisticsText(total_))
                PrintResult(text);
            if (recorded) {
                PrintResult(RecordedText(recorder_.rowsWritten(), rowsOffered_, recordFailed));
            }
            break;
        }
        case Format::Csv: {
            PrintResult(
                (QStringList{"port", "address", "label"} + StatisticsCsvHeader()).join(','));
            for (const exchange::SensorKey& key : keys)
                PrintResult((SensorCsv(key) +
                             StatisticsCsvRow(statistics_.at(static_cast<std::size_t>(key.index))))
                                .join(','));
            // The totals: a row of no sensor.
            PrintResult((QStringList{"", "", "total"} + StatisticsCsvRow(total_)).join(','));
            break;
        }
        case Format::Json: {
            for (const exchange::SensorKey& key : keys) {
                QJsonObject o = StatisticsJson(statistics_.at(static_cast<std::size_t>(key.index)));
                const QJsonObject id = SensorJson(key);
                // The sensor's identity is merged into its statistics, and would win if a key were
                // in both.
                for (auto it = id.begin(); it != id.end(); ++it)
                    o[it.key()] = it.value();
                PrintResult(JsonLine(o));
            }
            // The last json line is the total: it has a sensors count where the lines before it
            // have port, address and label.
            QJsonObject summary = StatisticsJson(total_);
            summary["stopped"] = stopped;
            summary["sensors"] = static_cast<int>(keys.size());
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
    // Goes sensor by sensor, because the total can hide a silent one: with 100 good of 100 on one
    // sensor and no request on another, the total looks perfect, yet the run fails.
    for (const exchange::Statistics& s : statistics_)
        allGood = allGood && s.requests() > 0 && s.good() == s.requests();
    // Checked before allGood, so lost rows decide the code even when each exchange was good.
    if (recordFailed)
        return kExitRecordFailed;
    return allGood ? kExitGood : kExitCommunication;
}

}  // namespace pmcli
