#pragma once

#include <QString>
#include <QStringList>

namespace words {

// The language a text is made in: the source's own words (the window's Chinese, and what a
// record file keeps whatever the window shows), or the language chosen for this run.
enum class Wording { Source, Translated };

// A source text of the context, in the wording asked. Mark the source with
// QT_TRANSLATE_NOOP(context, text) so that lupdate finds it. Context and source are texts
// that live as long as the program (literals): each is looked up once, by its address.
QString Said(Wording wording, const char* context, const char* source);

// Says every text anew from now on; called when a translator is installed.
void TranslatorsChanged();

// The texts of one context in one wording, each filled with its arguments:
// Texts say(wording, "Port"); say(QT_TRANSLATE_NOOP("Port", "…%1"), {device}).
class Texts {
  public:
    Texts(Wording wording, const char* context) : wording_(wording), context_(context) {}
    QString operator()(const char* source, const QStringList& args = {}) const;

  private:
    Wording wording_;
    const char* context_;
};

// The text with %1 ... %9 replaced by the arguments, in one pass. A translation may use the
// arguments in another order or leave some out, and an argument's own '%' stays as it is.
QString Filled(const QString& text, const QStringList& args);

}  // namespace words
