/*
 * Formats one Statistics object as text lines, a CSV row or a JSON object. The three forms walk
 * the same kCountedVerdicts and the same latency list, so they agree on content and order. A
 * latency without a value stays visible as missing in each form and is not shown as 0.
 */
#include "statistics_fields.h"

#include <QJsonValue>
#include <optional>
#include <utility>

#include "record/exchange_json.h"

namespace pmcli {
namespace {

QString Key(modbus::Verdict verdict) {
    return QString::fromStdString(std::string(modbus::VerdictKey(verdict)));
}

using Latencies = std::array<std::pair<const char*, std::optional<double>>, 4>;

// Each value is empty when the statistics have none to give, so callers must test it before
// reading.
Latencies LatenciesOf(const exchange::Statistics& s) {
    return {{{"p50", s.latencyPercentileMs(50)},
             {"p95", s.latencyPercentileMs(95)},
             {"p99", s.latencyPercentileMs(99)},
             {"max", s.latencyMaxMs()}}};
}

}  // namespace

QStringList StatisticsText(const exchange::Statistics& s) {
    QStringList lines;
    lines << QStringLiteral("requests        %1").arg(s.requests());
    lines << QStringLiteral("good            %1").arg(s.good());
    // Text shows a percentage, while CSV and JSON keep the fraction: 0.975 is "97.50 %" here and
    // 0.975 there.
    lines << QStringLiteral("success rate    %1 %").arg(100.0 * s.successRate(), 0, 'f', 2);
    // The width of -16 pads the key on the right, which lines the counts up with the fixed labels
    // above.
    for (modbus::Verdict v : exchange::kCountedVerdicts)
        lines << QStringLiteral("%1%2").arg(Key(v), -16).arg(s.count(v));
    for (const auto& [name, value] : LatenciesOf(s)) {
        lines << QStringLiteral("latency %1     %2")
                     .arg(QString::fromLatin1(name),
                          value ? QStringLiteral("%1 ms").arg(*value, 0, 'f', 1)
                                : QStringLiteral("-"));
    }
    return lines;
}

QStringList StatisticsCsvHeader() {
    QStringList header{"requests", "good", "success_rate"};
    for (modbus::Verdict v : exchange::kCountedVerdicts)
        header << Key(v);
    // These names must keep the order of LatenciesOf, because the row's values are matched to them
    // by position alone.
    for (const char* name : {"p50", "p95", "p99", "max"})
        header << QStringLiteral("latency_%1_ms").arg(QString::fromLatin1(name));
    return header;
}

QStringList StatisticsCsvRow(const exchange::Statistics& s) {
    QStringList row{QString::number(s.requests()), QString::number(s.good()),
                    QString::number(s.successRate())};
    for (modbus::Verdict v : exchange::kCountedVerdicts)
        row << QString::number(s.count(v));
    // A missing latency leaves an empty cell, so the row keeps as many cells as the header.
    for (const auto& [name, value] : LatenciesOf(s))
        row << (value ? QString::number(record::LatencyForJson(*value), 'g', 12) : QString());
    return row;
}

QJsonObject StatisticsJson(const exchange::Statistics& s) {
    QJsonObject verdicts;
    for (modbus::Verdict v : exchange::kCountedVerdicts)
        verdicts[Key(v)] = static_cast<qint64>(s.count(v));
    QJsonObject latency;
    // A default QJsonValue is null, so the key is present even without a latency.
    for (const auto& [name, value] : LatenciesOf(s))
        latency[QString::fromLatin1(name)] =
            value ? QJsonValue(record::LatencyForJson(*value)) : QJsonValue();
    return {{"requests", static_cast<qint64>(s.requests())},
            {"good", static_cast<qint64>(s.good())},
            {"success_rate", s.successRate()},
            {"verdicts", verdicts},
            {"latency_ms", latency}};
}

QString RecordedText(qint64 rowsWritten, qint64 rowsOffered, bool failed) {
    return QStringLiteral("recorded        %1 of %2 rows%3")
        .arg(rowsWritten)
        .arg(rowsOffered)
        .arg(failed ? QStringLiteral(", the record failed") : QString());
}

}  // namespace pmcli
