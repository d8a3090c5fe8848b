/*
 * Builds the limits that figures are judged against; the two quantities differ only in their
 * intercept and RMSE limits.
 */
#include "evaluate/targets.h"

namespace evaluate {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// intercept is a half-width: 5 gives the closed range -5 to 5, while rmse is only an upper limit.
QuantityTargets Epa(double intercept, double rmse) {
    QuantityTargets t;
    t.slope = {0.65, 1.35};
    t.intercept = {-intercept, intercept};
    t.rSquared = {0.70, kInf};
    t.uptimePercent = {75, kInf};
    t.rmse = {-kInf, rmse};
    t.nrmsePercent = {-kInf, 30};
    t.sd = {-kInf, 5};
    t.cvPercent = {-kInf, 30};
    return t;
}

}  // namespace

Targets EpaTargets() {
    Targets targets;
    targets.source =
        "US EPA performance targets for PM2.5 air sensors (2021) and PM10 air sensors (2024), "
        "base testing";
    targets.pm25 = Epa(5, 7);
    targets.pm10 = Epa(10, 14);
    return targets;
}

}  // namespace evaluate
