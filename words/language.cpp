/*
 * Recognizes language names and installs the translation for the one chosen. The choice is kept in
 * one variable for the whole program, which SpeakLanguage() sets and SpokenLanguage() reads.
 */
#include "words/language.h"

#include <QCoreApplication>
#include <QTranslator>

#include "words/said.h"

namespace words {
namespace {

std::optional<Language> spoken;

}  // namespace

std::optional<Language> LanguageNamed(const QString& name) {
    const QString n = name.trimmed().toLower();
    // Compared in lower case: "en_US.UTF-8" becomes "en_us.utf-8" and matches by "en_", while
    // "eng" matches nothing.
    if (n == QLatin1String("en") || n.startsWith(QLatin1String("en_")) ||
        n.startsWith(QLatin1String("en.")) || n == QLatin1String("english"))
        return Language::English;
    if (n == QLatin1String("zh") || n.startsWith(QLatin1String("zh_")) ||
        n.startsWith(QLatin1String("zh.")) || n == QLatin1String("chinese"))
        return Language::Chinese;
    return std::nullopt;
}

std::optional<Language> LanguageOfEnvironment() {
    // The first known entry wins: "fr:en_GB:zh" gives English. An unset variable splits into one
    // empty entry, which names nothing.
    for (const QString& entry : qEnvironmentVariable("LANGUAGE").split(QLatin1Char(':'))) {
        if (const std::optional<Language> language = LanguageNamed(entry))
            return language;
    }
    return std::nullopt;
}

QString LanguageName(Language language) {
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("zh");
}

bool SpeakLanguage(Language language) {
    // Without an application object nothing is recorded, so a later call can still choose.
    if (spoken || QCoreApplication::instance() == nullptr)
        return spoken == language;
    spoken = language;
    if (language == Language::Chinese)
        return true;  // the sources' own words
    // The application owns the translator, which has to live as long as it is installed.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral(":/i18n/pmtest_en.qm"))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    TranslatorsChanged();
    return true;
}

Language SpokenLanguage() {
    return spoken.value_or(Language::Chinese);
}

}  // namespace words
