#include "poll_commands.h"

#include <QJsonObject>
#include <cstdio>

#include "english_reasons.h"
#include "exit_codes.h"
#include "record/csv_record.h"
#include "record/exchange_json.h"

namespace pmcli {
namespace {

constexpr modbus::Verdict kVerdicts[] = {
    modbus::Verdict::Ok,
    modbus::Verdict::NoReply,
    modbus::Verdict::Incomplete,
    modbus::Verdict::Crc,
    modbus::Verdict::Exception,
    modbus::Verdict::OtherAddress,
    modbus::Verdict::OtherFunction,
    modbus::Verdict::ByteCount,
    modbus::Verdict::OutOfRange,
};

QString Key(modbus::Verdict verdict) {
    return QString::fromStdString(std::string(modbus::VerdictKey(verdict)));
}

QString Number(double value) {
    return QString::number(value, 'f', 1);
}

QString ValueWithUnit(modbus::Quantity quantity, double value) {
    return QStringLiteral("%1 %2 %3")
        .arg(QuantityName(quantity), Number(value), QuantityUnit(quantity));
}

QString Bounds(const Limit& limit) {
    return QStringLiteral("%1:%2").arg(limit.min).arg(limit.max);
}

}  // namespace

PollCommand::PollCommand(const CommonOptions& options, int count, qint64 durationMs, int intervalMs,
                         QObject* parent)
    : Command(parent),
      options_(options),
      poller_(line_.runner, options.address),
      count_(count),
      durationMs_(durationMs),
      intervalMs_(intervalMs) {
    connect(&poller_, &MeasurementPoller::judged, this, [this](const record::Exchange& exchange) {
        if (sink_) {
            unitStatistics_.add(exchange);
            if (database_->exchanges)
                sink_->addExchange(0, exchange);
        }
        judged(exchange);
    });
    connect(&poller_, &MeasurementPoller::finished, this, [this] { end(false); });
    connect(&poller_, &MeasurementPoller::failed, this, [this](const QString& reason) {
        PrintMessage(QStringLiteral("the line hung up: %1").arg(reason));
        end(true);
    });
}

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

void PollCommand::stop(int signalNumber) {
    if (ended_)
        return;
    poller_.stop();
    end(true, signalNumber);
}

void PollCommand::end(bool stopped, int stopSignal) {
    if (ended_)
        return;
    const int code = summarize(stopped);
    line_.port.setPortOpen(false);
    finishWith(stopSignal != 0 ? ExitForSignal(stopSignal) : code);
}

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
    unit.verdict = code == kExitGood          ? QLatin1String(results::kUnitPassed)
                   : code == kExitOutOfLimits ? QLatin1String(results::kUnitLimitFailed)
                                              : QLatin1String(results::kUnitCommunicationFailed);
    const record::Statistics& s = unitStatistics_;
    unit.requests = s.requests();
    unit.good = s.good();
    unit.latencyP50Ms = s.latencyPercentileMs(50);
    unit.latencyP95Ms = s.latencyPercentileMs(95);
    unit.reason = QStringLiteral("%1 of %2 exchanges good").arg(s.good()).arg(s.requests());
    describeUnit(unit);
    return unit;
}

void PollCommand::finishWith(int code) {
    if (sink_ && sink_->begun()) {
        // The unit's verdict is the test's; the run keeps the code it ends with, as far as it
        // is known before the end is sent.
        const results::UnitResult unit = unitResult(code);
        code = ExitWithOutcome(code, sink_->outcome());
        const results::SinkOutcome outcome = sink_->finish(code, {unit});
        PrintMessage(OutcomeText(*database_, outcome));
        code = ExitWithOutcome(code, outcome);
    }
    ended_ = true;
    QMetaObject::invokeMethod(
        this, [this, code] { emit done(code); }, Qt::QueuedConnection);
}

bool ReadCommand::prepare() {
    if (options_.format == Format::Csv)
        PrintResult(record::CsvRecord::header());
    return true;
}

void ReadCommand::judged(const record::Exchange& exchange) {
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
    : PollCommand(options, count, 0, intervalMs, parent), limits_(std::move(limits)) {}

void CheckCommand::judged(const record::Exchange& exchange) {
    ++exchanges_;
    const modbus::Verdict verdict = exchange.judgement.verdict;
    const bool valuesCount =
        verdict == modbus::Verdict::Ok || verdict == modbus::Verdict::OutOfRange;
    if (verdict == modbus::Verdict::Ok)
        ++good_;
    else if (verdict == modbus::Verdict::OutOfRange)
        ++outOfRange_;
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
        if (!worst_ || margin < worst_->margin)
            worst_ = Worst{limit, *value, margin, exchanges_};
    }
}

int CheckCommand::summarize(bool stopped) {
    const bool limitFailed = worst_ && worst_->margin < 0;
    // A value the sensor cannot have fails the check even without a limit for it.
    const bool valueFailed = limitFailed || outOfRange_ > 0;
    // A check cut short did not pass, whatever its exchanges so far gave.
    const bool commFailed = firstBad_ > 0 || exchanges_ == 0 || stopped;
    const bool passed = !valueFailed && !commFailed;
    QString reason;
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
                               .arg(count())
                         : QStringLiteral("%1 of %1 exchanges good").arg(exchanges_);
        if (worst_) {
            reason += QStringLiteral(", worst %1 (limit %2)")
                          .arg(ValueWithUnit(worst_->limit.quantity, worst_->value),
                               Bounds(worst_->limit));
        }
    }
    if (stopped && (valueFailed || firstBad_ > 0 || exchanges_ == 0))
        reason += QStringLiteral(" (stopped)");
    reason_ = reason;
    const QString result = passed ? QStringLiteral("PASS") : QStringLiteral("FAIL");
    switch (options_.format) {
        case Format::Text:
            PrintResult(result + " " + reason);
            break;
        case Format::Csv: {
            PrintResult(QStringLiteral("result,exchanges,good,worst,worst_value,reason"));
            QString why = reason;
            why.replace('"', QStringLiteral("\"\""));
            PrintResult(QStringLiteral("%1,%2,%3,%4,%5,\"%6\"")
                            .arg(result)
                            .arg(exchanges_)
                            .arg(good_)
                            .arg(worst_ ? QuantityName(worst_->limit.quantity) : QString(),
                                 worst_ ? QString::number(worst_->value) : QString(), why));
            break;
        }
        case Format::Json: {
            QJsonObject o{
                {"result", result}, {"exchanges", exchanges_}, {"good", good_}, {"reason", reason}};
            if (worst_) {
                o["worst"] = QJsonObject{{"name", QuantityName(worst_->limit.quantity)},
                                         {"value", worst_->value},
                                         {"min", worst_->limit.min},
                                         {"max", worst_->limit.max},
                                         {"exchange", worst_->exchange}};
            }
            PrintResult(JsonLine(o));
            break;
        }
    }
    if (valueFailed)
        return kExitOutOfLimits;
    return commFailed ? kExitCommunication : kExitGood;
}

void CheckCommand::describeUnit(results::UnitResult& unit) const {
    if (!reason_.isEmpty())
        unit.reason = reason_;
    if (worst_) {
        unit.worstQuantity = QuantityName(worst_->limit.quantity);
        unit.worstValue = worst_->value;
    }
}

SoakCommand::SoakCommand(const CommonOptions& options, qint64 durationMs, int intervalMs,
                         QString recordPath, QObject* parent)
    : PollCommand(options, 0, durationMs, intervalMs, parent), recordPath_(std::move(recordPath)) {
    connect(&recorder_, &record::Recorder::failed, this, [this] {
        recordError_ = pmcli::RecordFailureText(recorder_.failure());
        PrintMessage(recordError_);
    });
    connect(&progress_, &QTimer::timeout, this, &SoakCommand::showProgress);
}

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

void SoakCommand::judged(const record::Exchange& exchange) {
    statistics_.add(exchange);
    if (recordPath_.isEmpty())
        return;
    ++rowsOffered_;
    recorder_.add(exchange);
}

void SoakCommand::showProgress() {
    std::fprintf(stderr, "\r%5lld s  %lld requests  %.1f %% good ",
                 static_cast<long long>(poller_.elapsedMs() / 1000),
                 static_cast<long long>(statistics_.requests()), 100.0 * statistics_.successRate());
    std::fflush(stderr);
    progressDrawn_ = true;
}

int SoakCommand::summarize(bool stopped) {
    progress_.stop();
    if (progressDrawn_)
        std::fputs("\n", stderr);
    recorder_.stop();
    const bool recorded = !recordPath_.isEmpty();
    const bool recordFailed = !recordError_.isEmpty();
    const record::Statistics& s = statistics_;
    const auto latency = [&](double p) { return s.latencyPercentileMs(p); };
    const std::pair<const char*, std::optional<double>> latencies[] = {{"p50", latency(50)},
                                                                       {"p95", latency(95)},
                                                                       {"p99", latency(99)},
                                                                       {"max", s.latencyMaxMs()}};
    switch (options_.format) {
        case Format::Text: {
            PrintResult(QStringLiteral("requests        %1").arg(s.requests()));
            PrintResult(QStringLiteral("good            %1").arg(s.good()));
            PrintResult(
                QStringLiteral("success rate    %1 %").arg(100.0 * s.successRate(), 0, 'f', 2));
            for (modbus::Verdict v : kVerdicts)
                PrintResult(QStringLiteral("%1%2").arg(Key(v), -16).arg(s.count(v)));
            for (const auto& [name, value] : latencies) {
                PrintResult(QStringLiteral("latency %1     %2")
                                .arg(QString::fromLatin1(name),
                                     value ? QStringLiteral("%1 ms").arg(*value, 0, 'f', 1)
                                           : QStringLiteral("-")));
            }
            if (recorded) {
                PrintResult(
                    QStringLiteral("recorded        %1 of %2 rows%3")
                        .arg(recorder_.rowsWritten())
                        .arg(rowsOffered_)
                        .arg(recordFailed ? QStringLiteral(", the record failed") : QString()));
            }
            break;
        }
        case Format::Csv: {
            QStringList header{"requests", "good", "success_rate"};
            QStringList row{QString::number(s.requests()), QString::number(s.good()),
                            QString::number(s.successRate())};
            for (modbus::Verdict v : kVerdicts) {
                header << Key(v);
                row << QString::number(s.count(v));
            }
            for (const auto& [name, value] : latencies) {
                header << QStringLiteral("latency_%1_ms").arg(QString::fromLatin1(name));
                row << (value ? QString::number(record::LatencyForJson(*value), 'g', 12)
                              : QString());
            }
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
            QJsonObject verdicts;
            for (modbus::Verdict v : kVerdicts)
                verdicts[Key(v)] = static_cast<qint64>(s.count(v));
            QJsonObject latencyObject;
            for (const auto& [name, value] : latencies)
                latencyObject[QString::fromLatin1(name)] =
                    value ? QJsonValue(record::LatencyForJson(*value)) : QJsonValue();
            QJsonObject summary{{"requests", static_cast<qint64>(s.requests())},
                                {"good", static_cast<qint64>(s.good())},
                                {"success_rate", s.successRate()},
                                {"verdicts", verdicts},
                                {"latency_ms", latencyObject},
                                {"stopped", stopped}};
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
