#pragma once

namespace app {

// Qt's own dialogs and buttons (the file dialog, a message box's OK) speak the window's
// language, Simplified Chinese, in every locale, from the catalogues Debian ships with Qt
// (qt6-translations-l10n). Once for the program; without the catalogues they stay English.
void SpeakChineseInQtsDialogs();

}  // namespace app
