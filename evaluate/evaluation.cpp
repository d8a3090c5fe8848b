/*
 * Turns the marks of a finished evaluation into one verdict, stopping at the first NotMet among
 * its averagings, quantities and units.
 */
#include "evaluate/evaluation.h"

namespace evaluate {

namespace {

bool Fails(const Judged& judged) {
    return judged.mark == Mark::NotMet;
}

}  // namespace

bool Evaluation::AllMet() const {
    for (const AveragingResult& averaging : averagings) {
        for (const QuantityResult& quantity : averaging.quantities) {
            for (const UnitMetrics& unit : quantity.units) {
                if (Fails(unit.slope) || Fails(unit.intercept) || Fails(unit.rSquared) ||
                    Fails(unit.uptimePercent)) {
                    return false;
                }
            }
            // The group counts through its two combined marks, so a missed rmse does not fail when
            // nrmse is met.
            if (quantity.group.error == Mark::NotMet || quantity.group.precision == Mark::NotMet) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace evaluate
