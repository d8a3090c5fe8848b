// The results database's own parts: the URL, the schema's version, and the sink writing
// exchanges in batches while the run goes on, a SQLite file standing in for the server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include "exchange/exchange.h"
#include "modbus/exchange_judge.h"
#include "results/database_url.h"
#include "results/results_sink.h"
#include "results/results_store.h"
#include "support/hex_bytes.h"

using results::DatabaseUrl;

namespace {

// One URL and what parsing it must give. For a refused URL the fields after `valid` are fillers
// that are not compared; for a SQLite one just `kind` and `database` are. A port of -1 means the
// URL names none.
struct UrlCase {
    const char* name;
    const char* text;
    bool valid;
    DatabaseUrl::Kind kind;
    const char* user;
    const char* host;
    int port;
    const char* database;  // or the SQLite path
    const char* options;
};

// The host may come in the authority, percent-encoded when it is a folder, or as the host option.
// In that last case it moves to `host` and leaves the options empty, while sslmode stays in them.
// An IPv6 address loses its brackets: "[::1]:5432" gives "::1" and 5432.
const UrlCase kUrls[] = {
    {"sqlite_file", "sqlite:/var/lib/pmtest/results.sqlite", true, DatabaseUrl::Kind::Sqlite, "",
     "", -1, "/var/lib/pmtest/results.sqlite", ""},
    {"sqlite_relative", "sqlite:results.sqlite", true, DatabaseUrl::Kind::Sqlite, "", "", -1,
     "results.sqlite", ""},
    {"host_and_port", "postgresql://qa@db.line.example:5433/results", true,
     DatabaseUrl::Kind::Postgresql, "qa", "db.line.example", 5433, "results", ""},
    {"socket_folder_encoded", "postgresql://qa@%2Fvar%2Frun%2Fpostgresql/results", true,
     DatabaseUrl::Kind::Postgresql, "qa", "/var/run/postgresql", -1, "results", ""},
    {"socket_folder_as_option", "postgresql://qa@/results?host=/tmp/pg", true,
     DatabaseUrl::Kind::Postgresql, "qa", "/tmp/pg", -1, "results", ""},
    {"ipv6_with_port", "postgresql://qa@[::1]:5432/results", true, DatabaseUrl::Kind::Postgresql,
     "qa", "::1", 5432, "results", ""},
    {"sslmode_passed_through", "postgres://qa@db/results?sslmode=verify-full", true,
     DatabaseUrl::Kind::Postgresql, "qa", "db", -1, "results", "sslmode=verify-full"},
    {"password_in_user_info", "postgresql://qa:secret@db/results", false, {}, "", "", -1, "", ""},
    {"password_as_option",
     "postgresql://qa@db/results?password=secret",
     false,
     {},
     "",
     "",
     -1,
     "",
     ""},
    {"port_zero", "postgresql://qa@db:0/results", false, {}, "", "", -1, "", ""},
    {"port_not_a_number", "postgresql://qa@db:x/results", false, {}, "", "", -1, "", ""},
    {"no_database", "postgresql://qa@db", false, {}, "", "", -1, "", ""},
    {"unknown_option", "postgresql://qa@db/results?options=-c%20x", false, {}, "", "", -1, "", ""},
    {"sqlite_no_path", "sqlite:", false, {}, "", "", -1, "", ""},
    {"other_scheme", "mysql://qa@db/results", false, {}, "", "", -1, "", ""},
};

class UrlTest : public testing::TestWithParam<UrlCase> {};

TEST_P(UrlTest, Parses) {
    const UrlCase& c = GetParam();
    QString error;
    const std::optional<DatabaseUrl> url =
        results::ParseDatabaseUrl(QString::fromUtf8(c.text), error);
    // ASSERT, not EXPECT: a valid row that failed to parse has to stop here, before the empty
    // optional is dereferenced below.
    ASSERT_EQ(url.has_value(), c.valid) << error.toStdString();
    if (!c.valid) {
        EXPECT_FALSE(error.isEmpty());
        // The error text must not repeat a password from the URL. This bites in the two password
        // rows, the ones whose text has "secret" in it.
        EXPECT_FALSE(error.contains(QLatin1String("secret"))) << error.toStdString();
        return;
    }
    EXPECT_EQ(url->kind, c.kind);
    if (c.kind == DatabaseUrl::Kind::Sqlite) {
        EXPECT_EQ(url->path.toStdString(), c.database);
        return;
    }
    EXPECT_EQ(url->user.toStdString(), c.user);
    EXPECT_EQ(url->host.toStdString(), c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(url->databaseName.toStdString(), c.database);
    EXPECT_EQ(url->connectOptions.toStdString(), c.options);
}

// The row's name becomes part of the test's name, as in Urls/UrlTest.Parses/port_zero, so names
// must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Urls, UrlTest, testing::ValuesIn(kUrls),
                         [](const auto& row) { return std::string(row.param.name); });

// The result is dereferenced unchecked, so the path must not be empty: "sqlite:" alone is refused,
// as the table above requires.
DatabaseUrl Sqlite(const QString& path) {
    QString error;
    return *results::ParseDatabaseUrl(QStringLiteral("sqlite:") + path, error);
}

// Looks into the file over a connection of its own, apart from the one under test, and returns the
// first column of the first row. It gives -1 when the file does not open, the query fails or there
// is no row, which no real count can equal.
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
    // Comes after the inner block because the database handle and the query must be gone first; Qt
    // warns that the connection is still in use otherwise.
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return n;
}

// A measurement exchange with a real judgement, worked out from the bytes and not filled in by
// hand. The reply's first value is 00 7B, which is 123, and is stored as 12.3, the pm25 the sink
// test asks for.
exchange::Exchange Worked() {
    exchange::Exchange e;
    e.time = QDateTime::currentDateTimeUtc();
    e.port = QStringLiteral("/dev/ttyUSB0");
    e.baud = 9600;
    e.awaited = modbus::ReplyKind::Measurement;
    e.request = testing_support::Hex("01 03 00 00 00 04 44 09");
    e.reply = testing_support::Hex("01 03 08 00 7B 00 C8 01 0E 02 58 DF A5");
    e.judgement = modbus::JudgeExchange(e.request, e.awaited, e.reply);
    e.latencyMs = 31.2;
    return e;
}

results::RunInfo NewRun() {
    results::RunInfo run;
    run.runId = results::ResultsSink::newRunId();
    run.station = QStringLiteral("st-1");
    run.command = QStringLiteral("soak");
    run.options = QStringLiteral("[]");
    run.toolVersion = QStringLiteral("0");
    run.startedAt = QDateTime::currentDateTimeUtc();
    return run;
}

// The first store creates the schema and its version is then raised by hand; the block ends that
// store before the second one opens the same file.
TEST(Schema, ANewerVersionIsRefusedAndLeftAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.sqlite"));
    {
        results::ResultsStore store;
        ASSERT_TRUE(store.open(Sqlite(path))) << store.errorString().toStdString();
        QSqlQuery q(store.database());
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE schema_version SET version = 2")));
    }
    results::ResultsStore store;
    EXPECT_FALSE(store.open(Sqlite(path)));
    EXPECT_EQ(store.fault(), results::StoreFault::NewerSchema);
    EXPECT_TRUE(store.errorString().contains(QLatin1String("version 2")))
        << store.errorString().toStdString();
    // Reads the version itself, not a number of rows: a refused open must not have set it back. It
    // would be -1 had the UPDATE found no row to change.
    EXPECT_EQ(Count(path, QStringLiteral("SELECT version FROM schema_version")), 2);
}

// A crash loses at most the batch not yet written: exchanges reach the file while the run
// goes on, long before its end.
TEST(Sink, ExchangesReachTheDatabaseBeforeTheRunEnds) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.sqlite"));
    results::ResultsSink sink(Sqlite(path), dir.filePath(QStringLiteral("spool.sqlite")));
    const results::RunInfo run = NewRun();
    sink.begin(run);
    for (int i = 0; i < 3; ++i)
        sink.addExchange(0, Worked());
    QElapsedTimer waited;
    waited.start();
    // Looks at the file again and again for up to 5 s, with the event loop given a turn between
    // looks. A table not there yet counts as -1, so that too keeps the loop waiting.
    while (Count(path, QStringLiteral("SELECT count(*) FROM exchanges")) < 3 &&
           waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_EQ(Count(path, QStringLiteral("SELECT count(*) FROM exchanges WHERE pm25 = 12.3")), 3);
    // The run's row is there already but still open, which shows that the exchanges did not arrive
    // through finish, called just below.
    EXPECT_EQ(Count(path, QStringLiteral("SELECT count(*) FROM runs WHERE ended_at IS NULL")), 1);
    // Exit code 0 and no unit results. Sent means the results ended up in the database itself and
    // not in the spool file.
    const results::SinkOutcome outcome = sink.finish(0, {});
    EXPECT_EQ(outcome.place, results::SinkOutcome::Place::Sent);
    EXPECT_EQ(Count(path, QStringLiteral("SELECT count(*) FROM runs WHERE exit_code = 0")), 1);
}

}  // namespace

// Written out because the tests need a QCoreApplication, for the event loop and for loading the
// SQL driver. It is made first and outlives the tests.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
