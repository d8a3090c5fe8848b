#include "form/text_box.h"

#include <QTextDocument>

namespace form {

void SetBoxText(QPlainTextEdit& box, const QString& text) {
    QTextDocument& document = *box.document();
    if (document.isEmpty() ? text.isEmpty() : document.toPlainText() == text)
        return;
    document.setPlainText(text);
}

}  // namespace form
