#include "form/text_box.h"

namespace form {

void SetBoxText(HexBox& box, const QString& text) {
    box.setPlainText(text);
}

}  // namespace form
