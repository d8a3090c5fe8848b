#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "exchange/exchange.h"
#include "modbus/exchange_judge.h"

namespace exchange {

constexpr int kVerdicts = static_cast<int>(modbus::Verdict::OutOfRange) + 1;
// Every verdict counted, in the order the window and pmcli list them.
inline constexpr std::array<modbus::Verdict, kVerdicts> kCountedVerdicts{
    modbus::Verdict::Ok,
    modbus::Verdict::NoReply,
    modbus::Verdict::Incomplete,
    modbus::Verdict::Crc,
    modbus::Verdict::Exception,
    modbus::Verdict::OtherAddress,
    modbus::Verdict::OtherFunction,
    modbus::Verdict::ByteCount,
    modbus::Verdict::OutOfRange,
};

// The statistics of judged exchanges since they were last cleared. Line events are not
// exchanges and are not counted. Memory stays bounded however long it runs: latencies are
// counted in a fixed histogram of buckets 1 % wide, so a percentile lies within 0.5 % of the
// exact one (and within the exact minimum and maximum).
class Statistics {
  public:
    Statistics();

    void add(const Exchange& exchange);
    void clear();

    std::int64_t requests() const;
    // Exchanges whose verdict is ok.
    std::int64_t good() const;
    // good / requests, 0 without requests.
    double successRate() const;
    std::int64_t count(modbus::Verdict verdict) const;

    // Over the exchanges that have a latency; empty when none has.
    std::optional<double> latencyMinMs() const;
    std::optional<double> latencyMaxMs() const;
    // p in [0, 100]: 50 gives the median.
    std::optional<double> latencyPercentileMs(double p) const;
    // How many exchanges had a latency.
    std::int64_t latencies() const { return timed_; }

  private:
    std::int64_t requests_ = 0;
    std::array<std::int64_t, kVerdicts> counts_{};
    std::vector<std::int64_t> buckets_;
    std::int64_t timed_ = 0;
    double minMs_ = 0;
    double maxMs_ = 0;
};

}  // namespace exchange
