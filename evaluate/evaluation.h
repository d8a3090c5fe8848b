#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "evaluate/quantity.h"
#include "evaluate/targets.h"

// The result of a co-location evaluation, as plain values: what a text, a JSON file, a table or
// a report is made from. Times are milliseconds since the Unix epoch, UTC.
namespace evaluate {

// A unit told apart by its port and address ("/dev/ttyUSB0@1"), and the name people read
// (a rig's label, or the id again).
struct UnitName {
    std::string id;
    std::string label;
};

// Met, not met, or not to be judged here (precision with fewer than three units, a quantity
// without reference values). Only NotMet fails a verdict.
enum class Mark { Met, NotMet, NotApplicable };

// A figure beside its mark; empty where it cannot be computed (no valid interval, no spread
// in the reference), which is then NotMet unless the figure is not applicable.
struct Judged {
    std::optional<double> value;
    Mark mark = Mark::NotApplicable;
};

// One valid interval's average: the interval's start and the mean of its good readings.
struct AveragePoint {
    std::int64_t startMs = 0;
    double value = 0;
};

// Ordinary least squares of a unit's averages (y) on the reference's (x).
struct Fit {
    double slope = 0;
    double intercept = 0;
    double rSquared = 0;  // Pearson r²
};

struct UnitMetrics {
    std::size_t unit = 0;            // index into Evaluation::units
    std::size_t validIntervals = 0;  // the unit's intervals with enough good readings
    std::size_t n = 0;               // intervals valid for both the unit and the reference
    std::optional<Fit> fit;          // empty with fewer than two pairs or a flat reference
    Judged slope;
    Judged intercept;
    Judged rSquared;
    Judged uptimePercent;                // valid intervals / expected intervals × 100
    Judged rmse;                         // this unit against the reference; reported, not judged
    std::vector<AveragePoint> averages;  // every valid interval, in time order
};

struct GroupMetrics {
    Judged rmse;                       // over all units' pairs
    Judged nrmsePercent;               // rmse / mean of the reference over those pairs × 100
    Mark error = Mark::NotApplicable;  // rmse or nrmse met
    std::size_t pairs = 0;
    std::optional<double> referenceMean;
    Judged sd;                             // over the intervals where every unit is valid
    Judged cvPercent;                      // sd / mean of those averages × 100
    Mark precision = Mark::NotApplicable;  // sd or cv met; needs three units
    std::size_t precisionIntervals = 0;
};

struct QuantityResult {
    Quantity quantity = Quantity::Pm25;
    bool hasReference = false;            // the reference gave at least one valid interval
    std::vector<UnitMetrics> units;       // in the order of Evaluation::units
    std::vector<AveragePoint> reference;  // the reference's valid intervals, in time order
    GroupMetrics group;
};

struct AveragingResult {
    std::int64_t intervalMs = 0;
    std::string name;                        // "1h", "24h", "10min"
    std::size_t expectedIntervals = 0;       // covered by the period, 3/4 at least at either end
    std::vector<QuantityResult> quantities;  // PM2.5, then PM10

    const QuantityResult& For(Quantity quantity) const {
        return quantities[static_cast<std::size_t>(quantity)];
    }
};

// What the input held that the figures leave out.
struct InputNotes {
    std::size_t rows = 0;         // rows handed to the evaluator, the reference's included
    std::size_t badReadings = 0;  // rows whose exchange was not good
    std::size_t duplicates = 0;   // a unit's row at the same time as its row before, skipped
    std::size_t outOfOrder = 0;   // a unit's row earlier than its row before, still counted
};

struct Evaluation {
    std::vector<UnitName> units;             // the units judged (a reference unit is not one)
    std::vector<std::int64_t> unitPeriodMs;  // each unit's polling period, as the rows show it
    std::string reference;                   // what the reference is: a file, or a unit's id
    std::int64_t referencePeriodMs = 0;
    std::optional<std::int64_t> firstMs;  // the period: the first and last row of the units
    std::optional<std::int64_t> lastMs;
    Targets targets;
    std::vector<AveragingResult> averagings;  // in the order asked
    InputNotes notes;

    // Met when no mark of any averaging is NotMet.
    bool AllMet() const;
};

}  // namespace evaluate
