#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace exchange {
struct Exchange;
}

namespace results {

// One run of a command: who ran what, where, and how it ended. The UUID names it in every
// database it reaches, so that sending it twice stores it once.
struct RunInfo {
    QString runId;  // a UUID, without braces
    QString station;
    QString operatorName;
    QString command;
    QString options;  // the command's arguments, a JSON array
    QString toolVersion;
    QDateTime startedAt;  // UTC
    std::optional<QDateTime> endedAt;
    std::optional<int> exitCode;
};

// The verdicts of a unit, as unit_results keeps them.
inline constexpr const char* kUnitPassed = "pass";
inline constexpr const char* kUnitLimitFailed = "limit-failed";
inline constexpr const char* kUnitCommunicationFailed = "communication-failed";

// One sensor's result within a run.
struct UnitResult {
    int unit = 0;  // its place in the run, from 0
    QString port;
    int address = 0;
    QString label;
    QString adapter;  // the adapter's by-id name, when the port has one
    QString verdict;  // kUnitPassed, kUnitLimitFailed or kUnitCommunicationFailed
    QString reason;
    QString worstQuantity;
    std::optional<double> worstValue;
    std::int64_t requests = 0;
    std::int64_t good = 0;
    std::optional<double> latencyP50Ms;
    std::optional<double> latencyP95Ms;
};

// One exchange of a unit, in the record's columns.
struct ExchangeRow {
    int unit = 0;
    std::int64_t seq = 0;  // from 0 within the unit
    QString time;          // UTC, ISO 8601 with milliseconds
    QString port;
    int baud = 0;
    int address = -1;
    int function = -1;
    QString request;
    QString reply;
    QString verdict;
    std::optional<double> latencyMs;
    std::optional<double> pm25;
    std::optional<double> pm10;
    std::optional<double> temperature;
    std::optional<double> humidity;
    QString detail;

    static ExchangeRow from(int unit, std::int64_t seq, const exchange::Exchange& exchange);
};

// One metric of an evaluation, for a unit or a group of them.
struct EvaluationRow {
    QString subjectKind;  // "unit" or "group"
    QString subject;      // the unit's label or the group's name
    QString averaging;    // the averaging interval's name: "1h", "24h"
    QString metric;       // "pm25 slope", "pm10 rmse"
    std::optional<double> value;
    // The target's range; an open side is empty.
    std::optional<double> targetMin;
    std::optional<double> targetMax;
    QString mark;    // met, not-met or not-applicable
    QString period;  // the first and the last reading, UTC: FIRST/LAST
    QString reference;
};

}  // namespace results
