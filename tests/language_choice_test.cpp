// Which language a run speaks: the menu's remembered choice, then LANGUAGE, then Chinese in
// every locale; and the menu entry that makes the choice.
#include <QContextMenuEvent>
#include <QFile>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>

#include "app/language_choice.h"
#include "support/window_fixture.h"

using words::Language;

namespace {

// Opens the store by explicit organisation and application name, so it does not depend on what the
// application object is called. QSettings cannot be copied; returning it works because the object
// is built directly in the caller's place.
QSettings WindowSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("pmtest"),
                     QStringLiteral("pmtest"));
}

void Forget() {
    WindowSettings().remove(QStringLiteral("window/language"));
}

}  // namespace

class LanguageChoiceTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this after each data row too. The last row shows why: it leaves LANGUAGE alone,
    // and without the unset it would still see "en" from the row before and pass for the wrong
    // reason.
    void cleanup() {
        Forget();
        qunsetenv("LANGUAGE");
    }

    // An empty string in either of the first two columns means that the source is left unset, not
    // set to an empty value.
    void theRunsLanguage_data() {
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<Language>("expected");
        QTest::newRow("nothing chosen") << ""
                                        << "" << Language::Chinese;
        QTest::newRow("an English locale's list") << ""
                                                  << "en_US:en" << Language::English;
        // "de" is passed over and zh_CN matches before "en" is reached; a search that preferred
        // English anywhere in the list would fail here.
        QTest::newRow("the first the program speaks") << ""
                                                      << "de:zh_CN:en" << Language::Chinese;
        QTest::newRow("none it speaks") << ""
                                        << "de:fr" << Language::Chinese;
        QTest::newRow("the menu over the environment") << "zh"
                                                       << "en" << Language::Chinese;
        QTest::newRow("the menu alone") << "en"
                                        << "" << Language::English;
    }

    void theRunsLanguage() {
        QFETCH(QString, remembered);
        QFETCH(QString, environment);
        QFETCH(Language, expected);
        if (!remembered.isEmpty())
            WindowSettings().setValue(QStringLiteral("window/language"), remembered);
        if (!environment.isEmpty())
            qputenv("LANGUAGE", environment.toUtf8());
        QCOMPARE(app::LanguageOfRun(), expected);
    }

    void theMenuRemembersTheChoiceForTheNextStart() {
        testing_support::WindowFixture f;
        QCOMPARE(words::SpokenLanguage(), Language::Chinese);
        // Three pixels inside the bottom left corner. sendEvent delivers the event before it
        // returns, so the menu can be looked up straight away.
        const QPoint corner(3, f.window->height() - 3);
        QContextMenuEvent event(QContextMenuEvent::Mouse, corner, f.window->mapToGlobal(corner));
        QApplication::sendEvent(f.window.get(), &event);
        auto* menu = f.window->findChild<QMenu*>("mainContextMenu");
        QVERIFY(menu != nullptr);
        auto* english = menu->findChild<QAction*>("actionLanguage_en");
        auto* chinese = menu->findChild<QAction*>("actionLanguage_zh");
        QVERIFY(english != nullptr && chinese != nullptr);
        QVERIFY(chinese->isChecked());
        english->trigger();
        QCOMPARE(app::RememberedLanguage(), Language::English);
        // The window stays Chinese until the next start, and says so without waiting.
        QCOMPARE(words::SpokenLanguage(), Language::Chinese);
        // findChild also finds hidden widgets, so the note's existence and its appearing on screen
        // are checked separately.
        auto* note = f.window->findChild<QMessageBox*>("languageNote");
        QVERIFY(note != nullptr);
        QTRY_VERIFY(note->isVisible());
        QVERIFY(!note->isModal());
        QCOMPARE(f.text("Label1_2"), QStringLiteral("适用产品型号"));
        // With the catalogues Debian ships, Qt's own buttons speak Chinese beside it.
        if (QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                          QStringLiteral("/qtbase_zh_CN.qm"))) {
            // The box is never shown; its standard button has its text from construction.
            QMessageBox box(QMessageBox::Question, QStringLiteral("?"), QStringLiteral("?"),
                            QMessageBox::Ok);
            QVERIFY2(!box.button(QMessageBox::Ok)->text().contains(QLatin1String("OK")),
                     qPrintable(box.button(QMessageBox::Ok)->text()));
        }
    }
};

QTEST_MAIN(LanguageChoiceTest)
#include "language_choice_test.moc"
