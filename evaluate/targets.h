#pragma once

#include <limits>
#include <string>

#include "evaluate/quantity.h"

// What each figure must reach, per quantity.
namespace evaluate {

// A closed range; an open side is infinite.
struct Range {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();

    bool Contains(double value) const { return value >= min && value <= max; }
};

struct QuantityTargets {
    Range slope;
    Range intercept;  // µg/m³
    Range rSquared;
    Range uptimePercent;
    // Error: met when RMSE or NRMSE is within its range.
    Range rmse;  // µg/m³
    Range nrmsePercent;
    // Precision: met when SD or CV is within its range.
    Range sd;  // µg/m³
    Range cvPercent;
};

struct Targets {
    // Where the figures come from, as a report names it.
    std::string source;
    QuantityTargets pm25;
    QuantityTargets pm10;

    const QuantityTargets& For(Quantity quantity) const {
        return quantity == Quantity::Pm25 ? pm25 : pm10;
    }
    QuantityTargets& For(Quantity quantity) { return quantity == Quantity::Pm25 ? pm25 : pm10; }
};

// The US EPA's base-testing targets for PM2.5 air sensors (2021) and for PM10 (2024).
Targets EpaTargets();

}  // namespace evaluate
