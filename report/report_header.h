#pragma once

#include <QCoreApplication>
#include <QStringList>

#include "evaluate/evaluation.h"

namespace report {

// The lines that open a report: the tool and its version, what was judged, against what,
// over which period, how it was averaged and the targets' source.
class ReportHeader {
    Q_DECLARE_TR_FUNCTIONS(report::ReportHeader)

  public:
    static QString title();
    static QStringList lines(const evaluate::Evaluation& evaluation);
};

}  // namespace report
