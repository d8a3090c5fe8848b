/*
 * Reduces the timed rows of units and a reference to sums and counts per interval as they arrive,
 * then judges the averages against targets. State::Add puts a row into one slot for each averaging
 * length and notes the step since the latest row, from which Period later tells the polling
 * period. Finish reads this state without changing it: it averages the intervals that are complete
 * enough, pairs units with the reference by interval index and fills in figures and marks. A unit
 * must be added before its readings, which go by the index AddUnit returns.
 */
#include "evaluate/evaluator.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <utility>

#include "evaluate/least_squares.h"

namespace evaluate {

namespace {

constexpr std::size_t kQuantityCount = kQuantities.size();

// Steps between rows are counted to the nearest 10 ms, so that a polling loop's jitter falls
// into one bin.
constexpr std::int64_t kStepBinMs = 10;

// Rounds down where plain division rounds towards zero, so that times just before the epoch get
// index -1 and do not share interval 0 with those just after it.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

// Each quantity has its own count, since a row may carry one value and lack the other.
struct Accumulator {
    std::array<std::int64_t, kQuantityCount> count{};
    std::array<double, kQuantityCount> sum{};
};

// One averaging's accumulators of one series, keyed by interval index. Rows mostly come in
// time order, so the last slot used is kept at hand.
struct Intervals {
    std::int64_t intervalMs = 0;
    std::map<std::int64_t, Accumulator> slots;
    std::int64_t lastIndex = 0;
    // Points into slots. A std::map leaves its elements in place when others are inserted, so the
    // pointer holds while the map grows.
    Accumulator* last = nullptr;

    // Creates the slot when the interval is new, so Add calls it only once it has a value to
    // store.
    Accumulator& At(std::int64_t timeMs) {
        const std::int64_t index = FloorDiv(timeMs, intervalMs);
        if (last == nullptr || index != lastIndex) {
            last = &slots[index];
            lastIndex = index;
        }
        return *last;
    }
};

// A unit's or the reference's rows, reduced as they come.
struct Series {
    // In the order of the settings' intervalsMs; Finish picks an entry by that position.
    std::vector<Intervals> averagings;
    // The latest time so far, not that of the row before: a late row leaves it alone.
    std::optional<std::int64_t> lastTime;
    std::optional<std::int64_t> firstTime;
    std::optional<std::int64_t> finalTime;
    std::map<std::int64_t, std::size_t> steps;  // step bin -> how often
    // Set by a finite value in a good row; for the reference, Finish reports it as hasReference.
    std::array<bool, kQuantityCount> anyValue{};

    explicit Series(const std::vector<std::int64_t>& intervalsMs) {
        for (std::int64_t ms : intervalsMs) {
            Intervals intervals;
            intervals.intervalMs = ms;
            averagings.push_back(std::move(intervals));
        }
    }

    // The most common step, the shorter one on a tie; 0 when no two rows tell it.
    std::int64_t Period() const {
        std::int64_t best = 0;
        std::size_t bestCount = 0;
        for (const auto& [bin, count] : steps) {
            // The map runs from short to long steps, so a strict comparison keeps the shorter one
            // on a tie.
            if (count > bestCount) {
                best = bin;
                bestCount = count;
            }
        }
        return best * kStepBinMs;
    }
};

struct Unit {
    UnitName name;
    Series series;
};

// The valid intervals' means of one series for one averaging and quantity.
std::map<std::int64_t, double> ValidMeans(const Intervals& intervals, std::size_t quantity,
                                          std::int64_t periodMs, bool givenAsIs) {
    std::map<std::int64_t, double> means;
    const std::int64_t intervalMs = intervals.intervalMs;
    for (const auto& [index, slot] : intervals.slots) {
        const std::int64_t count = slot.count[quantity];
        if (count == 0) {
            continue;
        }
        bool valid = false;
        // With rows no more frequent than the intervals, a single reading is all an interval can
        // hold, and it suffices.
        if (givenAsIs || periodMs >= intervalMs) {
            valid = true;
        } else if (periodMs > 0) {
            // Three quarters of the readings must be there, tested in whole numbers. At a 60 s
            // period an hour needs 45: 45 * 4 * 60,000 equals 3 * 3,600,000, and 44 fall short. A
            // period of 0, as after a single row, leaves the interval invalid.
            valid = count * 4 * periodMs >= 3 * intervalMs;
        }
        if (valid) {
            means.emplace(index, slot.sum[quantity] / static_cast<double>(count));
        }
    }
    return means;
}

// A figure that could not be computed counts as NotMet, so missing data cannot pass a target.
Judged Within(std::optional<double> value, const Range& range) {
    Judged judged;
    judged.value = value;
    judged.mark = value && range.Contains(*value) ? Mark::Met : Mark::NotMet;
    return judged;
}

// Shows a figure without judging it; its mark never fails AllMet.
Judged Reported(std::optional<double> value) {
    Judged judged;
    judged.value = value;
    judged.mark = Mark::NotApplicable;
    return judged;
}

// One met target of the two is enough. Anything else gives NotMet, even two marks that are
// NotApplicable, so it is called only where both were judged.
Mark Either(const Judged& a, const Judged& b) {
    return a.mark == Mark::Met || b.mark == Mark::Met ? Mark::Met : Mark::NotMet;
}

std::vector<AveragePoint> Points(const std::map<std::int64_t, double>& means,
                                 std::int64_t intervalMs) {
    std::vector<AveragePoint> points;
    points.reserve(means.size());
    for (const auto& [index, value] : means) {
        // Undoes FloorDiv: index times length is the interval's start. The map's order makes the
        // points run in time order.
        points.push_back({index * intervalMs, value});
    }
    return points;
}

}  // namespace

struct Evaluator::State {
    EvaluatorSettings settings;
    std::vector<Unit> units;
    std::map<std::string, std::size_t> unitIndex;
    Series reference;
    InputNotes notes;

    // reference is built from the member settings, not from s, which has been moved from by then.
    // This relies on settings being declared before reference.
    explicit State(EvaluatorSettings s) : settings(std::move(s)), reference(settings.intervalsMs) {}

    void Add(Series& series, std::int64_t timeMs, const Values& values, bool good) {
        ++notes.rows;
        if (series.lastTime) {
            // A repeated time is dropped whole, before its values or its good flag are looked at.
            if (timeMs == *series.lastTime) {
                ++notes.duplicates;
                return;
            }
            if (timeMs < *series.lastTime) {
                ++notes.outOfOrder;
            } else {
                const std::int64_t step = timeMs - *series.lastTime;
                // Half a bin is added to round to the nearest: steps of 59,996 and 60,004 ms both
                // go to bin 6000. Late rows give no step.
                ++series.steps[(step + kStepBinMs / 2) / kStepBinMs];
            }
        }
        if (!series.lastTime || timeMs > *series.lastTime) {
            series.lastTime = timeMs;
        }
        if (!series.firstTime || timeMs < *series.firstTime) {
            series.firstTime = timeMs;
        }
        if (!series.finalTime || timeMs > *series.finalTime) {
            series.finalTime = timeMs;
        }
        // Returns only after the times are noted, so a failed exchange still counts for the period
        // and the polling step but adds nothing to the averages.
        if (!good) {
            ++notes.badReadings;
            return;
        }
        // The order must match the numeric values of Quantity, because Finish uses those to index
        // count, sum and anyValue.
        std::array<const std::optional<double>*, kQuantityCount> given{&values.pm25, &values.pm10};
        for (Intervals& intervals : series.averagings) {
            Accumulator* slot = nullptr;
            for (std::size_t q = 0; q < kQuantityCount; ++q) {
                if (*given[q] && std::isfinite(**given[q])) {
                    // The slot is looked up at the first finite value, so a row without one
                    // creates no empty interval.
                    if (slot == nullptr) {
                        slot = &intervals.At(timeMs);
                    }
                    ++slot->count[q];
                    slot->sum[q] += **given[q];
                }
            }
        }
        for (std::size_t q = 0; q < kQuantityCount; ++q) {
            if (*given[q] && std::isfinite(**given[q])) {
                series.anyValue[q] = true;
            }
        }
    }
};

Evaluator::Evaluator(EvaluatorSettings settings)
    : state_(std::make_unique<State>(std::move(settings))) {}

// Defined here because the unique_ptr needs the complete State to delete it.
Evaluator::~Evaluator() = default;

// An id already known gives back its index, and the name first given stays.
std::size_t Evaluator::AddUnit(const UnitName& name) {
    if (auto found = FindUnit(name.id)) {
        return *found;
    }
    const std::size_t index = state_->units.size();
    state_->units.push_back({name, Series(state_->settings.intervalsMs)});
    state_->unitIndex.emplace(name.id, index);
    return index;
}

std::optional<std::size_t> Evaluator::FindUnit(const std::string& id) const {
    auto it = state_->unitIndex.find(id);
    if (it == state_->unitIndex.end()) {
        return std::nullopt;
    }
    return it->second;
}

void Evaluator::AddReading(std::size_t unit, std::int64_t timeMs, const Values& values, bool good) {
    // at throws std::out_of_range for an index that AddUnit did not return.
    state_->Add(state_->units.at(unit).series, timeMs, values, good);
}

void Evaluator::AddReference(std::int64_t timeMs, const Values& values) {
    state_->Add(state_->reference, timeMs, values, true);
}

Evaluation Evaluator::Finish(const std::string& referenceName,
                             std::optional<std::size_t> referenceUnit) const {
    const State& s = *state_;
    Evaluation result;
    result.targets = s.settings.targets;
    result.reference = referenceName;
    result.notes = s.notes;

    // From here on units are numbered by their place in judged, which matches result.units and
    // periods. With units 0, 1 and 2 and unit 1 as the reference, unit 2 becomes 1.
    std::vector<const Unit*> judged;
    for (std::size_t i = 0; i < s.units.size(); ++i) {
        if (referenceUnit && *referenceUnit == i) {
            continue;
        }
        judged.push_back(&s.units[i]);
        result.units.push_back(s.units[i].name);
    }
    const Series& reference = referenceUnit ? s.units.at(*referenceUnit).series : s.reference;
    const bool referenceAsIs = !referenceUnit;

    std::vector<std::int64_t> periods;
    for (const Unit* unit : judged) {
        // A polling period from the settings overrides the one the rows show.
        const std::int64_t period = s.settings.pollingPeriodMs.value_or(unit->series.Period());
        periods.push_back(period);
        // A unit without rows has no say in the period, and the reference's rows do not stretch it
        // either.
        if (unit->series.firstTime) {
            if (!result.firstMs || *unit->series.firstTime < *result.firstMs) {
                result.firstMs = unit->series.firstTime;
            }
            if (!result.lastMs || *unit->series.finalTime > *result.lastMs) {
                result.lastMs = unit->series.finalTime;
            }
        }
    }
    result.unitPeriodMs = periods;
    std::int64_t shortestPeriod = 0;
    for (std::int64_t period : periods) {
        // Periods of 0 are unknown and passed over; otherwise one such unit would set the shortest
        // to 0.
        if (period > 0 && (shortestPeriod == 0 || period < shortestPeriod)) {
            shortestPeriod = period;
        }
    }
    // The set polling period describes units, so it applies to a reference unit, while a separate
    // reference goes by its own steps.
    result.referencePeriodMs = referenceUnit
                                   ? s.settings.pollingPeriodMs.value_or(reference.Period())
                                   : reference.Period();

    for (std::size_t k = 0; k < s.settings.intervalsMs.size(); ++k) {
        const std::int64_t intervalMs = s.settings.intervalsMs[k];
        AveragingResult averaging;
        averaging.intervalMs = intervalMs;
        averaging.name = IntervalName(intervalMs);
        // The intervals expected: those the period covers, one at either end only when three
        // quarters of it lie within the period, so that a test started at 10:23 is not
        // held to a first day it could not fill.
        std::int64_t firstExpected = 0;
        // Starts below firstExpected, which stands for an empty range when no unit has a row.
        std::int64_t lastExpected = -1;
        if (result.firstMs) {
            const std::int64_t from = *result.firstMs;
            const std::int64_t to = *result.lastMs + shortestPeriod;  // the last row's share
            firstExpected = FloorDiv(from, intervalMs);
            // to is exclusive, hence the 1 ms taken off: rows each minute from 10:00 to 10:59 end
            // at 11:00 and must not open the hour from 11:00.
            lastExpected = FloorDiv(to - 1, intervalMs);
            auto covered = [&](std::int64_t index) {
                const std::int64_t start = std::max(from, index * intervalMs);
                const std::int64_t end = std::min(to, (index + 1) * intervalMs);
                // A start at 10:15 leaves 45 minutes of the hour, 45 * 4 = 3 * 60, and keeps it; a
                // start at 10:23 leaves 37 and drops it.
                return (end - start) * 4 >= 3 * intervalMs;
            };
            if (!covered(firstExpected)) {
                ++firstExpected;
            }
            // If the period lies in one interval and that was dropped above, the range is already
            // empty and must not be cut again.
            if (lastExpected >= firstExpected && !covered(lastExpected)) {
                --lastExpected;
            }
            if (lastExpected >= firstExpected) {
                averaging.expectedIntervals =
                    static_cast<std::size_t>(lastExpected - firstExpected + 1);
            }
        }
        for (Quantity quantity : kQuantities) {
            const auto q = static_cast<std::size_t>(quantity);
            const QuantityTargets& targets = s.settings.targets.For(quantity);
            QuantityResult out;
            out.quantity = quantity;
            out.hasReference = reference.anyValue[q];
            // A reference already averaged to the interval (an hourly export) is taken as
            // given; a finer one, and a reference unit, follow the completeness rule.
            const bool refGiven = referenceAsIs && result.referencePeriodMs >= intervalMs;
            // For 24 h averages an hourly reference is the finer kind, and a day needs 18 of its
            // values.
            const auto refMeans =
                ValidMeans(reference.averagings[k], q, result.referencePeriodMs, refGiven);
            out.reference = Points(refMeans, intervalMs);

            // Kept for all units, since the precision figures below need them side by side.
            std::vector<std::map<std::int64_t, double>> unitMeans;
            double sumSquares = 0;
            double sumReference = 0;
            std::size_t pairs = 0;
            for (std::size_t u = 0; u < judged.size(); ++u) {
                unitMeans.push_back(
                    ValidMeans(judged[u]->series.averagings[k], q, periods[u], false));
                // A reference into unitMeans, good until the next push_back in the following
                // round.
                const auto& means = unitMeans.back();
                UnitMetrics metrics;
                metrics.unit = u;
                metrics.validIntervals = means.size();
                metrics.averages = Points(means, intervalMs);
                std::vector<double> xs;
                std::vector<double> ys;
                double unitSquares = 0;
                for (const auto& [index, value] : means) {
                    auto ref = refMeans.find(index);
                    // An interval without a reference value still counts as valid for the unit,
                    // but enters neither the fit nor the errors.
                    if (ref == refMeans.end()) {
                        continue;
                    }
                    xs.push_back(ref->second);
                    ys.push_back(value);
                    const double d = value - ref->second;
                    unitSquares += d * d;
                    // A reference value is added once for each unit paired with it, so that the
                    // mean covers the same pairs as the squares.
                    sumReference += ref->second;
                }
                metrics.n = xs.size();
                sumSquares += unitSquares;
                pairs += xs.size();
                metrics.fit = FitLine(xs, ys);
                std::optional<double> uptime;
                if (averaging.expectedIntervals > 0) {
                    // Both ends are included. Counting only expected intervals keeps the figure at
                    // 100 or below, as a valid interval outside the range adds nothing.
                    const auto inPeriod = static_cast<double>(std::distance(
                        means.lower_bound(firstExpected), means.upper_bound(lastExpected)));
                    uptime = 100.0 * inPeriod / static_cast<double>(averaging.expectedIntervals);
                }
                std::optional<double> unitRmse;
                if (metrics.n > 0) {
                    unitRmse = std::sqrt(unitSquares / static_cast<double>(metrics.n));
                }
                metrics.rmse = Reported(unitRmse);
                // Without reference values slope, intercept and rSquared keep their default
                // NotApplicable, and uptime is shown but not judged.
                if (out.hasReference) {
                    const auto& fit = metrics.fit;
                    metrics.slope =
                        Within(fit ? std::optional(fit->slope) : std::nullopt, targets.slope);
                    metrics.intercept = Within(fit ? std::optional(fit->intercept) : std::nullopt,
                                               targets.intercept);
                    metrics.rSquared =
                        Within(fit ? std::optional(fit->rSquared) : std::nullopt, targets.rSquared);
                    metrics.uptimePercent = Within(uptime, targets.uptimePercent);
                } else {
                    metrics.uptimePercent = Reported(uptime);
                }
                out.units.push_back(std::move(metrics));
            }

            GroupMetrics& group = out.group;
            group.pairs = pairs;
            std::optional<double> rmse;
            std::optional<double> nrmse;
            if (pairs > 0) {
                // The pairs are pooled, not averaged by unit: one pair off by 4 and three exact
                // ones give sqrt(16 / 4) = 2, whichever units they come from.
                rmse = std::sqrt(sumSquares / static_cast<double>(pairs));
                group.referenceMean = sumReference / static_cast<double>(pairs);
                // A mean of 0 or less gives no meaningful percentage; nrmse then stays empty and
                // only rmse can meet the error target.
                if (*group.referenceMean > 0) {
                    nrmse = *rmse / *group.referenceMean * 100.0;
                }
            }
            if (out.hasReference) {
                group.rmse = Within(rmse, targets.rmse);
                group.nrmsePercent = Within(nrmse, targets.nrmsePercent);
                group.error = Either(group.rmse, group.nrmsePercent);
            } else {
                group.rmse = Reported(rmse);
                group.nrmsePercent = Reported(nrmse);
            }

            // Precision: the intervals where every unit is valid.
            if (judged.size() >= 3) {
                double deviations = 0;
                double sumAll = 0;
                std::size_t values = 0;
                // Walking the first unit's intervals is enough, as one missing there cannot be
                // valid for every unit.
                for (const auto& [index, first] : unitMeans.front()) {
                    std::vector<double> row{first};
                    for (std::size_t u = 1; u < unitMeans.size(); ++u) {
                        auto it = unitMeans[u].find(index);
                        if (it == unitMeans[u].end()) {
                            break;
                        }
                        row.push_back(it->second);
                    }
                    // A row cut short by the break lacks some unit, and the whole interval is left
                    // out.
                    if (row.size() != unitMeans.size()) {
                        continue;
                    }
                    ++group.precisionIntervals;
                    double mean = 0;
                    for (double v : row) {
                        mean += v;
                    }
                    mean /= static_cast<double>(row.size());
                    for (double v : row) {
                        // Deviations are taken from the interval's own mean, so a change in level
                        // from one interval to the next does not count as spread between units.
                        deviations += (v - mean) * (v - mean);
                        sumAll += v;
                    }
                    values += row.size();
                }
                std::optional<double> sd;
                std::optional<double> cv;
                if (values > 1) {
                    // Pooled over all intervals with one divisor. For 9, 10, 11 and then 19, 20,
                    // 21 the deviations sum to 4, sd is sqrt(4 / 5), about 0.89, and with a mean
                    // of 15 cv is about 6.0 %.
                    sd = std::sqrt(deviations / static_cast<double>(values - 1));
                    const double meanAll = sumAll / static_cast<double>(values);
                    if (meanAll > 0) {
                        cv = *sd / meanAll * 100.0;
                    }
                }
                if (out.hasReference) {
                    group.sd = Within(sd, targets.sd);
                    group.cvPercent = Within(cv, targets.cvPercent);
                    group.precision = Either(group.sd, group.cvPercent);
                } else {
                    group.sd = Reported(sd);
                    group.cvPercent = Reported(cv);
                }
            }
            // Pushed in the order of kQuantities, which AveragingResult::For relies on when it
            // indexes by quantity.
            averaging.quantities.push_back(std::move(out));
        }
        result.averagings.push_back(std::move(averaging));
    }
    return result;
}

// Takes the largest unit that divides evenly: 86,400,000 gives 24h and 5,400,000 gives 90min. Zero
// and negative lengths fall through to ms.
std::string IntervalName(std::int64_t intervalMs) {
    if (intervalMs > 0 && intervalMs % 3'600'000 == 0) {
        return std::to_string(intervalMs / 3'600'000) + "h";
    }
    if (intervalMs > 0 && intervalMs % 60'000 == 0) {
        return std::to_string(intervalMs / 60'000) + "min";
    }
    if (intervalMs > 0 && intervalMs % 1000 == 0) {
        return std::to_string(intervalMs / 1000) + "s";
    }
    return std::to_string(intervalMs) + "ms";
}

}  // namespace evaluate
