/*
 * Lays out a finished evaluation as readable text, as CSV and as one JSON object. The text and the
 * CSV both walk the flat list that Rows() builds, so they show the same figures in the same order.
 * The JSON walks the nested averagings, quantities and units itself and adds what the rows leave
 * out, such as the averages behind the fits. The small helpers decide how a missing value, an open
 * side of a range and a mark are spelt. The figures, marks and verdict are taken as they stand in
 * the evaluation, and no state is kept between calls.
 */
#include "evaluation_output.h"

#include <QDateTime>
#include <QJsonArray>
#include <QStringList>
#include <cmath>
#include <vector>

#include "colocation/targets_file.h"

namespace pmcli {

using namespace evaluate;

namespace {

// One figure of the output: a unit's or the group's.
struct Row {
    QString averaging;
    Quantity quantity = Quantity::Pm25;
    QString unit;  // empty for the group
    QString label;
    QString metric;
    Judged judged;
    // Empty only for a unit's rmse, which Rows() adds without a range. A range open on both sides
    // is a different case and prints as "any".
    std::optional<Range> target;
    std::size_t n = 0;
    // On a unit's first row: its valid intervals, so that a unit without one is said so.
    std::optional<std::size_t> validIntervals;
};

// The text, the CSV and the JSON share this spelling. The rows for the database use their own,
// "not-met" and "not-applicable", so the two functions are not interchangeable.
QString MarkKey(Mark mark) {
    switch (mark) {
        case Mark::Met:
            return QStringLiteral("met");
        case Mark::NotMet:
            return QStringLiteral("not met");
        case Mark::NotApplicable:
            break;
    }
    return QStringLiteral("n/a");
}

// Seventeen significant digits bring a double back unchanged when it is read again, at the price
// that 0.1 is written 0.10000000000000001. QString::number() ignores the locale, so the decimal
// point can't turn into a comma and split a CSV field.
QString Number(double value) {
    return QString::number(value, 'g', 17);
}

// Fewer decimals for larger values keep the column narrow: 123.456 gives 123.5, 12.3456 gives
// 12.346 and 0.01234 gives 0.0123. The choice falls before rounding, so 99.9996 still gets three
// decimals and prints as 100.000.
QString Shown(const std::optional<double>& value) {
    if (!value) {
        return QStringLiteral("-");
    }
    // The absolute value makes a negative figure, such as an intercept of -123.4, follow the same
    // steps as a positive one.
    const double magnitude = std::abs(*value);
    return QString::number(*value, 'f', magnitude >= 100 ? 1 : magnitude >= 1 ? 3 : 4);
}

// A missing range gives an empty text. A minimum of 0.7 with an infinite maximum gives ">= 0.7",
// and two finite sides give "0.7 to 1.3".
QString RangeText(const std::optional<Range>& range) {
    if (!range) {
        return {};
    }
    // An infinite side stands for "no limit here". A NaN is not finite either and so counts as
    // open too.
    const bool low = std::isfinite(range->min);
    const bool high = std::isfinite(range->max);
    if (low && high) {
        return QStringLiteral("%1 to %2").arg(range->min).arg(range->max);
    }
    if (low) {
        return QStringLiteral(">= %1").arg(range->min);
    }
    if (high) {
        return QStringLiteral("<= %1").arg(range->max);
    }
    return QStringLiteral("any");
}

// Always UTC with milliseconds, so that the output does not depend on the machine's time zone: 0
// gives 1970-01-01T00:00:00.000Z.
QString TimeText(std::int64_t ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// The order is a promise to EvaluationText(): averaging, then quantity, then each unit's five rows
// with the slope first, then the group's four. The text starts a new table where averaging or
// quantity changes, so rows of one table have to stay together.
std::vector<Row> Rows(const Evaluation& e) {
    std::vector<Row> rows;
    for (const AveragingResult& a : e.averagings) {
        for (const QuantityResult& q : a.quantities) {
            const QuantityTargets& t = e.targets.For(q.quantity);
            const auto name = QString::fromStdString(a.name);
            for (const UnitMetrics& u : q.units) {
                // A unit's metrics carry only an index into the evaluation's units, where its id
                // and label are kept. The index is used unchecked and has to lie within that list.
                const UnitName& unit = e.units[u.unit];
                const auto id = QString::fromStdString(unit.id);
                const auto label = QString::fromStdString(unit.label);
                auto add = [&](const char* metric, const Judged& judged,
                               std::optional<Range> target) {
                    rows.push_back({name,
                                    q.quantity,
                                    id,
                                    label,
                                    QLatin1String(metric),
                                    judged,
                                    target,
                                    u.n,
                                    {}});
                };
                add("slope", u.slope, t.slope);
                // This must directly follow the first add(), because rows.back() is then the slope
                // row. The other rows leave the field empty, so the text reports a unit without a
                // valid interval once and not five times.
                rows.back().validIntervals = u.validIntervals;
                add("intercept", u.intercept, t.intercept);
                add("r_squared", u.rSquared, t.rSquared);
                add("uptime_percent", u.uptimePercent, t.uptimePercent);
                // The rmse that is judged against a target is the group's, so the unit's row
                // carries no range.
                add("rmse", u.rmse, std::nullopt);
            }
            const GroupMetrics& g = q.group;
            // n: the pairs for the error, the intervals where every unit is valid for precision.
            auto add = [&](const char* metric, const Judged& judged, Range target, std::size_t n) {
                // The empty unit and label mark the row as the group's. The text prints "(all
                // units)" for it, and the CSV leaves both fields empty.
                rows.push_back(
                    {name, q.quantity, {}, {}, QLatin1String(metric), judged, target, n, {}});
            };
            add("rmse", g.rmse, t.rmse, g.pairs);
            add("nrmse_percent", g.nrmsePercent, t.nrmsePercent, g.pairs);
            add("sd", g.sd, t.sd, g.precisionIntervals);
            add("cv_percent", g.cvPercent, t.cvPercent, g.precisionIntervals);
        }
    }
    return rows;
}

// A figure that is missing stays in the object as null, so a reader finds the key each time and
// can tell "not computed" from 0.
QJsonValue JsonNumber(const std::optional<double>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// JSON has no infinity, so an open side becomes null: a range from 0.7 upwards is written [0.7,
// null].
QJsonValue JsonSide(double side) {
    return std::isfinite(side) ? QJsonValue(side) : QJsonValue(QJsonValue::Null);
}

QJsonObject JsonJudged(const Judged& judged) {
    return {{"value", JsonNumber(judged.value)}, {"mark", MarkKey(judged.mark)}};
}

// Each point becomes a pair of the interval's start time and its value, in the order of the
// vector.
QJsonArray JsonPoints(const std::vector<AveragePoint>& points) {
    QJsonArray array;
    for (const AveragePoint& p : points) {
        array.append(QJsonArray{TimeText(p.startMs), p.value});
    }
    return array;
}

}  // namespace

QString EvaluationText(const Evaluation& e) {
    QStringList lines;
    lines << QStringLiteral("Reference: %1").arg(QString::fromStdString(e.reference));
    // Only firstMs is tested before both ends are read, so an evaluation with a first time must
    // also carry a last one.
    if (e.firstMs) {
        lines << QStringLiteral("Period: %1 to %2").arg(TimeText(*e.firstMs), TimeText(*e.lastMs));
    }
    lines << QStringLiteral("Targets: %1").arg(QString::fromStdString(e.targets.source));
    // The polling periods are a list parallel to the units, read with the same index, so both need
    // the same length. A unit labelled "roof" with id "COM1@3" shows as "roof (COM1@3)"; a label
    // equal to the id is shown once.
    for (std::size_t i = 0; i < e.units.size(); ++i) {
        const auto id = QString::fromStdString(e.units[i].id);
        const auto label = QString::fromStdString(e.units[i].label);
        lines << QStringLiteral("Unit %1: polling every %2 ms")
                     .arg(label == id ? id : QStringLiteral("%1 (%2)").arg(label, id))
                     .arg(e.unitPeriodMs[i]);
    }
    if (e.notes.duplicates > 0 || e.notes.outOfOrder > 0) {
        lines << QStringLiteral(
                     "Rows: %1 at the same time as the row before (skipped), %2 "
                     "earlier than the row before (counted)")
                     .arg(e.notes.duplicates)
                     .arg(e.notes.outOfOrder);
    }
    const std::vector<Row> rows = Rows(e);
    QString heading;
    for (const Row& row : rows) {
        // QLatin1String takes the bare pointer and reads up to a terminating zero, so the quantity
        // names must be zero-terminated.
        const QString h = QStringLiteral("%1 averages, %2")
                              .arg(row.averaging, QLatin1String(QuantityName(row.quantity).data()));
        // The heading starts empty, so the first row opens a table. After that, comparing with the
        // last heading is enough, since Rows() keeps the rows of a table together.
        if (h != heading) {
            heading = h;
            lines << QString() << h;
            // A negative width aligns to the left, a positive one to the right. The widths have to
            // match those of the figure rows below, or the columns no longer line up.
            lines << QStringLiteral("  %1 %2 %3 %4 %5 %6")
                         .arg(QStringLiteral("unit"), -20)
                         .arg(QStringLiteral("metric"), -15)
                         .arg(QStringLiteral("n"), 5)
                         .arg(QStringLiteral("value"), 10)
                         .arg(QStringLiteral("target"), -14)
                         .arg(QStringLiteral("mark"));
        }
        // An empty optional is not equal to 0, so this holds only on the slope row of a unit whose
        // count is really zero.
        if (row.validIntervals == 0u) {
            lines << QStringLiteral("  %1: no valid interval, so no fit").arg(row.label);
        }
        // The widths are minimums: a label longer than 20 characters is kept whole and pushes its
        // line to the right. The mark is left blank where there is neither a target nor a
        // judgement, as "n/a" would tell nothing there.
        lines << QStringLiteral("  %1 %2 %3 %4 %5 %6")
                     .arg(row.unit.isEmpty() ? QStringLiteral("(all units)") : row.label, -20)
                     .arg(row.metric, -15)
                     .arg(row.n, 5)
                     .arg(Shown(row.judged.value), 10)
                     .arg(RangeText(row.target), -14)
                     .arg(row.judged.mark == Mark::NotApplicable && !row.target
                              ? QString()
                              : MarkKey(row.judged.mark));
        // A blank mark leaves the padding of the target column at the end of the line, which is
        // cut here.
        while (lines.back().endsWith(' ')) {
            lines.back().chop(1);
        }
    }
    lines << QString()
          << (e.AllMet() ? QStringLiteral("All targets met")
                         : QStringLiteral("NOT MET: a target is not met"));
    return lines.join('\n');
}

QString EvaluationCsv(const Evaluation& e) {
    // The column names must keep the order of the list that is joined for each row below.
    QStringList lines{QStringLiteral("averaging,quantity,unit,label,metric,value,min,max,mark,n")};
    // A label such as Lab 1, "north" becomes "Lab 1, ""north""". The text comes in by value
    // because doubling the quotes changes it in place.
    auto field = [](QString text) {
        if (!text.contains(',') && !text.contains('"')) {
            return text;
        }
        return '"' + text.replace('"', QStringLiteral("\"\"")) + '"';
    };
    for (const Row& row : Rows(e)) {
        // The member pointer picks the minimum or the maximum, so one lambda fills both columns. A
        // missing target and an open side both give an empty field.
        auto side = [&](double Range::*s) {
            return row.target && std::isfinite((*row.target).*s) ? Number((*row.target).*s)
                                                                 : QString();
        };
        lines << QStringList{row.averaging,
                             QLatin1String(QuantityKey(row.quantity).data()),
                             field(row.unit),
                             field(row.label),
                             row.metric,
                             row.judged.value ? Number(*row.judged.value) : QString(),
                             side(&Range::min),
                             side(&Range::max),
                             MarkKey(row.judged.mark),
                             QString::number(row.n)}
                     .join(',');
    }
    return lines.join('\n');
}

QJsonObject EvaluationJson(const Evaluation& e) {
    QJsonArray units;
    for (std::size_t i = 0; i < e.units.size(); ++i) {
        // Counts and times are stored as double, the number type of JSON values here, which is
        // exact for whole numbers up to 2^53.
        units.append(QJsonObject{{"id", QString::fromStdString(e.units[i].id)},
                                 {"label", QString::fromStdString(e.units[i].label)},
                                 {"polling_period_ms", static_cast<double>(e.unitPeriodMs[i])}});
    }
    QJsonObject targets{{"source", QString::fromStdString(e.targets.source)}};
    // The targets are listed for each of kQuantities, whether or not an averaging has results for
    // it.
    for (Quantity quantity : kQuantities) {
        QJsonObject ranges;
        for (const colocation::TargetKey& key : colocation::kTargetKeys) {
            // Each key of the table comes with a pointer to its range member, so a key added to
            // kTargetKeys appears here without a change to this loop.
            const Range& range = e.targets.For(quantity).*(key.range);
            ranges.insert(QLatin1String(key.key),
                          QJsonArray{JsonSide(range.min), JsonSide(range.max)});
        }
        targets.insert(QLatin1String(QuantityKey(quantity).data()), ranges);
    }
    QJsonArray averagings;
    for (const AveragingResult& a : e.averagings) {
        QJsonObject averaging{{"interval", QString::fromStdString(a.name)},
                              {"interval_ms", static_cast<double>(a.intervalMs)},
                              {"expected_intervals", static_cast<double>(a.expectedIntervals)}};
        for (const QuantityResult& q : a.quantities) {
            QJsonArray unitFigures;
            for (const UnitMetrics& u : q.units) {
                // A unit is named by its id alone here; its label and polling period are found
                // under the same id in the top-level units.
                unitFigures.append(QJsonObject{
                    {"id", QString::fromStdString(e.units[u.unit].id)},
                    {"valid_intervals", static_cast<double>(u.validIntervals)},
                    {"n", static_cast<double>(u.n)},
                    {"slope", JsonJudged(u.slope)},
                    {"intercept", JsonJudged(u.intercept)},
                    {"r_squared", JsonJudged(u.rSquared)},
                    {"uptime_percent", JsonJudged(u.uptimePercent)},
                    {"rmse", JsonJudged(u.rmse)},
                    {"averages", JsonPoints(u.averages)},
                });
            }
            const GroupMetrics& g = q.group;
            // The quantity becomes a key of the averaging object itself, beside interval,
            // interval_ms and expected_intervals. A quantity key equal to one of these would
            // replace it.
            averaging.insert(
                QLatin1String(QuantityKey(q.quantity).data()),
                QJsonObject{{"has_reference", q.hasReference},
                            {"units", unitFigures},
                            {"reference", JsonPoints(q.reference)},
                            {"group", QJsonObject{{"pairs", static_cast<double>(g.pairs)},
                                                  {"reference_mean", JsonNumber(g.referenceMean)},
                                                  {"rmse", JsonJudged(g.rmse)},
                                                  {"nrmse_percent", JsonJudged(g.nrmsePercent)},
                                                  {"error", MarkKey(g.error)},
                                                  {"precision_intervals",
                                                   static_cast<double>(g.precisionIntervals)},
                                                  {"sd", JsonJudged(g.sd)},
                                                  {"cv_percent", JsonJudged(g.cvPercent)},
                                                  {"precision", MarkKey(g.precision)}}}});
        }
        averagings.append(averaging);
    }
    // Stays an empty object, not null, when the evaluation has no first time.
    QJsonObject period;
    if (e.firstMs) {
        period = {{"first", TimeText(*e.firstMs)}, {"last", TimeText(*e.lastMs)}};
    }
    return {{"reference", QString::fromStdString(e.reference)},
            {"reference_period_ms", static_cast<double>(e.referencePeriodMs)},
            {"period", period},
            {"units", units},
            {"targets", targets},
            {"averagings", averagings},
            {"notes", QJsonObject{{"rows", static_cast<double>(e.notes.rows)},
                                  {"bad_readings", static_cast<double>(e.notes.badReadings)},
                                  {"duplicates", static_cast<double>(e.notes.duplicates)},
                                  {"out_of_order", static_cast<double>(e.notes.outOfOrder)}}},
            {"verdict", e.AllMet() ? "met" : "not met"}};
}

}  // namespace pmcli
