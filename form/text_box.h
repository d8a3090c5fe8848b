#pragma once

#include <QString>
#include "form/hex_box.h"

namespace form {

// Replaces the text of a multi-line text box; the request and receive handlers write these
// boxes on every cycle, and an unchanged text costs nothing.
void SetBoxText(HexBox& box, const QString& text);

}  // namespace form
