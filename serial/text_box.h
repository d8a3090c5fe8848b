#pragma once

#include <QString>
#include "serial/hex_box.h"

namespace serial {

// Replaces the text of a multi-line text box; the request and receive handlers write these
// boxes on every cycle, and an unchanged text costs nothing.
void SetBoxText(HexBox& box, const QString& text);

}  // namespace serial
