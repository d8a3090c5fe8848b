#pragma once

#include <QJsonObject>
#include <QString>

#include "evaluate/evaluation.h"

namespace pmcli {

// The evaluation for people: a table per averaging and quantity, each figure beside its
// target and mark, then the verdict.
QString EvaluationText(const evaluate::Evaluation& evaluation);
// One row per figure: averaging,quantity,unit,label,metric,value,min,max,mark,n.
QString EvaluationCsv(const evaluate::Evaluation& evaluation);
// One object: units, averagings with each quantity's figures, targets, notes and verdict;
// numbers at the full precision of a double, null where a figure cannot be computed.
QJsonObject EvaluationJson(const evaluate::Evaluation& evaluation);

}  // namespace pmcli
