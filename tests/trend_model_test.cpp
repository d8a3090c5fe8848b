// The trend's data: a day of 50 ms polling within its memory bound, and what decimation
// keeps of it.
#include <gtest/gtest.h>

#include <cmath>

#include "monitor_data/trend_model.h"

namespace {

using app::TrendModel;
constexpr qint64 kStart = 1'790'000'000'000;  // a time in 2026, ms since the epoch
constexpr qint64 kPeriod = 50;

// Four values that differ from series to series and repeat every 1000 points. For i = 999 they are
// 99.9, 199.8, 29.99 and 40.01, so the first series runs from 0 to 99.9.
std::array<float, 4> Values(std::size_t i) {
    const float x = static_cast<float>(i % 1000);
    return {x / 10.0f, x / 5.0f, 20.0f + x / 100.0f, 50.0f - x / 100.0f};
}

// 24 hours of 50 ms polling: 1 728 000 points of four series. The bound is 24 bytes a point
// (20 bytes of data, and at most an eighth more of growth slack): about 41.5 MB.
TEST(TrendModel, ADayOfFastPollingStaysWithinItsBound) {
    constexpr std::size_t kPoints = 24 * 3600 * 1000 / kPeriod;
    TrendModel model;
    for (std::size_t i = 0; i < kPoints; ++i)
        model.addPoint(kStart + static_cast<qint64>(i) * kPeriod, Values(i));
    EXPECT_EQ(model.pointCount(), kPoints);
    EXPECT_LE(model.byteCount(), 24 * kPoints);
    // The first point is at kStart, so the last is one period short of a full day: 86 399 950 ms
    // later.
    EXPECT_EQ(model.lastTime(), kStart + static_cast<qint64>(kPoints - 1) * kPeriod);

    // The whole day on a plot 1000 pixels wide: at most a minimum and a maximum a pixel.
    const TrendModel::Decimated shown = model.decimate(model.firstTime(), model.lastTime(), 1000);
    // 2002 entries at most. The two beyond the buckets' own are as many as the neighbours outside
    // the range that the cases below expect to be shown.
    for (const auto& series : shown.series)
        EXPECT_LE(series.size(), 2u * 1000u + 2u);
    // The summary comes from the points themselves: decimating 1 728 000 of them must lose neither
    // the lowest nor the highest, nor change the count.
    EXPECT_FLOAT_EQ(shown.summary[0].min, 0.0f);
    EXPECT_FLOAT_EQ(shown.summary[0].max, 99.9f);
    EXPECT_EQ(shown.summary[0].count, kPoints);
}

// One call on the model, at offsetMs after kStart. For a gap the value is not used.
struct Sample {
    qint64 offsetMs;
    bool gap;
    float value;
};

// One row of the table: what goes into the model, the range and bucket count asked for, and what
// must come out. The shown values may include a point just outside the range on either side, while
// min, max and count cover only the points inside it. With points at 0, 100, 200 and 300 ms and a
// range of 100 to 200, all four are shown but two are counted, so both ends of the range belong to
// it.
struct DecimationCase {
    const char* name;
    std::vector<Sample> samples;
    qint64 fromMs, toMs;
    int buckets;
    // The first series as shown: NaN marks a break of the line.
    std::vector<double> shownValues;
    // Compared only when count is above zero.
    float min, max;
    std::size_t count;
};

// A row is named by its case, not dumped byte by byte.
void PrintTo(const DecimationCase& c, std::ostream* out) {
    *out << c.name;
}

class Decimation : public testing::TestWithParam<DecimationCase> {};

// What is shown keeps the extremes and the breaks, and the summary covers what is visible.
TEST_P(Decimation, KeepsExtremesAndBreaks) {
    const DecimationCase& c = GetParam();
    TrendModel model;
    // Samples are added in the order of the row, not sorted by time, since one row sets the clock
    // back. All four series get the same value, and only the first is checked.
    for (const Sample& s : c.samples) {
        if (s.gap)
            model.addGap(kStart + s.offsetMs);
        else
            model.addPoint(kStart + s.offsetMs, {s.value, s.value, s.value, s.value});
    }
    const TrendModel::Decimated shown =
        model.decimate(kStart + c.fromMs, kStart + c.toMs, c.buckets);
    std::vector<double> values;
    for (const auto& p : shown.series[0])
        values.push_back(p.value);
    // Must stop the test on a mismatch, since the loop below indexes both vectors by one size.
    ASSERT_EQ(values.size(), c.shownValues.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // NaN is equal to nothing, itself included, so a break needs a test of its own.
        if (std::isnan(c.shownValues[i]))
            EXPECT_TRUE(std::isnan(values[i])) << "at " << i;
        else
            EXPECT_DOUBLE_EQ(values[i], c.shownValues[i]) << "at " << i;
    }
    EXPECT_EQ(shown.summary[0].count, c.count);
    if (c.count > 0) {
        EXPECT_FLOAT_EQ(shown.summary[0].min, c.min);
        EXPECT_FLOAT_EQ(shown.summary[0].max, c.max);
    }
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
// In the row of two buckets, 0 to 199 ms splits at 100. The first half holds 5, 9, 1, 5 and shows
// 9, then 1, in order of time and not minimum first; the second holds 2, 2, 8, 3 and shows 2, then
// 8. In the row with a gap inside its single bucket, the extremes are those of the whole bucket:
// the maximum 7 lies before the gap and the minimum 4 after it, so the break stands between them.
// The final 1, at 100 ms, lies past the range and is not counted.
INSTANTIATE_TEST_SUITE_P(
    TrendModel, Decimation,
    testing::Values(DecimationCase{"few_points_shown_as_they_are",
                                   {{0, false, 1}, {50, false, 3}, {100, false, 2}},
                                   0,
                                   100,
                                   10,
                                   {1, 3, 2},
                                   1,
                                   3,
                                   3},
                    DecimationCase{"gaps_break_the_line_once",
                                   {{0, false, 1}, {50, true, 0}, {100, true, 0}, {150, false, 2}},
                                   0,
                                   150,
                                   10,
                                   {1, kNaN, 2},
                                   1,
                                   2,
                                   2},
                    DecimationCase{"a_gap_before_any_point_is_dropped",
                                   {{0, true, 0}, {50, false, 4}},
                                   0,
                                   50,
                                   10,
                                   {4},
                                   4,
                                   4,
                                   1},
                    DecimationCase{
                        "outside_neighbours_not_summarised",
                        {{0, false, 9}, {100, false, 5}, {200, false, 6}, {300, false, 0}},
                        100,
                        200,
                        10,
                        {9, 5, 6, 0},
                        5,
                        6,
                        2},
                    DecimationCase{"buckets_keep_min_and_max_in_order",
                                   {{0, false, 5},
                                    {10, false, 9},
                                    {20, false, 1},
                                    {30, false, 5},
                                    {100, false, 2},
                                    {110, false, 2},
                                    {120, false, 8},
                                    {130, false, 3}},
                                   0,
                                   199,
                                   2,
                                   {9, 1, 2, 8},
                                   1,
                                   9,
                                   8},
                    DecimationCase{"a_gap_inside_a_bucket_breaks",
                                   {{0, false, 5},
                                    {10, false, 7},
                                    {20, true, 0},
                                    {30, false, 6},
                                    {40, false, 4},
                                    {100, false, 1}},
                                   0,
                                   99,
                                   1,
                                   {7, kNaN, 4, 1},
                                   4,
                                   7,
                                   4},
                    DecimationCase{"a_clock_set_back_keeps_order",
                                   {{100, false, 1}, {50, false, 2}, {150, false, 3}},
                                   0,
                                   200,
                                   10,
                                   {1, 2, 3},
                                   1,
                                   3,
                                   3}),
    [](const testing::TestParamInfo<DecimationCase>& row) { return row.param.name; });

TEST(TrendModel, AFullModelDropsItsOldestQuarterAndCountsWhatRemains) {
    // The limit is in rows, and a gap takes a row as a point does.
    TrendModel model(100);
    for (int i = 0; i < 100; ++i) {
        // Rows 9, 19 and so on to 99 are gaps. None comes first and no two are adjacent, so the
        // count of 100 does not depend on how such gaps are kept.
        if (i % 10 == 9)
            model.addGap(kStart + i * kPeriod);
        else
            model.addPoint(kStart + i * kPeriod, Values(static_cast<std::size_t>(i)));
    }
    ASSERT_EQ(model.rowCount(), 100u);
    model.addPoint(kStart + 100 * kPeriod, Values(100));
    // The 101st row makes the model drop 25 rows, rows 0 to 24, before it is added: 100 - 25 + 1 =
    // 76. Row 25 is then the first.
    EXPECT_EQ(model.rowCount(), 76u);
    EXPECT_EQ(model.firstTime(), kStart + 25 * kPeriod);
    // Rows 25..99 hold 8 gaps (29, 39, ..., 99); the new point is one more.
    EXPECT_EQ(model.pointCount(), 75u - 8u + 1u);
}

}  // namespace
