#pragma once

#include <vector>

#include "evaluate/evaluation.h"
#include "results/run_results.h"

namespace pmcli {

// An evaluation as the results database keeps it: each unit's figures and the group's, per
// averaging and quantity, beside their targets and marks.
std::vector<results::EvaluationRow> EvaluationRows(const evaluate::Evaluation& evaluation);

}  // namespace pmcli
