/*
 * Hands the text straight to the box's own setPlainText, without comparing it first.
 */
#include "serial/text_box.h"

namespace serial {

void SetBoxText(HexBox& box, const QString& text) {
    box.setPlainText(text);
}

}  // namespace serial
