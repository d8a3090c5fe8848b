#pragma once

#include <QString>

#include "evaluate/evaluation.h"

namespace report {

// Writes the report of an evaluation to path as a PDF of vector pages with searchable text:
// what was judged and against what, the table of figures and marks, and for each averaging
// and quantity with a reference the time series, the uptime and each unit's scatter with its
// fit. The file appears whole or not at all. Needs a QApplication (the offscreen platform
// serves: no display is needed). Empty when written, else the reason.
QString WritePdfReport(const evaluate::Evaluation& evaluation, const QString& path);

}  // namespace report
