#include "words/said.h"

#include <QCoreApplication>

namespace words {

QString Said(Wording wording, const char* context, const char* source) {
    if (wording == Wording::Translated)
        return QCoreApplication::translate(context, source);
    return QString::fromUtf8(source);
}

QString Filled(const QString& text, const QStringList& args) {
    QString out;
    out.reserve(text.size() + 32);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('%') && i + 1 < text.size() && text[i + 1] >= QLatin1Char('1') &&
            text[i + 1] <= QLatin1Char('9')) {
            const qsizetype n = text[i + 1].unicode() - '1';
            if (n < args.size()) {
                out += args[n];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace words
