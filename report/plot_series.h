#pragma once

#include <QColor>
#include <QString>
#include <optional>
#include <vector>

class QCustomPlot;

namespace report {

// One line of averages over time: the interval starts in Unix seconds, NaN where the
// interval was not valid (the line breaks there).
struct TimeLine {
    QString name;
    std::vector<double> seconds;
    std::vector<double> values;
    bool reference = false;
};

struct FitLine {
    double slope = 0;
    double intercept = 0;
    double rSquared = 0;
};

// One unit's averages against the reference's over the intervals where both are valid.
struct Scatter {
    QString title;
    QString xLabel;
    QString yLabel;
    std::vector<double> reference;
    std::vector<double> unit;
    std::optional<FitLine> fit;  // none: too few valid intervals for a fit
};

struct UptimeBar {
    QString name;
    double percent = 0;
};

// The colour of the i-th unit's line, the same in every plot; the reference is black.
QColor UnitColour(int index);

// Each fills a plot that is empty, for the window to show or the report to draw.
void FillScatter(QCustomPlot& plot, const Scatter& scatter);
void FillTimeLines(QCustomPlot& plot, const QString& title, const QString& yLabel,
                   const std::vector<TimeLine>& lines);
void FillUptime(QCustomPlot& plot, const QString& title, const std::vector<UptimeBar>& bars,
                double targetPercent);

}  // namespace report
