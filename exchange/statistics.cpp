/*
 * Counts judged exchanges by verdict and condenses their latencies into a histogram with
 * logarithmic buckets. add() updates everything; percentiles are then found by walking the
 * buckets, while minimum and maximum are kept exactly. requests_ counts each judged exchange but
 * timed_ only those with a latency, so the success rate and the percentiles rest on different
 * totals.
 */
#include "exchange/statistics.h"

#include <algorithm>
#include <cmath>

namespace exchange {
namespace {

// Buckets from 1 µs to 1000 s, each 1 % wider than the one below: about 2100 counters.
constexpr double kLowestMs = 0.001;
constexpr double kHighestMs = 1e6;
constexpr double kGrowth = 1.01;
const double kLogGrowth = std::log(kGrowth);
// Initialised at run time from kLogGrowth, which must therefore stay declared above it.
const std::size_t kBuckets =
    static_cast<std::size_t>(std::ceil(std::log(kHighestMs / kLowestMs) / kLogGrowth)) + 1;

std::size_t BucketOf(double ms) {
    // Written as a negation so that NaN lands in bucket 0 too, along with zero and negatives,
    // which have no usable logarithm. 1 ms goes to bucket 694.
    if (!(ms > kLowestMs))
        return 0;
    const double i = std::floor(std::log(ms / kLowestMs) / kLogGrowth);
    return std::min(static_cast<std::size_t>(i), kBuckets - 1);
}

// The bucket's geometric middle.
double MiddleOf(std::size_t bucket) {
    return kLowestMs * std::pow(kGrowth, static_cast<double>(bucket) + 0.5);
}

}  // namespace

Statistics::Statistics() : buckets_(kBuckets, 0) {}

void Statistics::add(const Exchange& exchange) {
    if (exchange.kind != EntryKind::Exchange)
        return;
    ++requests_;
    ++counts_[static_cast<std::size_t>(exchange.judgement.verdict)];
    if (!exchange.latencyMs)
        return;
    const double ms = *exchange.latencyMs;
    // The first latency sets both extremes; compared with the initial 0, the minimum would never
    // rise.
    minMs_ = timed_ == 0 ? ms : std::min(minMs_, ms);
    maxMs_ = timed_ == 0 ? ms : std::max(maxMs_, ms);
    ++timed_;
    ++buckets_[BucketOf(ms)];
}

void Statistics::clear() {
    requests_ = 0;
    counts_.fill(0);
    std::fill(buckets_.begin(), buckets_.end(), 0);
    timed_ = 0;
    minMs_ = maxMs_ = 0;
}

std::int64_t Statistics::requests() const {
    return requests_;
}

std::int64_t Statistics::good() const {
    return count(modbus::Verdict::Ok);
}

double Statistics::successRate() const {
    return requests_ == 0 ? 0.0 : static_cast<double>(good()) / static_cast<double>(requests_);
}

std::int64_t Statistics::count(modbus::Verdict verdict) const {
    return counts_[static_cast<std::size_t>(verdict)];
}

std::optional<double> Statistics::latencyMinMs() const {
    if (timed_ == 0)
        return std::nullopt;
    return minMs_;
}

std::optional<double> Statistics::latencyMaxMs() const {
    if (timed_ == 0)
        return std::nullopt;
    return maxMs_;
}

// Nearest rank: the smallest latency that at least p % of the latencies do not exceed.
std::optional<double> Statistics::latencyPercentileMs(double p) const {
    if (timed_ == 0)
        return std::nullopt;
    if (p <= 0)
        return minMs_;
    if (p >= 100)
        return maxMs_;
    // With 7 latencies the median has rank ceil(3.5) = 4, so the walk stops at the bucket holding
    // the fourth smallest. The clamp matters for few samples: a single latency of 1 ms has a
    // bucket middle near 1.003, and is reported as 1.
    const auto rank = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(std::ceil(p / 100.0 * static_cast<double>(timed_))));
    std::int64_t seen = 0;
    for (std::size_t b = 0; b < buckets_.size(); ++b) {
        seen += buckets_[b];
        if (seen >= rank)
            return std::clamp(MiddleOf(b), minMs_, maxMs_);
    }
    return maxMs_;
}

}  // namespace exchange
