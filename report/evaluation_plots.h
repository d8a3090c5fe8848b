#pragma once

#include <vector>

#include "evaluate/evaluation.h"
#include "report/plot_series.h"

class QCustomPlot;

// The plots of one averaging and quantity of an evaluation, as the window shows them and the
// report draws them.
namespace report {

// Each unit's averages against the reference's, paired by interval, with the unit's fit.
std::vector<Scatter> UnitScatters(const evaluate::Evaluation& evaluation,
                                  const evaluate::AveragingResult& averaging,
                                  const evaluate::QuantityResult& result);

// Every unit's averages and the reference's over time, each line broken where an interval
// was not valid.
std::vector<TimeLine> TimeLines(const evaluate::Evaluation& evaluation,
                                const evaluate::AveragingResult& averaging,
                                const evaluate::QuantityResult& result);

std::vector<UptimeBar> UptimeBars(const evaluate::Evaluation& evaluation,
                                  const evaluate::QuantityResult& result);

// "PM2.5 · 1h"
QString PlotHeading(const evaluate::AveragingResult& averaging,
                    const evaluate::QuantityResult& result);

void FillTimePlot(QCustomPlot& plot, const evaluate::Evaluation& evaluation,
                  const evaluate::AveragingResult& averaging,
                  const evaluate::QuantityResult& result);
void FillUptimePlot(QCustomPlot& plot, const evaluate::Evaluation& evaluation,
                    const evaluate::AveragingResult& averaging,
                    const evaluate::QuantityResult& result);

}  // namespace report
