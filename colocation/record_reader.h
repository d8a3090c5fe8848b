#pragma once

#include <QHash>
#include <QString>
#include <optional>

#include "colocation/input_error.h"
#include "evaluate/evaluator.h"

namespace colocation {

// Hands every reading of this program's CSV record (from the window, pmcli soak or a rig) to
// the evaluator, row by row. Columns are found by their header names; the units are told
// apart by port and address ("/dev/ttyUSB0@1"), named by labels where it has them, else by a
// label column (a rig's record has one), else by their id. Only an
// "ok" exchange is a good reading; a line event (hang-up, reconnected) is no reading at all.
// Stops at the first line it cannot read.
std::optional<InputError> ReadRecord(const QString& path, evaluate::Evaluator& evaluator,
                                     const QHash<QString, QString>& labels = {});

// "PORT@ADDRESS", as the units are named.
QString UnitId(const QString& port, int address);

}  // namespace colocation
