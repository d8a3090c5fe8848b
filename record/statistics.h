#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "modbus/exchange_judge.h"
#include "record/exchange.h"

namespace record {

// The statistics of judged exchanges since they were last cleared. Line events are not
// exchanges and are not counted. Memory stays bounded however long it runs.
class Statistics {
  public:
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
};

}  // namespace record
