/*
 * Turns one averaging and quantity of an evaluation into plain series and passes them, with
 * translated titles and labels, to the fill functions of plot_series.h. The statistics come ready
 * from the evaluation: this code pairs, converts and names them. Series must be in ascending order
 * of startMs, as both the pairing and the search for gaps rely on it. Nothing is kept between
 * calls.
 */
#include "report/evaluation_plots.h"

#include <QCoreApplication>
#include <cmath>
#include <limits>

#include "report/metric_rows.h"

namespace report {
namespace {

// Marked with QT_TRANSLATE_NOOP where used, so that lupdate finds the texts.
QString Tr(const char* text) {
    // The context must equal the one in the QT_TRANSLATE_NOOP marks; with another, the lookup
    // misses and the source text comes back.
    return QCoreApplication::translate("report::Plots", text);
}

QString Name(evaluate::Quantity quantity) {
    const std::string_view name = evaluate::QuantityName(quantity);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QString Micrograms(evaluate::Quantity quantity) {
    return QStringLiteral("%1 (µg/m³)").arg(Name(quantity));
}

// Dividing as double keeps the fraction: 1500 becomes 1.5.
double Seconds(std::int64_t ms) {
    return static_cast<double>(ms) / 1000.0;
}

}  // namespace

QString PlotHeading(const evaluate::AveragingResult& averaging,
                    const evaluate::QuantityResult& result) {
    return QStringLiteral("%1 · %2").arg(Name(result.quantity),
                                         QString::fromStdString(averaging.name));
}

std::vector<Scatter> UnitScatters(const evaluate::Evaluation& evaluation,
                                  const evaluate::AveragingResult& averaging,
                                  const evaluate::QuantityResult& result) {
    std::vector<Scatter> scatters;
    for (const evaluate::UnitMetrics& m : result.units) {
        Scatter s;
        const QString unit = MetricTexts::unitName(evaluation.units.at(m.unit));
        s.title = QStringLiteral("%1 · %2").arg(unit, PlotHeading(averaging, result));
        s.xLabel =
            Tr(QT_TRANSLATE_NOOP("report::Plots", "参考 %1")).arg(Micrograms(result.quantity));
        s.yLabel = Micrograms(result.quantity);
        // Both series are in time order: pair them by the interval's start.
        auto r = result.reference.begin();
        for (const evaluate::AveragePoint& p : m.averages) {
            // r moves forward only, so a unit's points are paired in one pass. With reference
            // starts at 0 h and 2 h and unit starts at 0, 1 and 2 h, the point at 1 h finds r
            // already at 2 h and is left out; the others pair.
            while (r != result.reference.end() && r->startMs < p.startMs)
                ++r;
            if (r != result.reference.end() && r->startMs == p.startMs) {
                s.reference.push_back(r->value);
                s.unit.push_back(p.value);
            }
        }
        // The fit is taken over as evaluated, not recomputed from the pairs above.
        if (m.fit)
            s.fit = FitLine{m.fit->slope, m.fit->intercept, m.fit->rSquared};
        scatters.push_back(std::move(s));
    }
    return scatters;
}

std::vector<TimeLine> TimeLines(const evaluate::Evaluation& evaluation,
                                const evaluate::AveragingResult& averaging,
                                const evaluate::QuantityResult& result) {
    const auto line = [&](const QString& name, const std::vector<evaluate::AveragePoint>& points,
                          bool reference) {
        TimeLine l{name, {}, {}, reference};
        for (std::size_t i = 0; i < points.size(); ++i) {
            // A missing interval between two valid ones breaks the line.
            if (i > 0 && points[i].startMs - points[i - 1].startMs > averaging.intervalMs) {
                // One NaN is enough however long the gap. With intervals of 1 h and points at 0 h
                // and 3 h it goes in at 1 h, so the keys still ascend, as FillTimeLines requires.
                l.seconds.push_back(Seconds(points[i - 1].startMs + averaging.intervalMs));
                l.values.push_back(std::numeric_limits<double>::quiet_NaN());
            }
            l.seconds.push_back(Seconds(points[i].startMs));
            l.values.push_back(points[i].value);
        }
        return l;
    };
    std::vector<TimeLine> lines;
    for (const evaluate::UnitMetrics& m : result.units)
        lines.push_back(
            line(MetricTexts::unitName(evaluation.units.at(m.unit)), m.averages, false));
    // The reference goes in last, so it is drawn over the units' lines.
    lines.push_back(line(Tr(QT_TRANSLATE_NOOP("report::Plots", "参考")), result.reference, true));
    return lines;
}

std::vector<UptimeBar> UptimeBars(const evaluate::Evaluation& evaluation,
                                  const evaluate::QuantityResult& result) {
    std::vector<UptimeBar> bars;
    for (const evaluate::UnitMetrics& m : result.units) {
        // Bars take the label alone, or the id where the label is empty, not the longer form of
        // unitName. A missing uptime becomes 0 and looks the same as a measured 0 %.
        bars.push_back({QString::fromStdString(evaluation.units.at(m.unit).label.empty()
                                                   ? evaluation.units.at(m.unit).id
                                                   : evaluation.units.at(m.unit).label),
                        m.uptimePercent.value.value_or(0)});
    }
    return bars;
}

void FillTimePlot(QCustomPlot& plot, const evaluate::Evaluation& evaluation,
                  const evaluate::AveragingResult& averaging,
                  const evaluate::QuantityResult& result) {
    FillTimeLines(
        plot,
        Tr(QT_TRANSLATE_NOOP("report::Plots", "时间序列 · %1")).arg(PlotHeading(averaging, result)),
        Micrograms(result.quantity), TimeLines(evaluation, averaging, result));
}

void FillUptimePlot(QCustomPlot& plot, const evaluate::Evaluation& evaluation,
                    const evaluate::AveragingResult& averaging,
                    const evaluate::QuantityResult& result) {
    // A target without a lower bound holds a non-finite min, which has no place on the axis; the
    // line then lies at 0.
    const double target = evaluation.targets.For(result.quantity).uptimePercent.min;
    FillUptime(
        plot,
        Tr(QT_TRANSLATE_NOOP("report::Plots", "在线率 · %1")).arg(PlotHeading(averaging, result)),
        UptimeBars(evaluation, result), std::isfinite(target) ? target : 0);
}

}  // namespace report
