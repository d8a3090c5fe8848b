#include "monitor_data/trend_model.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kBreak = std::numeric_limits<double>::quiet_NaN();
// Offsets stay well inside 32 bits; beyond it the origin moves.
constexpr qint64 kMaxOffset = std::numeric_limits<std::int32_t>::max() / 2;

bool AllNaN(const std::array<float, TrendModel::kSeries>& values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isnan(v); });
}

}  // namespace

TrendModel::TrendModel(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 16)) {}

void TrendModel::reserveOne() {
    if (times_.size() >= capacity_)
        dropOldest();
    // Grown by an eighth at a time, not doubled: a day of points costs little more than
    // its 20 bytes each.
    if (times_.size() == times_.capacity()) {
        const std::size_t grown =
            std::min(capacity_, times_.size() + std::max<std::size_t>(times_.size() / 8, 4096));
        times_.reserve(grown);
        for (auto& v : values_)
            v.reserve(grown);
    }
}

void TrendModel::addPoint(qint64 msecsSinceEpoch, const std::array<float, kSeries>& values) {
    if (AllNaN(values))
        return;
    if (times_.empty())
        origin_ = msecsSinceEpoch;
    reserveOne();
    // A clock set back must not unsort the rows: such a point joins at the last time.
    const qint64 ms = std::max(msecsSinceEpoch, times_.empty() ? origin_ : lastTime());
    if (ms - origin_ > kMaxOffset) {
        const qint64 newOrigin = times_.empty() ? ms : firstTime();
        for (std::int32_t& t : times_)
            t = static_cast<std::int32_t>(t + origin_ - newOrigin);
        origin_ = newOrigin;
        if (ms - origin_ > kMaxOffset) {  // the rows span too long a time: start again
            clear();
            origin_ = ms;
        }
    }
    times_.push_back(static_cast<std::int32_t>(ms - origin_));
    for (int s = 0; s < kSeries; ++s)
        values_[s].push_back(values[s]);
    ++points_;
}

void TrendModel::addGap(qint64 msecsSinceEpoch) {
    // Before the first point and after another gap there is no line to break.
    if (times_.empty() || gapRow(times_.size() - 1))
        return;
    reserveOne();
    const qint64 ms = std::clamp(msecsSinceEpoch, lastTime(), origin_ + kMaxOffset);
    times_.push_back(static_cast<std::int32_t>(ms - origin_));
    for (int s = 0; s < kSeries; ++s)
        values_[s].push_back(kNaN);
}

void TrendModel::clear() {
    times_.clear();
    for (auto& v : values_)
        v.clear();
    points_ = 0;
}

qint64 TrendModel::firstTime() const {
    return times_.empty() ? 0 : origin_ + times_.front();
}

qint64 TrendModel::lastTime() const {
    return times_.empty() ? 0 : origin_ + times_.back();
}

std::size_t TrendModel::byteCount() const {
    std::size_t bytes = times_.capacity() * sizeof(std::int32_t);
    for (const auto& v : values_)
        bytes += v.capacity() * sizeof(float);
    return bytes;
}

void TrendModel::dropOldest() {
    const std::size_t drop = times_.size() / 4;
    for (std::size_t i = 0; i < drop; ++i) {
        if (!gapRow(i))
            --points_;
    }
    times_.erase(times_.begin(), times_.begin() + static_cast<std::ptrdiff_t>(drop));
    for (auto& v : values_)
        v.erase(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(drop));
}

bool TrendModel::gapRow(std::size_t row) const {
    return AllNaN({values_[0][row], values_[1][row], values_[2][row], values_[3][row]});
}

std::size_t TrendModel::lowerBound(qint64 ms) const {
    const qint64 offset = std::clamp<qint64>(ms - origin_, std::numeric_limits<std::int32_t>::min(),
                                             std::numeric_limits<std::int32_t>::max());
    return static_cast<std::size_t>(
        std::lower_bound(times_.begin(), times_.end(), static_cast<std::int32_t>(offset)) -
        times_.begin());
}

TrendModel::Decimated TrendModel::decimate(qint64 fromMs, qint64 toMs, int buckets) const {
    Decimated out;
    if (times_.empty() || toMs < fromMs)
        return out;
    const std::size_t begin = lowerBound(fromMs);
    const std::size_t end = lowerBound(toMs + 1);
    const auto seconds = [this](std::size_t i) {
        return static_cast<double>(origin_ + times_[i]) / 1000.0;
    };

    // The summary of what is visible, over every point.
    std::array<double, kSeries> sum{};
    for (std::size_t i = begin; i < end; ++i) {
        for (int s = 0; s < kSeries; ++s) {
            const float v = values_[s][i];
            if (std::isnan(v))
                continue;
            SeriesSummary& m = out.summary[s];
            m.min = m.count == 0 ? v : std::min(m.min, v);
            m.max = m.count == 0 ? v : std::max(m.max, v);
            sum[s] += v;
            ++m.count;
        }
    }
    for (int s = 0; s < kSeries; ++s) {
        if (out.summary[s].count > 0)
            out.summary[s].mean = sum[s] / static_cast<double>(out.summary[s].count);
    }

    // The rows just outside the range carry the lines to the edges.
    const std::size_t first = begin > 0 ? begin - 1 : begin;
    const std::size_t last = std::min(end + 1, times_.size());
    const std::size_t rows = last - first;
    buckets = std::max(buckets, 1);
    for (auto& series : out.series)
        series.reserve(std::min<std::size_t>(rows, 2 * static_cast<std::size_t>(buckets) + 4));

    if (rows <= 2 * static_cast<std::size_t>(buckets)) {
        for (std::size_t i = first; i < last; ++i) {
            for (int s = 0; s < kSeries; ++s) {
                const float v = values_[s][i];
                out.series[s].push_back({seconds(i), std::isnan(v) ? kBreak : double(v)});
            }
        }
        return out;
    }

    const double width = static_cast<double>(toMs - fromMs + 1) / buckets;
    std::size_t i = first;
    while (i < last) {
        const qint64 t = origin_ + times_[i];
        const long bucket = t < fromMs ? -1
                            : t > toMs ? buckets
                                       : static_cast<long>(double(t - fromMs) / width);
        std::size_t j = i;
        while (j < last) {
            const qint64 tj = origin_ + times_[j];
            const long bj = tj < fromMs ? -1
                            : tj > toMs ? buckets
                                        : static_cast<long>(double(tj - fromMs) / width);
            if (bj != bucket)
                break;
            ++j;
        }
        // Rows [i, j) share one bucket.
        for (int s = 0; s < kSeries; ++s) {
            std::size_t lo = j, hi = j, gap = j;
            for (std::size_t k = i; k < j; ++k) {
                const float v = values_[s][k];
                if (std::isnan(v)) {
                    if (gap == j)
                        gap = k;
                    continue;
                }
                if (lo == j || v < values_[s][lo])
                    lo = k;
                if (hi == j || v > values_[s][hi])
                    hi = k;
            }
            auto& series = out.series[s];
            std::array<std::size_t, 3> picks = {lo, hi, gap};
            std::sort(picks.begin(), picks.end());
            std::size_t previous = j;
            for (std::size_t k : picks) {
                if (k == j || k == previous)
                    continue;
                previous = k;
                const float v = values_[s][k];
                series.push_back({seconds(k), std::isnan(v) ? kBreak : double(v)});
            }
        }
        i = j;
    }
    return out;
}

}  // namespace app
