// The co-location arithmetic: the fit against NIST's certified values, the completeness rule
// and the group's figures against tables worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "evaluate/evaluator.h"
#include "evaluate/least_squares.h"

using namespace evaluate;

namespace {

// Checks the evaluator by feeding it readings at chosen times and comparing the figures from
// Finish with certified or hand-computed ones. A test first adds units, uses the returned index
// for their readings, adds a reference series or names a unit as reference, and calls Finish last.
// Readings pass through interval averages, which count when complete enough, into the fits, errors
// and precision, and from there into marks and one verdict. The tables here use one reading per
// hour, so averages equal inputs and the arithmetic can be followed by hand.
constexpr std::int64_t kHour = 3'600'000;

// Agreement to at least nine significant digits.
void ExpectDigits(double actual, double certified) {
    // The bound is relative, so it suits the intercept near -0.26 as well as the slope near 1. A
    // certified value of zero would demand exact equality.
    EXPECT_LE(std::abs(actual - certified), 5e-10 * std::abs(certified))
        << "actual " << actual << ", certified " << certified;
}

// Evaluates one value per unit and hour against an hourly reference: each hour's single
// reading is all its period expects.
Evaluation HourlyTable(const std::vector<std::vector<std::optional<double>>>& units,
                       const std::vector<double>& reference) {
    EvaluatorSettings settings;
    settings.intervalsMs = {kHour};
    // Set explicitly so that no period has to be derived from the readings. One reading then
    // completes its hour, and a missing one empties it.
    settings.pollingPeriodMs = kHour;
    Evaluator evaluator(settings);
    for (std::size_t u = 0; u < units.size(); ++u) {
        const std::size_t unit =
            evaluator.AddUnit({"/dev/ttyS0@" + std::to_string(u + 1), "unit " + std::to_string(u)});
        for (std::size_t h = 0; h < units[u].size(); ++h) {
            // An empty table cell is still added as a reading, but marked bad, so the hour stays
            // in the campaign and lowers the unit's uptime. PM10 is left empty throughout.
            evaluator.AddReading(unit, static_cast<std::int64_t>(h) * kHour, {units[u][h], {}},
                                 units[u][h].has_value());
        }
    }
    for (std::size_t h = 0; h < reference.size(); ++h) {
        evaluator.AddReference(static_cast<std::int64_t>(h) * kHour, {reference[h], {}});
    }
    return evaluator.Finish("reference.csv");
}

}  // namespace

TEST(LeastSquares, NistNorrisToNineDigits) {
    std::ifstream file(std::string(PMTEST_TEST_DATA) + "/norris.csv");
    ASSERT_TRUE(file) << "norris.csv";
    std::string line;
    std::getline(file, line);
    // The columns come as y first, the reverse of FitLine's arguments. The header check guards
    // that order, since a swapped fit would still be a plausible line near slope 1.
    ASSERT_EQ(line, "y,x");
    std::vector<double> x;
    std::vector<double> y;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string yText;
        std::string xText;
        std::getline(fields, yText, ',');
        std::getline(fields, xText);
        y.push_back(std::stod(yText));
        x.push_back(std::stod(xText));
    }
    ASSERT_EQ(x.size(), 36u);
    const auto fit = FitLine(x, y);
    ASSERT_TRUE(fit);
    ExpectDigits(fit->slope, 1.00211681802045);
    ExpectDigits(fit->intercept, -0.262323073774029);
    ExpectDigits(fit->rSquared, 0.999993745883712);
}

// With all x equal, Sxx is 0 and the slope would be 0/0; a single point has the same problem. The
// fit must come back empty, not as NaN.
TEST(LeastSquares, NoFitWithoutSpreadInTheReference) {
    const std::vector<double> x{5, 5, 5};
    const std::vector<double> y{1, 2, 3};
    EXPECT_FALSE(FitLine(x, y));
    EXPECT_FALSE(FitLine(std::vector<double>{1}, std::vector<double>{1}));
}

// One minute at 1 s polling: 45 good readings are exactly 75 % of the 60 expected.
struct CompletenessRow {
    const char* name;
    int good;
    bool valid;
};

class Completeness : public testing::TestWithParam<CompletenessRow> {};

// All 60 readings are added and those after the first good ones are marked bad. Their times
// therefore cover the full minute, and the one-second period can be derived from them, as no
// polling period is set here. With 45 good ones, 15 are counted as bad.
TEST_P(Completeness, AnIntervalIsValidFromThreeQuartersOfItsReadings) {
    EvaluatorSettings settings;
    settings.intervalsMs = {60'000};
    Evaluator evaluator(settings);
    const std::size_t unit = evaluator.AddUnit({"/dev/ttyS0@1", "/dev/ttyS0@1"});
    for (int second = 0; second < 60; ++second) {
        evaluator.AddReading(unit, second * 1000, {10.0, 20.0}, second < GetParam().good);
    }
    const Evaluation result = evaluator.Finish("none");
    ASSERT_EQ(result.unitPeriodMs, std::vector<std::int64_t>{1000});
    const UnitMetrics& metrics = result.averagings[0].For(Quantity::Pm25).units[0];
    EXPECT_EQ(metrics.validIntervals, GetParam().valid ? 1u : 0u);
    EXPECT_EQ(result.averagings[0].expectedIntervals, 1u);
    EXPECT_EQ(result.notes.badReadings, static_cast<std::size_t>(60 - GetParam().good));
}

// 44 of 60 is 73.3 %, just under the limit, and 45 is exactly on it, so the pair fixes both the
// threshold and that it is inclusive.
INSTANTIATE_TEST_SUITE_P(Rows, Completeness,
                         testing::Values(CompletenessRow{"good45of60", 45, true},
                                         CompletenessRow{"good44of60", 44, false},
                                         CompletenessRow{"good60of60", 60, true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Metrics, ThreeUnitsAgainstATableWorkedByHand) {
    // Reference 10, 20, 30, 40; A reads 2 high, B exactly, C scattered.
    const Evaluation result =
        HourlyTable({{12.0, 22.0, 32.0, 42.0}, {10.0, 20.0, 30.0, 40.0}, {9.0, 17.0, 29.0, 41.0}},
                    {10, 20, 30, 40});
    const QuantityResult& pm25 = result.averagings[0].For(Quantity::Pm25);
    ASSERT_EQ(pm25.units.size(), 3u);
    EXPECT_TRUE(pm25.hasReference);
    const UnitMetrics& c = pm25.units[2];
    ASSERT_TRUE(c.fit);
    // Sxy 540, Sxx 500, Syy 588 about the means 25 and 24.
    EXPECT_DOUBLE_EQ(c.fit->slope, 1.08);
    EXPECT_DOUBLE_EQ(c.fit->intercept, -3.0);
    EXPECT_DOUBLE_EQ(c.fit->rSquared, 540.0 * 540.0 / (500.0 * 588.0));
    EXPECT_EQ(c.n, 4u);
    EXPECT_DOUBLE_EQ(*c.uptimePercent.value, 100.0);
    // C's errors are -1, -3, -1 and 1, whose squares add up to 12 over four hours. This is the raw
    // difference from the reference, not the residual about the fitted line.
    EXPECT_DOUBLE_EQ(*c.rmse.value, std::sqrt(12.0 / 4.0));
    EXPECT_DOUBLE_EQ(pm25.units[0].fit->intercept, 2.0);
    // Squared errors 16 + 0 + 12 over 12 pairs; the reference's mean 25.
    EXPECT_DOUBLE_EQ(*pm25.group.rmse.value, std::sqrt(28.0 / 12.0));
    EXPECT_DOUBLE_EQ(*pm25.group.nrmsePercent.value, std::sqrt(28.0 / 12.0) / 25.0 * 100.0);
    // Deviations from each hour's mean: 14/3 + 38/3 + 14/3 + 2 = 24, over 12 - 1; mean 304/12.
    EXPECT_EQ(pm25.group.precisionIntervals, 4u);
    // The divisor is the number of values less one, 11, and not 12 less the four hourly means. CV
    // then relates the result to the mean of the units' own values, 304/12, while NRMSE above uses
    // the reference's mean.
    EXPECT_DOUBLE_EQ(*pm25.group.sd.value, std::sqrt(24.0 / 11.0));
    EXPECT_DOUBLE_EQ(*pm25.group.cvPercent.value, std::sqrt(24.0 / 11.0) / (304.0 / 12.0) * 100);
    EXPECT_EQ(pm25.group.error, Mark::Met);
    EXPECT_EQ(pm25.group.precision, Mark::Met);
    // PM10 has neither readings nor reference here, so the verdict must pass over an unjudged
    // quantity and not count it as failed.
    EXPECT_TRUE(result.AllMet());
    // No PM10 in the reference: that quantity is not judged.
    EXPECT_FALSE(result.averagings[0].For(Quantity::Pm10).hasReference);
}

// C's missing third hour removes that hour from precision for A and B as well, leaving three hours
// of three values. C's uptime is 3 of 4 hours, 75 %, which still meets its target.
TEST(Metrics, PrecisionTakesOnlyTheHoursWhereEveryUnitIsValid) {
    const Evaluation result = HourlyTable(
        {{12.0, 22.0, 32.0, 42.0}, {10.0, 20.0, 30.0, 40.0}, {9.0, 17.0, std::nullopt, 41.0}},
        {10, 20, 30, 40});
    const QuantityResult& pm25 = result.averagings[0].For(Quantity::Pm25);
    EXPECT_EQ(pm25.group.precisionIntervals, 3u);
    // 14/3 + 38/3 + 2 over 9 - 1.
    EXPECT_DOUBLE_EQ(*pm25.group.sd.value, std::sqrt((52.0 / 3.0 + 2.0) / 8.0));
    EXPECT_DOUBLE_EQ(*pm25.units[2].uptimePercent.value, 75.0);
    EXPECT_EQ(pm25.units[2].uptimePercent.mark, Mark::Met);
}

// The silent unit gets an empty slope marked NotMet, so having no data fails the verdict. Its
// uptime does have a value, 0, because three hours were expected of it.
TEST(Metrics, AUnitWithoutAValidIntervalIsReportedSoNotAsSlopeZero) {
    const Evaluation result =
        HourlyTable({{10.0, 20.0, 30.0}, {std::nullopt, std::nullopt, std::nullopt}}, {10, 20, 30});
    const UnitMetrics& silent = result.averagings[0].For(Quantity::Pm25).units[1];
    EXPECT_EQ(silent.validIntervals, 0u);
    EXPECT_FALSE(silent.fit);
    EXPECT_FALSE(silent.slope.value);
    EXPECT_EQ(silent.slope.mark, Mark::NotMet);
    EXPECT_DOUBLE_EQ(*silent.uptimePercent.value, 0.0);
    EXPECT_FALSE(result.AllMet());
    // Fewer than three units: precision is not judged.
    EXPECT_EQ(result.averagings[0].For(Quantity::Pm25).group.precision, Mark::NotApplicable);
}

// The readings are exactly twice the reference, so the intercept is 0 and passes. One missed mark
// on one unit is enough to turn the verdict.
TEST(Metrics, ATargetMissedFailsTheVerdict) {
    // Slope 2: outside 1 ± 0.35.
    const Evaluation result = HourlyTable({{20.0, 40.0, 60.0}}, {10, 20, 30});
    const UnitMetrics& unit = result.averagings[0].For(Quantity::Pm25).units[0];
    EXPECT_DOUBLE_EQ(*unit.slope.value, 2.0);
    EXPECT_EQ(unit.slope.mark, Mark::NotMet);
    EXPECT_EQ(unit.intercept.mark, Mark::Met);
    EXPECT_FALSE(result.AllMet());
}

// 18 of 24 hours is 75 % and 17 is 70.8 %. No period is configured, so the evaluator has to find
// the hourly spacing from the reference's own times before it can know how many to expect.
TEST(Evaluator, AnHourlyReferenceAtADayNeedsEighteenOfItsHours) {
    for (const auto& [hours, valid] : {std::pair{18, true}, std::pair{17, false}}) {
        EvaluatorSettings settings;
        settings.intervalsMs = {24 * kHour};
        Evaluator evaluator(settings);
        for (int h = 0; h < hours; ++h) {
            evaluator.AddReference(h * kHour, {5.0, {}});
        }
        const Evaluation result = evaluator.Finish("ref");
        EXPECT_EQ(result.referencePeriodMs, kHour);
        EXPECT_EQ(result.averagings[0].For(Quantity::Pm25).reference.size(), valid ? 1u : 0u)
            << hours << " hours";
    }
}

TEST(Evaluator, AReferenceUnitIsNotJudgedAndDuplicatesAreSkipped) {
    EvaluatorSettings settings;
    settings.intervalsMs = {60'000};
    Evaluator evaluator(settings);
    const std::size_t a = evaluator.AddUnit({"/dev/ttyS0@1", "A"});
    const std::size_t ref = evaluator.AddUnit({"/dev/ttyS0@2", "R"});
    // Adding a known id returns the existing index, and the first label stays: the result still
    // says A.
    EXPECT_EQ(evaluator.AddUnit({"/dev/ttyS0@1", "again"}), a);
    for (int minute = 0; minute < 3; ++minute) {
        for (int second = 0; second < 60; ++second) {
            const std::int64_t t = (minute * 60 + second) * 1000;
            const double air = 10.0 * (minute + 1);
            evaluator.AddReading(a, t, {air * 1.1, {}}, true);
            evaluator.AddReading(ref, t, {air, {}}, true);
        }
    }
    // 179 s is the time of the last row, so this repeats it with another value. Were it averaged
    // in, the third minute would rise from 33 to about 49 and the slope to about 1.9, far outside
    // the tolerance below.
    evaluator.AddReading(a, 179'000, {1000.0, {}}, true);  // the last row again
    // Its time lies before the newest one of the unit, so it goes into the out-of-order count and
    // not into the duplicates.
    evaluator.AddReading(a, 1'000, {10.0, {}}, true);      // a row from the past
    // The second argument makes unit R the reference. It then leaves the list of judged units, and
    // A is fitted to its minute averages of 10, 20 and 30.
    const Evaluation result = evaluator.Finish("/dev/ttyS0@2", ref);
    ASSERT_EQ(result.units.size(), 1u);
    EXPECT_EQ(result.units[0].label, "A");
    EXPECT_EQ(result.notes.duplicates, 1u);
    EXPECT_EQ(result.notes.outOfOrder, 1u);
    const UnitMetrics& unit = result.averagings[0].For(Quantity::Pm25).units[0];
    EXPECT_EQ(unit.n, 3u);
    ASSERT_TRUE(unit.fit);
    EXPECT_NEAR(unit.fit->slope, 1.1, 1e-2);
}

TEST(Evaluator, APartlyCoveredIntervalAtEitherEndIsExpectedFromThreeQuarters) {
    // Minutes from 00:30 to 03:14: the first hour half covered, the last a quarter.
    EvaluatorSettings settings;
    settings.intervalsMs = {kHour, 24 * kHour};
    Evaluator evaluator(settings);
    const std::size_t unit = evaluator.AddUnit({"/dev/ttyS0@1", "A"});
    // The first hour has 30 of its 60 minutes and the last has 15, both short of the 45 that make
    // an hour expected. Counting them would pull the uptime of a faultless unit down to half.
    for (std::int64_t t = 30 * 60'000; t < 3 * kHour + 15 * 60'000; t += 60'000) {
        evaluator.AddReading(unit, t, {10.0, {}}, true);
    }
    const Evaluation result = evaluator.Finish("none");
    const AveragingResult& hourly = result.averagings[0];
    EXPECT_EQ(hourly.expectedIntervals, 2u);  // 01:00 and 02:00
    EXPECT_EQ(hourly.For(Quantity::Pm25).units[0].validIntervals, 2u);
    EXPECT_DOUBLE_EQ(*hourly.For(Quantity::Pm25).units[0].uptimePercent.value, 100.0);
    // Under three hours cannot make a day.
    EXPECT_EQ(result.averagings[1].expectedIntervals, 0u);
    // With no interval expected there is nothing to divide by, so uptime has no value; 0 would
    // accuse the unit of having failed.
    EXPECT_FALSE(result.averagings[1].For(Quantity::Pm25).units[0].uptimePercent.value);
}

// The largest unit that divides the interval exactly is used, up to hours: a day stays 24h, and 90
// seconds, being no whole number of minutes, stays in seconds.
TEST(Evaluator, IntervalNames) {
    EXPECT_EQ(IntervalName(kHour), "1h");
    EXPECT_EQ(IntervalName(24 * kHour), "24h");
    EXPECT_EQ(IntervalName(600'000), "10min");
    EXPECT_EQ(IntervalName(90'000), "90s");
}
