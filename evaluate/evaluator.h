#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "evaluate/evaluation.h"
#include "evaluate/quantity.h"
#include "evaluate/targets.h"

// A streaming evaluator: fed one row at a time, in any number of calls, it keeps one
// accumulator per unit, interval and quantity, never the rows. Intervals are aligned to the
// Unix epoch (hours and days in UTC).
//
// An interval's average is valid with at least 75 % of the readings its polling period
// expects: good readings × 4 × period ≥ 3 × interval, in whole milliseconds. A reference
// whose period is not shorter than the interval (an hourly export at 1 h) is taken as given:
// any value in the interval makes it valid.
namespace evaluate {

struct EvaluatorSettings {
    std::vector<std::int64_t> intervalsMs{3'600'000, 86'400'000};
    // The units' polling period; empty: each unit's most common step between its rows.
    std::optional<std::int64_t> pollingPeriodMs;
    Targets targets = EpaTargets();
};

class Evaluator {
  public:
    explicit Evaluator(EvaluatorSettings settings);
    ~Evaluator();
    Evaluator(const Evaluator&) = delete;
    Evaluator& operator=(const Evaluator&) = delete;

    // A unit of the records; returns the index its rows are added under. The same id twice
    // returns the first index.
    std::size_t AddUnit(const UnitName& name);
    std::optional<std::size_t> FindUnit(const std::string& id) const;

    // One row of a unit: only a good row's values count, a bad one only shows in the notes.
    void AddReading(std::size_t unit, std::int64_t timeMs, const Values& values, bool good);

    // One row of a reference file.
    void AddReference(std::int64_t timeMs, const Values& values);

    // The figures so far. With referenceUnit, that unit is the reference and not judged; else
    // the reference's rows are those given to AddReference. referenceName says what it is.
    Evaluation Finish(const std::string& referenceName,
                      std::optional<std::size_t> referenceUnit = std::nullopt) const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The name of an interval as options and reports write it: "10min", "1h", "24h", "90s".
std::string IntervalName(std::int64_t intervalMs);

}  // namespace evaluate
