#pragma once

#include <QString>
#include <optional>

#include "colocation/input_error.h"
#include "colocation/time_text.h"
#include "evaluate/evaluator.h"

namespace colocation {

// Which columns of a reference export hold what; an empty name is found by the common ones:
// time, timestamp, datetime, date, date_time, time_utc...; a name beginning PM2.5, PM25 or
// PM2_5; one beginning PM10 (case, blanks, units in brackets and punctuation aside).
struct ReferenceReading {
    QString timeColumn;
    QString pm25Column;
    QString pm10Column;
    TimeReading time;
};

// Hands each row of a reference CSV to the evaluator: the time column and a PM2.5 and/or PM10
// column. A blank, "NA", "N/A", "NaN", "null" or "-" value is missing; any other text that is
// no finite number stops the reading, naming its line.
std::optional<InputError> ReadReference(const QString& path, evaluate::Evaluator& evaluator,
                                        const ReferenceReading& reading);

}  // namespace colocation
