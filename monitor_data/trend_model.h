#pragma once

#include <QtGlobal>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace app {

// The four values of the good replies over time, kept compactly (a 32-bit time offset and
// four floats: 20 bytes a point) so that a day of 50 ms polling fits in tens of megabytes.
// A gap row (time, no values) marks where good replies stopped, so that lines break there.
class TrendModel {
  public:
    static constexpr int kSeries = 4;  // PM2.5, PM10, temperature, humidity
    // Two days of 50 ms polling; beyond it the oldest quarter is dropped.
    static constexpr std::size_t kDefaultCapacity = 2 * 24 * 3600 * 20;

    explicit TrendModel(std::size_t capacity = kDefaultCapacity);

    // A good reply at msecsSinceEpoch; NaN where the reply held no value for a series.
    void addPoint(qint64 msecsSinceEpoch, const std::array<float, kSeries>& values);
    // No good reply here: the lines break. Consecutive gaps are kept as one.
    void addGap(qint64 msecsSinceEpoch);
    void clear();

    // Points with values; gap rows are not counted.
    std::size_t pointCount() const { return points_; }
    std::size_t rowCount() const { return times_.size(); }
    bool empty() const { return times_.empty(); }
    qint64 firstTime() const;
    qint64 lastTime() const;
    // The memory the model holds for its rows (allocated capacity included).
    std::size_t byteCount() const;

    struct SeriesSummary {
        float min = std::numeric_limits<float>::quiet_NaN();
        float max = std::numeric_limits<float>::quiet_NaN();
        double mean = std::numeric_limits<double>::quiet_NaN();
        std::size_t count = 0;
    };
    // One display point; NaN value: a break of the line.
    struct DisplayPoint {
        double seconds;  // since the epoch, as the time axis counts
        double value;
    };
    struct Decimated {
        std::array<std::vector<DisplayPoint>, kSeries> series;
        std::array<SeriesSummary, kSeries> summary;
    };
    // The rows in [fromMs, toMs] reduced to at most about 2 × buckets points per series:
    // each bucket keeps its minimum and maximum in time order, and a bucket holding a gap
    // breaks the line. The summary is over every point in the range, not over the buckets.
    Decimated decimate(qint64 fromMs, qint64 toMs, int buckets) const;

  private:
    void reserveOne();
    void dropOldest();
    bool gapRow(std::size_t row) const;
    std::size_t lowerBound(qint64 ms) const;

    std::size_t capacity_;
    qint64 origin_ = 0;
    std::vector<std::int32_t> times_;  // ms after origin_
    std::array<std::vector<float>, kSeries> values_;
    std::size_t points_ = 0;
};

}  // namespace app
