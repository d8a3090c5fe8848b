#pragma once

#include <QCoreApplication>
#include <memory>

#include "evaluate_command.h"

namespace pmcli {

// A run that draws a report runs on a QApplication (the plots are widgets) on Qt's offscreen
// platform, so that no display is needed; every other run on a QCoreApplication.
std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv);

// --report: the evaluation's PDF.
EvaluationWriter PdfReportWriter();

}  // namespace pmcli
