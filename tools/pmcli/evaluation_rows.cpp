/*
 * Flattens an evaluation into rows for the results database, one per figure. The figures and their
 * order are those of the text and CSV output, but the counts are left out. Every row repeats the
 * averaging, the period and the reference, so it can be read without the others.
 */
#include "evaluation_rows.h"

#include <QDateTime>
#include <cmath>

namespace pmcli {
namespace {

// Hyphenated, unlike the "not met" and "n/a" of the printed output.
QString MarkKey(evaluate::Mark mark) {
    switch (mark) {
        case evaluate::Mark::Met:
            return QStringLiteral("met");
        case evaluate::Mark::NotMet:
            return QStringLiteral("not-met");
        case evaluate::Mark::NotApplicable:
            break;
    }
    return QStringLiteral("not-applicable");
}

// An open side, held as an infinity, becomes an absent bound.
std::optional<double> Bound(double bound) {
    return std::isfinite(bound) ? std::optional<double>(bound) : std::nullopt;
}

QString Utc(std::int64_t ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

}  // namespace

std::vector<results::EvaluationRow> EvaluationRows(const evaluate::Evaluation& evaluation) {
    std::vector<results::EvaluationRow> rows;
    // Both ends in UTC with a slash between them, or empty as soon as one of them is missing.
    const QString period = evaluation.firstMs && evaluation.lastMs
                               ? Utc(*evaluation.firstMs) + '/' + Utc(*evaluation.lastMs)
                               : QString();
    const QString reference = QString::fromStdString(evaluation.reference);
    for (const evaluate::AveragingResult& averaging : evaluation.averagings) {
        for (const evaluate::QuantityResult& q : averaging.quantities) {
            const evaluate::QuantityTargets& targets = evaluation.targets.For(q.quantity);
            const QString quantity = QString::fromUtf8(evaluate::QuantityKey(q.quantity));
            // The target comes as a pointer so that null can say "no target"; both bounds then
            // stay unset. A one-sided target leaves just one of them unset.
            const auto add = [&](const QString& kind, const QString& subject, const char* metric,
                                 const evaluate::Judged& judged, const evaluate::Range* target) {
                results::EvaluationRow row;
                row.subjectKind = kind;
                row.subject = subject;
                row.averaging = QString::fromStdString(averaging.name);
                // The row has no field of its own for the quantity, so its key goes in front of
                // the metric, with a space between.
                row.metric = quantity + ' ' + QLatin1String(metric);
                row.value = judged.value;
                if (target) {
                    row.targetMin = Bound(target->min);
                    row.targetMax = Bound(target->max);
                }
                row.mark = MarkKey(judged.mark);
                row.period = period;
                row.reference = reference;
                rows.push_back(row);
            };
            for (const evaluate::UnitMetrics& m : q.units) {
                const evaluate::UnitName& name = evaluation.units.at(m.unit);
                // A unit without a label is kept under its id, so the subject does not end up
                // blank.
                const QString subject =
                    QString::fromStdString(name.label.empty() ? name.id : name.label);
                add("unit", subject, "slope", m.slope, &targets.slope);
                add("unit", subject, "intercept", m.intercept, &targets.intercept);
                add("unit", subject, "r_squared", m.rSquared, &targets.rSquared);
                add("unit", subject, "uptime_percent", m.uptimePercent, &targets.uptimePercent);
                add("unit", subject, "rmse", m.rmse, nullptr);
            }
            const evaluate::GroupMetrics& g = q.group;
            // The kind "group" keeps these rows apart from those of a unit that happens to be
            // labelled "all".
            add("group", "all", "rmse", g.rmse, &targets.rmse);
            add("group", "all", "nrmse_percent", g.nrmsePercent, &targets.nrmsePercent);
            add("group", "all", "sd", g.sd, &targets.sd);
            add("group", "all", "cv_percent", g.cvPercent, &targets.cvPercent);
        }
    }
    return rows;
}

}  // namespace pmcli
