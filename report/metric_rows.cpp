/*
 * Flattens an evaluation into rows of ready text and holds the wording that goes with them.
 * MetricRows walks averagings, then quantities, then units, and sets each figure beside its
 * target; the marks of judged figures are copied from the evaluation, not decided here. Figures
 * and bounds are rounded for display, so a figure can look equal to its bound while the mark says
 * otherwise.
 */
#include "report/metric_rows.h"

#include <cmath>

namespace report {
namespace {

using evaluate::Judged;
using evaluate::Mark;
using evaluate::Range;

// The figure and its unit; a dash alone where there is none.
QString Figure(const Judged& judged, int decimals, const QString& unit = {}) {
    return judged.value ? QString::number(*judged.value, 'f', decimals) + unit
                        : QStringLiteral("—");
}

QString Number(double v, int decimals) {
    return QString::number(v, 'f', decimals);
}

}  // namespace

QString MetricTexts::mark(Mark mark) {
    // Without a default label, a compiler that checks enumerations can point out a Mark added
    // later; until it gets a case, it reads as not judged.
    switch (mark) {
        case Mark::Met:
            return tr("达标");
        case Mark::NotMet:
            return tr("未达标");
        case Mark::NotApplicable:
            break;
    }
    return tr("不评判");
}

QString MetricTexts::range(const Range& range, int decimals) {
    // An infinite or NaN bound counts as open. decimals must suit the bounds: 0.65 and 1.35 need
    // 2, since with 0 both would print as 1.
    const bool low = std::isfinite(range.min);
    const bool high = std::isfinite(range.max);
    if (low && high)
        return QStringLiteral("%1 – %2").arg(Number(range.min, decimals),
                                             Number(range.max, decimals));
    if (low)
        return QStringLiteral("≥ %1").arg(Number(range.min, decimals));
    if (high)
        return QStringLiteral("≤ %1").arg(Number(range.max, decimals));
    return QStringLiteral("—");
}

QStringList MetricTexts::headers() {
    // The order must match the cells that Pages::table builds from a MetricRow, and its seven
    // column shares.
    return {tr("平均"), tr("颗粒物"), tr("对象"), tr("指标"), tr("值"), tr("目标"), tr("结果")};
}

QString MetricTexts::group() {
    return tr("全部单元");
}

QString MetricTexts::unitName(const evaluate::UnitName& unit) {
    const QString id = QString::fromStdString(unit.id);
    const QString label = QString::fromStdString(unit.label);
    // Label "A1" with id "u7" gives "A1 (u7)"; with an empty label, "u7" stands alone.
    return label.isEmpty() || label == id ? id : QStringLiteral("%1 (%2)").arg(label, id);
}

// A quantity with a reference gives six rows for each unit and six for the group, so three units
// make 24. One without a reference gives none.
std::vector<MetricRow> MetricRows(const evaluate::Evaluation& evaluation) {
    std::vector<MetricRow> rows;
    for (const evaluate::AveragingResult& averaging : evaluation.averagings) {
        for (const evaluate::QuantityResult& result : averaging.quantities) {
            if (!result.hasReference)
                continue;
            const evaluate::QuantityTargets& t = evaluation.targets.For(result.quantity);
            const QString name = QString::fromStdString(averaging.name);
            // The name is a view, which need not end in a null character, so its length is passed
            // along.
            const QString quantity = QString::fromUtf8(
                evaluate::QuantityName(result.quantity).data(),
                static_cast<qsizetype>(evaluate::QuantityName(result.quantity).size()));
            const auto add = [&](const QString& subject, const QString& metric,
                                 const QString& value, const QString& target, Mark mark) {
                rows.push_back({name, quantity, subject, metric, value, target, mark});
            };
            const QString ug = QStringLiteral(" µg/m³");
            const QString percent = QStringLiteral(" %");
            for (const evaluate::UnitMetrics& m : result.units) {
                const QString unit = MetricTexts::unitName(evaluation.units.at(m.unit));
                add(unit, MetricTexts::tr("斜率"), Figure(m.slope, 3),
                    MetricTexts::range(t.slope, 2), m.slope.mark);
                add(unit, MetricTexts::tr("截距"), Figure(m.intercept, 2, ug),
                    MetricTexts::range(t.intercept, 1) + ug, m.intercept.mark);
                add(unit, QStringLiteral("R²"), Figure(m.rSquared, 3),
                    MetricTexts::range(t.rSquared, 2), m.rSquared.mark);
                add(unit, MetricTexts::tr("在线率"), Figure(m.uptimePercent, 1, percent),
                    MetricTexts::range(t.uptimePercent, 0) + QStringLiteral(" %"),
                    m.uptimePercent.mark);
                // A unit's RMSE is shown without a target; the bound t.rmse stands beside the
                // group's RMSE below.
                add(unit, QStringLiteral("RMSE"), Figure(m.rmse, 2, ug), QStringLiteral("—"),
                    m.rmse.mark);
                add(unit, MetricTexts::tr("配对区间数 n"), QString::number(m.n),
                    QStringLiteral("—"), Mark::NotApplicable);
            }
            const evaluate::GroupMetrics& g = result.group;
            const QString group = MetricTexts::group();
            add(group, QStringLiteral("RMSE"), Figure(g.rmse, 2, ug),
                MetricTexts::range(t.rmse, 0) + ug, g.rmse.mark);
            add(group, QStringLiteral("NRMSE"), Figure(g.nrmsePercent, 1, percent),
                MetricTexts::range(t.nrmsePercent, 0) + QStringLiteral(" %"), g.nrmsePercent.mark);
            // One mark for two figures that have their own rows just above, so value and target
            // stay empty. The row for g.precision does the same for SD and CV.
            add(group, MetricTexts::tr("误差 RMSE/NRMSE"), QString(), QString(), g.error);
            add(group, QStringLiteral("SD"), Figure(g.sd, 2, ug), MetricTexts::range(t.sd, 0) + ug,
                g.sd.mark);
            add(group, QStringLiteral("CV"), Figure(g.cvPercent, 1, percent),
                MetricTexts::range(t.cvPercent, 0) + QStringLiteral(" %"), g.cvPercent.mark);
            add(group, MetricTexts::tr("精密度 SD/CV"), QString(), QString(), g.precision);
        }
    }
    return rows;
}

}  // namespace report
