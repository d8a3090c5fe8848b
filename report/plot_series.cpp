/*
 * Draws prepared series into a QCustomPlot: a scatter against the reference, lines over time, or
 * uptime bars. Each fill function first puts its title above the axes, then adds graphs and items
 * and sets the ranges. It adds to the layout and clears nothing, so a plot must not be filled
 * twice. The elements made with new belong to the plot, which deletes them.
 */
#include "report/plot_series.h"

#include <qcustomplot.h>
#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <cmath>

namespace report {
namespace {

// Marked with QT_TRANSLATE_NOOP where used, so that lupdate finds the texts.
QString Tr(const char* text) {
    return QCoreApplication::translate("report::Plots", text);
}

double LargestOf(const std::vector<double>& values, double floor) {
    double largest = floor;
    for (const double v : values) {
        // NaN and infinity would spoil an axis range; an empty list gives floor.
        if (std::isfinite(v))
            largest = std::max(largest, v);
    }
    return largest;
}

void Title(QCustomPlot& plot, const QString& title) {
    // The new row 0 pushes the axes down to row 1; without it cell 0,0 would be taken.
    plot.plotLayout()->insertRow(0);
    auto* text = new QCPTextElement(&plot, title, QFont(plot.font().family(), 10, QFont::Bold));
    plot.plotLayout()->addElement(0, 0, text);
}

}  // namespace

QColor UnitColour(int index) {
    static const std::array<QColor, 8> colours = {
        QColor(31, 119, 180),  QColor(214, 39, 40), QColor(44, 160, 44),   QColor(255, 127, 14),
        QColor(148, 103, 189), QColor(140, 86, 75), QColor(227, 119, 194), QColor(23, 190, 207)};
    // The colours repeat after eight: index 8 looks like index 0.
    return colours[static_cast<std::size_t>(index) % colours.size()];
}

void FillScatter(QCustomPlot& plot, const Scatter& scatter) {
    Title(plot, scatter.title);
    plot.xAxis->setLabel(scatter.xLabel);
    plot.yAxis->setLabel(scatter.yLabel);
    // One limit for both axes makes the 1:1 line the diagonal. Largest values of 40 and 50 give
    // 52.5; without values it is 1.05, so the range is never empty.
    const double top =
        1.05 * std::max(LargestOf(scatter.reference, 1.0), LargestOf(scatter.unit, 1.0));
    plot.xAxis->setRange(0, top);
    plot.yAxis->setRange(0, top);

    QCPGraph* points = plot.addGraph();
    points->setName(Tr(QT_TRANSLATE_NOOP("report::Plots", "平均值")));
    points->setLineStyle(QCPGraph::lsNone);
    points->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, UnitColour(0), 4));
    points->setData(QVector<double>(scatter.reference.begin(), scatter.reference.end()),
                    QVector<double>(scatter.unit.begin(), scatter.unit.end()));

    QCPGraph* identity = plot.addGraph();
    identity->setName(QStringLiteral("1:1"));
    identity->setPen(QPen(Qt::gray, 1, Qt::DashLine));
    identity->setData({0, top}, {0, top});

    if (scatter.fit) {
        const FitLine& f = *scatter.fit;
        QCPGraph* fit = plot.addGraph();
        fit->setName(Tr(QT_TRANSLATE_NOOP("report::Plots", "拟合")));
        fit->setPen(QPen(QColor(200, 40, 40), 1.5));
        fit->setData({0, top}, {f.intercept, f.intercept + f.slope * top});
        auto* equation = new QCPItemText(&plot);
        equation->setPositionAlignment(Qt::AlignTop | Qt::AlignLeft);
        // Placed as a fraction of the axes' rectangle, so the text stays in the top left corner
        // whatever the data range.
        equation->position->setType(QCPItemPosition::ptAxisRectRatio);
        equation->position->setCoords(0.03, 0.03);
        equation->setTextAlignment(Qt::AlignLeft);
        equation->setBrush(Qt::white);
        equation->setPadding(QMargins(4, 2, 4, 2));
        // The sign is written apart from the number: slope 0.98 and intercept −1.5 read "y =
        // 0.980x − 1.50".
        equation->setText(QStringLiteral("y = %1x %2 %3\nR² = %4")
                              .arg(f.slope, 0, 'f', 3)
                              .arg(f.intercept < 0 ? QStringLiteral("−") : QStringLiteral("+"))
                              .arg(std::abs(f.intercept), 0, 'f', 2)
                              .arg(f.rSquared, 0, 'f', 3));
    } else {
        auto* none = new QCPItemText(&plot);
        none->setPositionAlignment(Qt::AlignTop | Qt::AlignLeft);
        none->position->setType(QCPItemPosition::ptAxisRectRatio);
        none->position->setCoords(0.03, 0.03);
        none->setText(Tr(QT_TRANSLATE_NOOP("report::Plots", "有效区间不足，无法拟合")));
    }
    plot.legend->setVisible(true);
    // Inset 0 is the legend; the bottom right keeps it clear of the text in the top left.
    plot.axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignBottom | Qt::AlignRight);
}

void FillTimeLines(QCustomPlot& plot, const QString& title, const QString& yLabel,
                   const std::vector<TimeLine>& lines) {
    Title(plot, title);
    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    ticker->setDateTimeSpec(Qt::UTC);
    ticker->setDateTimeFormat(QStringLiteral("MM-dd HH:mm"));
    plot.xAxis->setTicker(ticker);
    plot.xAxis->setLabel(Tr(QT_TRANSLATE_NOOP("report::Plots", "时间 (UTC)")));
    plot.yAxis->setLabel(yLabel);
    int unit = 0;
    for (const TimeLine& line : lines) {
        QCPGraph* graph = plot.addGraph();
        graph->setName(line.name);
        // unit advances only for lines that are not the reference, so a unit keeps its colour
        // wherever the reference stands in the list.
        graph->setPen(line.reference ? QPen(Qt::black, 2) : QPen(UnitColour(unit++), 1));
        graph->setAdaptiveSampling(false);
        // The last argument says that the keys already ascend, so no sort is done; the caller must
        // see to that.
        graph->setData(QVector<double>(line.seconds.begin(), line.seconds.end()),
                       QVector<double>(line.values.begin(), line.values.end()), true);
    }
    // Must come before the limits below, which it would overwrite. A largest value of 80 gives an
    // upper limit of 84; low data still get at least 1.
    plot.rescaleAxes();
    plot.yAxis->setRangeLower(0);
    plot.yAxis->setRangeUpper(std::max(1.0, plot.yAxis->range().upper * 1.05));
    // The legend in a row of its own below the axes, where it covers no line.
    plot.legend->setVisible(true);
    plot.legend->setFillOrder(QCPLegend::foColumnsFirst);
    // The legend leaves the inset over the axes for the next free row, 2 after title and axes. The
    // tiny stretch factor leaves nearly all the height to the axes.
    plot.axisRect()->insetLayout()->take(plot.legend);
    const int row = plot.plotLayout()->rowCount();
    plot.plotLayout()->addElement(row, 0, plot.legend);
    plot.plotLayout()->setRowStretchFactor(row, 0.001);
    plot.plotLayout()->simplify();
}

void FillUptime(QCustomPlot& plot, const QString& title, const std::vector<UptimeBar>& bars,
                double targetPercent) {
    Title(plot, title);
    auto* shown = new QCPBars(plot.xAxis, plot.yAxis);
    shown->setPen(Qt::NoPen);
    shown->setBrush(UnitColour(0));
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const double at = static_cast<double>(i + 1);
        shown->addData(at, bars[i].percent);
        ticker->addTick(at, bars[i].name);
    }
    plot.xAxis->setTicker(ticker);
    // Bars stand at 1, 2, 3 and so on; three of them give a range from 0.4 to 3.6, with space
    // beside the outer ones.
    plot.xAxis->setRange(0.4, static_cast<double>(bars.size()) + 0.6);
    plot.yAxis->setRange(0, 105);
    plot.yAxis->setLabel(Tr(QT_TRANSLATE_NOOP("report::Plots", "在线率 (%)")));
    auto* target = new QCPItemStraightLine(&plot);
    target->setPen(QPen(QColor(200, 40, 40), 1, Qt::DashLine));
    // The item runs on endlessly through both points, so equal heights give a level line across
    // the whole plot; the x values need only differ.
    target->point1->setCoords(0, targetPercent);
    target->point2->setCoords(1, targetPercent);
}

}  // namespace report
