#pragma once

#include <QString>
#include "widgets/hex_box.h"

namespace form {

// Replaces the text of a multi-line text box; the request and receive handlers write these
// boxes on every cycle, and an unchanged text costs nothing.
void SetBoxText(widgets::HexBox& box, const QString& text);

}  // namespace form
