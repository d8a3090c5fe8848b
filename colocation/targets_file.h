#pragma once

#include <QString>
#include <optional>

#include "colocation/input_error.h"
#include "evaluate/targets.h"

namespace colocation {

// A file of one's own targets, JSON: {"source": "...", "pm25": {"slope": [0.65, 1.35],
// "r_squared": [0.7, null], ...}, "pm10": {...}}. Each range is [min, max], null for an open
// side; what the file leaves out keeps the EPA's figure. Keys: slope, intercept, r_squared,
// uptime_percent, rmse, nrmse_percent, sd, cv_percent.
std::optional<evaluate::Targets> ReadTargets(const QString& path, InputError& error);

// The key of each target in that file, in the order reports list them.
struct TargetKey {
    const char* key;
    evaluate::Range evaluate::QuantityTargets::*range;
};
extern const TargetKey kTargetKeys[8];

}  // namespace colocation
