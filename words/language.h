#pragma once

#include <QString>
#include <optional>

namespace words {

// The languages the program speaks: Chinese is its own (the sources' words), English a
// translation.
enum class Language { Chinese, English };

// "en", "en_US", "english" -> English; "zh", "zh_CN", "chinese" -> Chinese; else nothing.
std::optional<Language> LanguageNamed(const QString& name);

// The first language of the LANGUAGE variable (a ':'-separated list, as gettext reads it)
// that the program speaks; nothing when it names none.
std::optional<Language> LanguageOfEnvironment();

// The short name: "zh" or "en".
QString LanguageName(Language language);

// Makes QCoreApplication::translate speak the language, once for the program (a later call
// changes nothing). False when the translation could not be loaded.
bool SpeakLanguage(Language language);

// The language SpeakLanguage installed, Chinese before it was called.
Language SpokenLanguage();

}  // namespace words
