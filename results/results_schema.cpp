/*
 * Creates or upgrades the results tables on an open connection, with one set of statements for
 * SQLite and PostgreSQL. PrepareSchema() opens a transaction, reads the stored version and runs
 * the steps from there up to kSchemaVersion, each statement passing through Typed() for its column
 * types and Run() for its errors. The new version number is written last in the same transaction,
 * so a failing step leaves the database at the version it had.
 */
#include "results/results_schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace results {
namespace {

bool IsPostgresql(const QSqlDatabase& db) {
    return db.driverName() == QLatin1String("QPSQL");
}

// The statements that bring the schema from version i to i + 1. %T is a point in time, %D a
// real number: PostgreSQL's own types there, SQLite's text and real here.
const char* const kStep1[] = {
    "CREATE TABLE schema_version (only_row INTEGER PRIMARY KEY CHECK (only_row = 1),"
    " version INTEGER NOT NULL)",
    "CREATE TABLE runs (run_id TEXT PRIMARY KEY, station TEXT NOT NULL, operator TEXT,"
    " command TEXT NOT NULL, options TEXT NOT NULL, tool_version TEXT NOT NULL,"
    " started_at %T NOT NULL, ended_at %T, exit_code INTEGER)",
    "CREATE INDEX runs_started_at ON runs (started_at)",
    "CREATE TABLE unit_results (run_id TEXT NOT NULL REFERENCES runs (run_id),"
    " unit INTEGER NOT NULL, port TEXT, address INTEGER, label TEXT, adapter TEXT,"
    " verdict TEXT NOT NULL CHECK (verdict IN ('pass', 'limit-failed', 'communication-failed')),"
    " reason TEXT, worst_quantity TEXT, worst_value %D, requests BIGINT NOT NULL,"
    " good BIGINT NOT NULL, latency_p50_ms %D, latency_p95_ms %D, PRIMARY KEY (run_id, unit))",
    "CREATE TABLE exchanges (run_id TEXT NOT NULL REFERENCES runs (run_id),"
    " unit INTEGER NOT NULL, seq BIGINT NOT NULL, time %T NOT NULL, port TEXT, baud INTEGER,"
    " address INTEGER, function INTEGER, request TEXT, reply TEXT, verdict TEXT NOT NULL,"
    " latency_ms %D, pm25 %D, pm10 %D, temperature %D, humidity %D, detail TEXT,"
    " PRIMARY KEY (run_id, unit, seq))",
    "CREATE INDEX exchanges_time ON exchanges (time)",
    "CREATE TABLE evaluations (run_id TEXT NOT NULL REFERENCES runs (run_id),"
    " subject_kind TEXT NOT NULL CHECK (subject_kind IN ('unit', 'group')),"
    " subject TEXT NOT NULL, averaging TEXT NOT NULL, metric TEXT NOT NULL, value %D,"
    " target_min %D, target_max %D, mark TEXT, period TEXT, reference TEXT,"
    " PRIMARY KEY (run_id, subject_kind, subject, averaging, metric))",
    "INSERT INTO schema_version (only_row, version) VALUES (1, 0)",
};

// One migration: its statements and their number, since the arrays of different steps may differ
// in length.
struct Step {
    const char* const* statements;
    std::size_t count;
};
// Indexed by the version a database has now: kSteps[0] takes version 0 to 1. The array's size is
// kSchemaVersion, so raising that constant without adding an entry leaves a step with no
// statements, and the version would go up with the tables unchanged.
const Step kSteps[kSchemaVersion] = {{kStep1, std::size(kStep1)}};

// Fills in the type placeholders, so that ended_at %T becomes ended_at TIMESTAMPTZ or ended_at
// TEXT. The replacement is purely textual and would also change a %T or %D inside a quoted
// literal.
QString Typed(const char* statement, bool postgresql) {
    QString text = QString::fromLatin1(statement);
    text.replace(QLatin1String("%T"),
                 postgresql ? QLatin1String("TIMESTAMPTZ") : QLatin1String("TEXT"));
    text.replace(QLatin1String("%D"),
                 postgresql ? QLatin1String("DOUBLE PRECISION") : QLatin1String("REAL"));
    return text;
}

bool Run(QSqlDatabase& db, const QString& statement, QString& error) {
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    error = query.lastError().text();
    return false;
}

}  // namespace

SchemaFault PrepareSchema(QSqlDatabase& db, QString& error) {
    const bool postgresql = IsPostgresql(db);
    // PostgreSQL changes tables within a transaction; the advisory lock makes programs that
    // connect to an empty database at once create it one after the other. SQLite's
    // immediate transaction takes the file's write lock at once for the same end.
    if (!Run(db, postgresql ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"), error))
        return SchemaFault::Failed;
    // Rolls back with a throwaway error string, so that the message already stored in error
    // reaches the caller.
    const auto fail = [&](SchemaFault fault) {
        QString ignored;
        Run(db, QStringLiteral("ROLLBACK"), ignored);
        return fault;
    };
    // The lock is held until the transaction ends. It has to come before the look at the tables: a
    // second program waits here and, once through, finds schema_version already made. The key must
    // stay the same number in the programs that are to wait for each other.
    if (postgresql && !Run(db, QStringLiteral("SELECT pg_advisory_xact_lock(27052027)"), error))
        return fail(SchemaFault::Failed);
    // Without a schema_version table the version stays 0, and the loop below starts from the first
    // step.
    int version = 0;
    if (db.tables().contains(QStringLiteral("schema_version"))) {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SELECT version FROM schema_version")) || !query.next()) {
            error = QStringLiteral("its schema_version holds no version");
            return fail(SchemaFault::Failed);
        }
        version = query.value(0).toInt();
    }
    if (version > kSchemaVersion) {
        error = QStringLiteral(
                    "its schema is version %1, newer than this program's %2: use a newer "
                    "pmtest to write to it")
                    .arg(version)
                    .arg(kSchemaVersion);
        return fail(SchemaFault::Newer);
    }
    // Nothing to change, but the transaction still has to end so that its lock is released for the
    // next program.
    if (version == kSchemaVersion)
        return Run(db, QStringLiteral("COMMIT"), error) ? SchemaFault::None : SchemaFault::Failed;
    for (int step = version; step < kSchemaVersion; ++step) {
        for (std::size_t i = 0; i < kSteps[step].count; ++i) {
            if (!Run(db, Typed(kSteps[step].statements[i], postgresql), error))
                return fail(SchemaFault::Failed);
        }
    }
    // The row exists by now, because the first step inserts it with version 0; an UPDATE thus
    // serves a new database and an older one alike.
    QSqlQuery setVersion(db);
    setVersion.prepare(QStringLiteral("UPDATE schema_version SET version = ?"));
    setVersion.addBindValue(kSchemaVersion);
    if (!setVersion.exec()) {
        error = setVersion.lastError().text();
        return fail(SchemaFault::Failed);
    }
    return Run(db, QStringLiteral("COMMIT"), error) ? SchemaFault::None : SchemaFault::Failed;
}

}  // namespace results
