#pragma once

#include <optional>

#include "words/language.h"

namespace app {

// The window's language for this run: the one given on the command line (pmtest --lang), else
// the one chosen in the menu (remembered in ~/.config/pmtest/pmtest.ini), else the first of
// the LANGUAGE variable that the program speaks, else Chinese, the form's own, in every locale.
words::Language LanguageOfRun();

// The command line's choice, before the window is made.
void ChooseLanguageForRun(words::Language language);

// The menu's choice, remembered for the next start; nothing when none was made.
std::optional<words::Language> RememberedLanguage();
void RememberLanguage(words::Language language);

// The window and Qt's own dialogs speak the language of the run, from the first window on.
void SpeakLanguageOfRun();

}  // namespace app
