#pragma once

#include <cmath>
#include <cstdint>

#include "evaluate/evaluator.h"

namespace testing_support {

// Two days of minute readings from three units that see the reference through their own gain
// and offset, and one unit whose every exchange failed; the reference hourly.
inline evaluate::Evaluation SmallEvaluation() {
    evaluate::Evaluator evaluator{evaluate::EvaluatorSettings{}};
    struct Unit {
        const char* id;
        const char* label;
        double gain;
        double offset;
    };
    const Unit units[] = {{"/dev/ttyUSB0@1", "north", 1.0, 0.5},
                          {"/dev/ttyUSB0@2", "south", 0.9, 2.0},
                          {"/dev/ttyUSB1@1", "east", 1.2, -1.0},
                          {"/dev/ttyUSB1@2", "silent", 1.0, 0.0}};
    const std::int64_t start = 1798761600000;  // 2027-01-01T00:00:00Z
    const auto air = [](std::int64_t minute) {
        return 20.0 + 10.0 * std::sin(static_cast<double>(minute) / 180.0);
    };
    for (std::int64_t hour = 0; hour < 48; ++hour) {
        const double mean = air(hour * 60 + 30);
        evaluator.AddReference(start + hour * 3'600'000, {mean, 2 * mean});
    }
    for (const Unit& u : units) {
        const std::size_t index = evaluator.AddUnit({u.id, u.label});
        const bool good = u.gain != 1.0 || u.offset != 0.0;
        for (std::int64_t minute = 0; minute < 48 * 60; ++minute) {
            const double wobble = static_cast<double>(minute % 7 - 3) * 0.2;
            const double pm25 = u.gain * air(minute) + u.offset + wobble;
            evaluator.AddReading(index, start + minute * 60'000, {pm25, 2 * pm25}, good);
        }
    }
    return evaluator.Finish("reference.csv");
}

}  // namespace testing_support
