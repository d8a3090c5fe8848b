#pragma once

#include <QString>

namespace colocation {

// Why an input could not be read: the file, the line (1 for the header; 0 when the file as a
// whole failed) and the reason, in English for pmcli and the logs.
struct InputError {
    QString file;
    qint64 line = 0;
    QString reason;

    // "FILE:LINE: REASON", or "FILE: REASON" without a line.
    QString text() const;
};

}  // namespace colocation
