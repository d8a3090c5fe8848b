/*
 * Loads Qt's Simplified Chinese catalogue and installs it on the application object, at most once.
 */
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace app {

void SpeakChineseInQtsDialogs() {
    static bool installed = false;
    if (installed || QCoreApplication::instance() == nullptr)
        return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        // Set only on success, so a call made before the application exists, or without a
        // catalogue, can be repeated later.
        installed = true;
    } else {
        delete translator;
    }
}

}  // namespace app
