#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "app/rig/rig_lines.h"

namespace app {

// The sensors of a rig file, in the file's order; nothing, with error naming the file and
// the reason, when it cannot be read.
std::optional<std::vector<RigSensor>> ReadRigFile(const QString& path, QString& error);

}  // namespace app
