#pragma once

#include <QPlainTextEdit>
#include <QString>

namespace form {

// Replaces the text of a multi-line text box, at a fraction of the cost of
// QPlainTextEdit::setPlainText, which rebuilds the document, the widget's cursor and its
// selection: the request and receive handlers write these boxes on every cycle.
void SetBoxText(QPlainTextEdit& box, const QString& text);

}  // namespace form
