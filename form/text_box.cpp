/*
 * Gives the handlers one shared way to write a HexBox.
 */
#include "form/text_box.h"

namespace form {

void SetBoxText(widgets::HexBox& box, const QString& text) {
    box.setPlainText(text);
}

}  // namespace form
