#pragma once

#include <QJsonObject>
#include <QStringList>

#include "exchange/statistics.h"

namespace pmcli {

// soak's statistics in each output form, for one sensor or for all of a rig's together.
// The text block: requests, good, success rate, each verdict's count, latency p50 to max.
QStringList StatisticsText(const exchange::Statistics& statistics);
// The summary's record line: "recorded        N of M rows", and whether the record failed.
QString RecordedText(qint64 rowsWritten, qint64 rowsOffered, bool failed);
QStringList StatisticsCsvHeader();
QStringList StatisticsCsvRow(const exchange::Statistics& statistics);
// requests, good, success_rate, verdicts and latency_ms.
QJsonObject StatisticsJson(const exchange::Statistics& statistics);

}  // namespace pmcli
