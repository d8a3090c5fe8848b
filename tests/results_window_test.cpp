// The window's results database over the simulated sensor: set from the menu, every exchange
// of the session in its exchanges table while polling goes on, the session's result at its
// end, and a database out of reach said at once while the results wait in the spool.
#include <QInputDialog>
#include <QMenu>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "app/command_line.h"
#include "app/main_context_menu.h"
#include "app/results_database.h"
#include "support/sim_window_fixture.h"

using testing_support::SimWindowFixture;

namespace {

// Reads the file over a separate connection while the window may still be writing to it. The -1
// for a file, table or row not there yet lets QTRY_COMPARE go on trying until the real number
// appears.
qint64 Count(const QString& path, const QString& sql) {
    qint64 n = -1;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                n = q.value(0).toLongLong();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return n;
}

}  // namespace

// The tests share one folder and one spool file, but each makes its own window. The count in the
// spool at the end of the out-of-reach test thus holds only if the test before it left nothing
// there.
class ResultsWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

  private slots:
    // Set before any window is made, so that results held back land in the test's folder and not
    // in the user's own spool.
    void initTestCase() { qputenv("PMTEST_DB_SPOOL", dir_.filePath("spool.sqlite").toUtf8()); }

    void theMenuSetsTheDatabaseAndEachExchangeGoesToIt() {
        SimWindowFixture f;
        const QString path = dir_.filePath("window.sqlite");
        const QString url = "sqlite:" + path;
        // Returns with the dialog still open, so the test can find it by name, fill it in and
        // accept it; a call that blocked until an answer would hang here.
        app::AskForDatabase(f.window->resultsDatabase(), f.window.get());
        auto* dialog = f.window->findChild<QInputDialog*>("resultsDatabaseDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        dialog->setTextValue(url);
        dialog->done(QDialog::Accepted);
        QCOMPARE(f.window->resultsDatabase().url(), url);
        QCOMPARE(app::ResultsDatabase::rememberedUrl(), url);

        for (int i = 1; i <= 3; ++i) {
            f.click("comDoOnce");
            // Both counters are awaited before the next click, so no request is sent while another
            // is still out.
            QTRY_COMPARE(f.statistics().requests(), std::int64_t(i));
            QTRY_COMPARE(f.statistics().good(), std::int64_t(i));
        }
        // Written while the session goes on, not at its end.
        QTRY_COMPARE(Count(path, "SELECT count(*) FROM exchanges WHERE verdict = 'ok'"), qint64(3));
        QCOMPARE(
            Count(path, "SELECT count(*) FROM runs WHERE command = 'pmtest' AND ended_at IS NULL"),
            qint64(1));
        app::MainMenuEntries entries;
        entries.database = &f.window->resultsDatabase();
        // Declared after the fixture, so the menu is deleted before the window that is its parent,
        // and not a second time by it.
        std::unique_ptr<QMenu> menu(
            app::BuildMainContextMenu(f.window->monitor(), f.window.get(), entries));
        QAction* entry = menu->findChild<QAction*>("actionResultsDatabase");
        QVERIFY(entry);
        QCOMPARE(entry->text(), QString("结果数据库…"));
        QCOMPARE(entry->toolTip(), "结果已发送至 " + url);

        // Turned off: the session's run ends with its result.
        QVERIFY(f.window->resultsDatabase().setUrl(QString()));
        QCOMPARE(
            Count(path, "SELECT count(*) FROM runs WHERE exit_code = 0 AND ended_at IS NOT NULL"),
            qint64(1));
        // Yields the value of the requests column, not a number of rows: the three clicks above.
        QCOMPARE(Count(path, "SELECT requests FROM unit_results WHERE verdict = 'pass'"),
                 qint64(3));
        QVERIFY(f.messages.texts().isEmpty());
    }

    void aDatabaseOutOfReachIsSaidAndTheResultsWait() {
        SimWindowFixture f;
        // The folder "gone" is never made, and SQLite creates a missing file but not a missing
        // folder. The address itself is well formed, so setUrl accepts it and the trouble comes as
        // a message.
        const QString url = "sqlite:" + dir_.filePath("gone/window.sqlite");
        QVERIFY(f.window->resultsDatabase().setUrl(url, false));
        QTRY_COMPARE(f.messages.texts().size(), 1);
        QVERIFY2(f.messages.texts().first().startsWith("结果数据库无法写入，结果暂存本地"),
                 qPrintable(f.messages.texts().first()));
        f.click("comDoOnce");
        QTRY_COMPARE(f.statistics().good(), std::int64_t(1));
        f.window->resultsDatabase().setUrl(QString(), false);
        // The exchange made while the database was out of reach is kept here, once.
        QCOMPARE(Count(dir_.filePath("spool.sqlite"), "SELECT count(*) FROM exchanges"), qint64(1));
    }

    void aBadUrlIsRefused() {
        SimWindowFixture f;
        QVERIFY(!f.window->resultsDatabase().setUrl("mysql://qa@db/results", false));
        QCOMPARE(f.messages.texts().size(), 1);
        QVERIFY(f.messages.texts().first().startsWith("结果数据库地址无效"));
        int exitCode = -1;
        // An address without a path stops the start: no options come back, and the exit code
        // changes from its -1 to 2.
        QVERIFY(!app::ParseStartOptions({"pmtest", "--db", "sqlite:"}, exitCode));
        QCOMPARE(exitCode, 2);
        const auto options =
            app::ParseStartOptions({"pmtest", "--db", "sqlite:/tmp/r.sqlite"}, exitCode);
        QVERIFY(options && options->database);
        QCOMPARE(*options->database, QString("sqlite:/tmp/r.sqlite"));
    }
};

QTEST_MAIN(ResultsWindowTest)
#include "results_window_test.moc"
