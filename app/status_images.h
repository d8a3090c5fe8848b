#pragma once

#include <QImage>

#include "form/window_seams.h"

namespace app {

// The 16 x 16 picture of a status disc: a disc 14 pixels across with its outline, edge
// pixels and a 2 x 2 highlight in its upper left.
QImage StatusDiscImage(form::StatusImage image);

}  // namespace app
