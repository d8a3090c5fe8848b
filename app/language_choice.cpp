/*
 * Settles which language the program speaks, from a choice held in memory for this run, one kept
 * in the user's settings file, and the environment. ChooseLanguageForRun() has to come before
 * SpeakLanguageOfRun(), which looks the choice up once and passes it on.
 */
#include "app/language_choice.h"

#include <QSettings>

#include "app/qt_translations.h"

namespace app {
namespace {

const QString kSettingKey = QStringLiteral("window/language");
std::optional<words::Language> commandLineChoice;

QSettings WindowSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("pmtest"),
                     QStringLiteral("pmtest"));
}

}  // namespace

// Held in memory and not written to the settings, so the remembered choice stands for the next
// start.
void ChooseLanguageForRun(words::Language language) {
    commandLineChoice = language;
}

std::optional<words::Language> RememberedLanguage() {
    return words::LanguageNamed(WindowSettings().value(kSettingKey).toString());
}

void RememberLanguage(words::Language language) {
    WindowSettings().setValue(kSettingKey, words::LanguageName(language));
}

words::Language LanguageOfRun() {
    if (commandLineChoice)
        return *commandLineChoice;
    if (const std::optional<words::Language> remembered = RememberedLanguage())
        return *remembered;
    return words::LanguageOfEnvironment().value_or(words::Language::Chinese);
}

void SpeakLanguageOfRun() {
    const words::Language language = LanguageOfRun();
    words::SpeakLanguage(language);
    // Qt's own texts are English; Chinese comes from the catalogues Debian ships with Qt.
    if (words::SpokenLanguage() == words::Language::Chinese)
        SpeakChineseInQtsDialogs();
}

}  // namespace app
