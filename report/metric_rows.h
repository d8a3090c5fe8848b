#pragma once

#include <QCoreApplication>
#include <QString>
#include <vector>

#include "evaluate/evaluation.h"

namespace report {

// One line of the table of figures: a figure of a unit or of the group beside its target and
// its mark. The window's table and the report's are made from the same rows.
struct MetricRow {
    QString averaging;  // "1h"
    QString quantity;   // "PM2.5"
    QString subject;    // a unit's label, or the group
    QString metric;
    QString value;
    QString target;
    evaluate::Mark mark = evaluate::Mark::NotApplicable;
};

class MetricTexts {
    Q_DECLARE_TR_FUNCTIONS(report::MetricTexts)

  public:
    static QString mark(evaluate::Mark mark);
    // "0.65 – 1.35", "≥ 0.70", "≤ 7"; a range open on both sides is no target.
    static QString range(const evaluate::Range& range, int decimals);
    static QStringList headers();
    static QString group();
    static QString unitName(const evaluate::UnitName& unit);
};

// Every figure of every averaging and quantity that has a reference, in the order the
// evaluation holds them: each unit's, then the group's.
std::vector<MetricRow> MetricRows(const evaluate::Evaluation& evaluation);

}  // namespace report
