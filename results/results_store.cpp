/*
 * Writes and reads runs, unit results, evaluations and exchanges over one Qt SQL connection, to
 * SQLite or PostgreSQL with the same statements. open() connects and prepares the schema; the
 * write methods then wrap their work in begin() and commit() and roll back on failure, so that a
 * call is stored whole or not at all. Inserts skip or merge rows whose key exists, which lets a
 * caller repeat a write. Failures return false and leave a fault and a text set through fail(),
 * which close() does not clear.
 */
#include "results/results_store.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "exchange/exchange.h"
#include "record/record_fields.h"
#include "results/results_schema.h"

namespace results {
namespace {

constexpr int kConnectTimeoutSeconds = 5;

// An invalid QVariant is bound as SQL NULL, so a value that is absent stays distinct from 0.
QVariant Nullable(const std::optional<double>& value) {
    return value ? QVariant(*value) : QVariant();
}

// Only a null QString becomes NULL; an empty one that is not null is passed on as text.
QVariant Nullable(const QString& text) {
    return text.isNull() ? QVariant() : QVariant(text);
}

std::optional<double> OptionalDouble(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    return value.toDouble();
}

// The time as SQLite keeps it, and as PostgreSQL reads it into a TIMESTAMPTZ.
QString TimeValue(const QDateTime& time) {
    return record::TimeText(time);
}

QString TimeText(const QVariant& value) {
    // PostgreSQL hands a TIMESTAMPTZ back as a QDateTime, SQLite the text it was given.
    if (value.typeId() == QMetaType::QDateTime)
        return record::TimeText(value.toDateTime());
    return value.toString();
}

// libpq's words for who we are being refused, as opposed to a server not there.
bool IsRefusal(const QString& error) {
    // A role or database that "does not exist" counts as refused, whereas "Connection refused"
    // matches none of these and so counts as unreachable.
    return error.contains(QLatin1String("authentication failed")) ||
           error.contains(QLatin1String("no password supplied")) ||
           error.contains(QLatin1String("does not exist")) ||
           error.contains(QLatin1String("no pg_hba.conf entry"));
}

}  // namespace

// Qt keeps connections in a global table by name, and adding a name again replaces the old one.
// The counter gives pmtest-results-0, then pmtest-results-1 and so on, because a ResultsSink holds
// two stores, its target and its spool's, that can be open together.
ResultsStore::ResultsStore() {
    static QAtomicInt counter;
    connection_ = QStringLiteral("pmtest-results-%1").arg(counter.fetchAndAddRelaxed(1));
}

ResultsStore::~ResultsStore() {
    close();
}

// Always returns false, so that a failing method can record the fault and return in one statement.
bool ResultsStore::fail(StoreFault fault, const QString& error) {
    fault_ = fault;
    error_ = error;
    return false;
}

// Can be called again after a failure or while open, since it drops the old connection first. It
// prepares the schema before returning true, so the other methods may count on the tables.
bool ResultsStore::open(const DatabaseUrl& url) {
    close();
    fault_ = StoreFault::None;
    error_.clear();
    db_ = QSqlDatabase::addDatabase(url.driver(), connection_);
    if (!db_.isValid())
        return fail(
            StoreFault::Unreachable,
            QStringLiteral("Qt has no %1 driver: install libqt6sql6-%2")
                .arg(url.driver(), url.kind == DatabaseUrl::Kind::Sqlite ? QStringLiteral("sqlite")
                                                                         : QStringLiteral("psql")));
    if (url.kind == DatabaseUrl::Kind::Sqlite) {
        // SQLite would make a missing folder's file nowhere; say so as a reach failure.
        const QFileInfo folder(QFileInfo(url.path).absolutePath());
        if (!folder.isDir())
            return fail(StoreFault::Unreachable,
                        QStringLiteral("%1: no such folder").arg(folder.filePath()));
        db_.setDatabaseName(url.path);
        // Several programs may share a file: wait for another's write rather than fail.
        db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        db_.setDatabaseName(url.databaseName);
        db_.setUserName(url.user);
        db_.setHostName(url.host);
        if (url.port > 0)
            db_.setPort(url.port);
        // libpq would wait for ever for a server whose network is gone: a station then
        // tests on with its results in the spool rather than hang at the start of a run.
        QString options = url.connectOptions;
        // A timeout in the URL wins. Otherwise sslmode=require becomes
        // sslmode=require;connect_timeout=5, and empty options become connect_timeout=5 with no
        // separator in front.
        if (!options.contains(QLatin1String("connect_timeout=")))
            options += QLatin1String(options.isEmpty() ? "" : ";") +
                       QStringLiteral("connect_timeout=%1").arg(kConnectTimeoutSeconds);
        db_.setConnectOptions(options);
    }
    if (!db_.open()) {
        const QString error = db_.lastError().text();
        return fail(IsRefusal(error) ? StoreFault::Refused : StoreFault::Unreachable, error);
    }
    if (url.kind == DatabaseUrl::Kind::Sqlite) {
        // Both settings come before PrepareSchema(), because SQLite does not switch to WAL inside
        // a transaction. WAL lets others read while one program writes; with it, NORMAL may lose
        // the last commits on a power cut but keeps the file consistent. The results are not
        // checked, so a refused setting does not stop the opening.
        QSqlQuery pragma(db_);
        pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    QString error;
    switch (PrepareSchema(db_, error)) {
        case SchemaFault::None:
            return true;
        case SchemaFault::Newer:
            db_.close();
            return fail(StoreFault::NewerSchema, error);
        case SchemaFault::Failed:
            db_.close();
            return fail(StoreFault::Failed, error);
    }
    return true;
}

// removeDatabase() expects that no QSqlDatabase or query refers to the connection any more, so the
// prepared insert goes first and db_ is replaced by an empty object before the call. A second
// close() finds db_ invalid and changes nothing.
void ResultsStore::close() {
    exchangeInsert_.reset();
    if (db_.isValid()) {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_);
    }
}

bool ResultsStore::isOpen() const {
    return db_.isValid() && db_.isOpen();
}

// The fault depends on the connection after the failure: still open gives Failed, gone gives
// Unreachable. The inserts below follow the same rule.
bool ResultsStore::begin() {
    if (!isOpen())
        return fail(StoreFault::Unreachable, QStringLiteral("not connected"));
    if (db_.transaction())
        return true;
    const QString error = db_.lastError().text();
    return fail(db_.isOpen() ? StoreFault::Failed : StoreFault::Unreachable, error);
}

// A failed commit is also rolled back, so that the transaction does not stay open on the
// connection. The fault is recorded first, and rollback() does not touch it.
bool ResultsStore::commit() {
    if (db_.commit())
        return true;
    fail(StoreFault::Failed, db_.lastError().text());
    rollback();
    return false;
}

void ResultsStore::rollback() {
    db_.rollback();
}

// Needs a transaction begun by the caller. For a run id already stored only the end time and exit
// code can change: a start without them, written over a finished run, leaves both as they are, and
// a later call that has them fills them in.
bool ResultsStore::insertRun(const RunInfo& run) {
    QSqlQuery query(db_);
    // A run's end may come later than its start, and from another copy of it (the spool):
    // what is known of the end is kept, never put back to unknown.
    query.prepare(QStringLiteral(
        "INSERT INTO runs (run_id, station, operator, command, options, tool_version,"
        " started_at, ended_at, exit_code) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"
        " ON CONFLICT (run_id) DO UPDATE SET"
        " ended_at = COALESCE(excluded.ended_at, runs.ended_at),"
        " exit_code = COALESCE(excluded.exit_code, runs.exit_code)"));
    query.addBindValue(run.runId);
    query.addBindValue(run.station);
    query.addBindValue(Nullable(run.operatorName));
    query.addBindValue(run.command);
    query.addBindValue(run.options);
    query.addBindValue(run.toolVersion);
    query.addBindValue(TimeValue(run.startedAt));
    query.addBindValue(run.endedAt ? QVariant(TimeValue(*run.endedAt)) : QVariant());
    query.addBindValue(run.exitCode ? QVariant(*run.exitCode) : QVariant());
    if (query.exec())
        return true;
    return fail(db_.isOpen() ? StoreFault::Failed : StoreFault::Unreachable,
                query.lastError().text());
}

bool ResultsStore::writeRun(const RunInfo& run) {
    if (!begin())
        return false;
    if (!insertRun(run)) {
        rollback();
        return false;
    }
    return commit();
}

// Values are bound by position and must follow the column order of the INSERT in writeExchanges();
// exec() sets the position back to the first for the next row. On false the caller has to roll
// back.
bool ResultsStore::insertExchange(QSqlQuery& query, const QString& runId, const ExchangeRow& r) {
    query.addBindValue(runId);
    query.addBindValue(r.unit);
    query.addBindValue(static_cast<qlonglong>(r.seq));
    query.addBindValue(r.time);
    query.addBindValue(r.port);
    query.addBindValue(r.baud);
    // A negative address or function is stored as NULL, and readExchanges() turns NULL back into
    // -1.
    query.addBindValue(r.address >= 0 ? QVariant(r.address) : QVariant());
    query.addBindValue(r.function >= 0 ? QVariant(r.function) : QVariant());
    query.addBindValue(r.request);
    query.addBindValue(r.reply);
    query.addBindValue(r.verdict);
    query.addBindValue(Nullable(r.latencyMs));
    query.addBindValue(Nullable(r.pm25));
    query.addBindValue(Nullable(r.pm10));
    query.addBindValue(Nullable(r.temperature));
    query.addBindValue(Nullable(r.humidity));
    query.addBindValue(r.detail);
    if (query.exec())
        return true;
    return fail(db_.isOpen() ? StoreFault::Failed : StoreFault::Unreachable,
                query.lastError().text());
}

// All rows go in or none. A row whose run, unit and seq are already stored is skipped and still
// counts as success, so a batch can be repeated: if one unit's 42 to 44 are there, writing 42 to
// 50 adds six rows.
bool ResultsStore::writeExchanges(const QString& runId, const std::vector<ExchangeRow>& rows) {
    if (rows.empty())
        return true;
    if (!begin())
        return false;
    if (!exchangeInsert_) {
        // Prepared once and kept for later batches until close() drops it. If preparing fails the
        // query is discarded, so that the next call tries again.
        exchangeInsert_ = std::make_unique<QSqlQuery>(db_);
        if (!exchangeInsert_->prepare(QStringLiteral(
                "INSERT INTO exchanges (run_id, unit, seq, time, port, baud, address, function,"
                " request, reply, verdict, latency_ms, pm25, pm10, temperature, humidity, detail)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                " ON CONFLICT (run_id, unit, seq) DO NOTHING"))) {
            fail(StoreFault::Failed, exchangeInsert_->lastError().text());
            exchangeInsert_.reset();
            rollback();
            return false;
        }
    }
    QSqlQuery& query = *exchangeInsert_;
    for (const ExchangeRow& row : rows) {
        if (!insertExchange(query, runId, row)) {
            rollback();
            return false;
        }
    }
    return commit();
}

// Stores the end, the units' results and the evaluations in one transaction, so that no other
// connection sees this end without them. The run's row is written first, as the other tables refer
// to it, and is inserted if it was not there yet.
bool ResultsStore::writeEnd(const RunInfo& run, const std::vector<UnitResult>& units,
                            const std::vector<EvaluationRow>& evaluations) {
    if (!begin())
        return false;
    // Does not record a fault itself: insertRun() or a call to fail() has done so before it runs.
    const auto failed = [this] {
        rollback();
        return false;
    };
    if (!insertRun(run))
        return failed();
    QSqlQuery unit(db_);
    unit.prepare(QStringLiteral(
        "INSERT INTO unit_results (run_id, unit, port, address, label, adapter, verdict, reason,"
        " worst_quantity, worst_value, requests, good, latency_p50_ms, latency_p95_ms)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (run_id, unit) DO "
        "NOTHING"));
    for (const UnitResult& u : units) {
        unit.addBindValue(run.runId);
        unit.addBindValue(u.unit);
        unit.addBindValue(u.port);
        unit.addBindValue(u.address);
        unit.addBindValue(Nullable(u.label));
        unit.addBindValue(Nullable(u.adapter));
        // Must be one of the three words in the table's CHECK; with any other, exec() fails and
        // the whole end is rolled back.
        unit.addBindValue(u.verdict);
        unit.addBindValue(u.reason);
        unit.addBindValue(Nullable(u.worstQuantity));
        unit.addBindValue(Nullable(u.worstValue));
        unit.addBindValue(static_cast<qlonglong>(u.requests));
        unit.addBindValue(static_cast<qlonglong>(u.good));
        unit.addBindValue(Nullable(u.latencyP50Ms));
        unit.addBindValue(Nullable(u.latencyP95Ms));
        if (!unit.exec()) {
            fail(db_.isOpen() ? StoreFault::Failed : StoreFault::Unreachable,
                 unit.lastError().text());
            return failed();
        }
    }
    QSqlQuery evaluation(db_);
    evaluation.prepare(QStringLiteral(
        "INSERT INTO evaluations (run_id, subject_kind, subject, averaging, metric, value,"
        " target_min, target_max, mark, period, reference)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
        " ON CONFLICT (run_id, subject_kind, subject, averaging, metric) DO NOTHING"));
    for (const EvaluationRow& e : evaluations) {
        evaluation.addBindValue(run.runId);
        // The table's CHECK takes only unit or group here. Together with run, subject, averaging
        // and metric it forms the key, so a second row with the same five is skipped.
        evaluation.addBindValue(e.subjectKind);
        evaluation.addBindValue(e.subject);
        evaluation.addBindValue(e.averaging);
        evaluation.addBindValue(e.metric);
        evaluation.addBindValue(Nullable(e.value));
        evaluation.addBindValue(Nullable(e.targetMin));
        evaluation.addBindValue(Nullable(e.targetMax));
        evaluation.addBindValue(Nullable(e.mark));
        evaluation.addBindValue(Nullable(e.period));
        evaluation.addBindValue(Nullable(e.reference));
        if (!evaluation.exec()) {
            fail(db_.isOpen() ? StoreFault::Failed : StoreFault::Unreachable,
                 evaluation.lastError().text());
            return failed();
        }
    }
    return commit();
}

// An id that is not stored is a failure here, whereas the read methods below succeed without
// giving any rows.
bool ResultsStore::readRun(const QString& runId, RunInfo& run) {
    QSqlQuery query(db_);
    query.prepare(QStringLiteral(
        "SELECT station, operator, command, options, tool_version, started_at, ended_at,"
        " exit_code FROM runs WHERE run_id = ?"));
    query.addBindValue(runId);
    if (!query.exec())
        return fail(StoreFault::Failed, query.lastError().text());
    if (!query.next())
        return fail(StoreFault::Failed, QStringLiteral("no run %1").arg(runId));
    run.runId = runId;
    run.station = query.value(0).toString();
    run.operatorName = query.value(1).toString();
    run.command = query.value(2).toString();
    run.options = query.value(3).toString();
    run.toolVersion = query.value(4).toString();
    // The stored text has to be in the ISO form that fromString() is told to read; with another
    // form the time comes back invalid.
    run.startedAt = QDateTime::fromString(TimeText(query.value(5)), Qt::ISODateWithMs);
    // Cleared first, since the caller's RunInfo may already hold an end, and a NULL column must
    // read as no end.
    run.endedAt.reset();
    if (!query.value(6).isNull())
        run.endedAt = QDateTime::fromString(TimeText(query.value(6)), Qt::ISODateWithMs);
    run.exitCode.reset();
    if (!query.value(7).isNull())
        run.exitCode = query.value(7).toInt();
    return true;
}

// Appends to units without clearing it, ordered by unit number.
bool ResultsStore::readUnits(const QString& runId, std::vector<UnitResult>& units) {
    QSqlQuery query(db_);
    query.prepare(QStringLiteral(
        "SELECT unit, port, address, label, adapter, verdict, reason, worst_quantity,"
        " worst_value, requests, good, latency_p50_ms, latency_p95_ms FROM unit_results"
        " WHERE run_id = ? ORDER BY unit"));
    query.addBindValue(runId);
    if (!query.exec())
        return fail(StoreFault::Failed, query.lastError().text());
    while (query.next()) {
        UnitResult u;
        u.unit = query.value(0).toInt();
        u.port = query.value(1).toString();
        u.address = query.value(2).toInt();
        u.label = query.value(3).toString();
        u.adapter = query.value(4).toString();
        u.verdict = query.value(5).toString();
        u.reason = query.value(6).toString();
        u.worstQuantity = query.value(7).toString();
        u.worstValue = OptionalDouble(query.value(8));
        u.requests = query.value(9).toLongLong();
        u.good = query.value(10).toLongLong();
        u.latencyP50Ms = OptionalDouble(query.value(11));
        u.latencyP95Ms = OptionalDouble(query.value(12));
        units.push_back(u);
    }
    return true;
}

// Appends to rows without clearing it, in whatever order the database returns, as the statement
// has no ORDER BY. NULL numbers come back as empty optionals.
bool ResultsStore::readEvaluations(const QString& runId, std::vector<EvaluationRow>& rows) {
    QSqlQuery query(db_);
    query.prepare(QStringLiteral(
        "SELECT subject_kind, subject, averaging, metric, value, target_min, target_max, mark,"
        " period, reference FROM evaluations WHERE run_id = ?"));
    query.addBindValue(runId);
    if (!query.exec())
        return fail(StoreFault::Failed, query.lastError().text());
    while (query.next()) {
        EvaluationRow e;
        e.subjectKind = query.value(0).toString();
        e.subject = query.value(1).toString();
        e.averaging = query.value(2).toString();
        e.metric = query.value(3).toString();
        e.value = OptionalDouble(query.value(4));
        e.targetMin = OptionalDouble(query.value(5));
        e.targetMax = OptionalDouble(query.value(6));
        e.mark = query.value(7).toString();
        e.period = query.value(8).toString();
        e.reference = query.value(9).toString();
        rows.push_back(e);
    }
    return true;
}

// Hands rows over one at a time, so the caller decides how many to hold. It returns false both
// when the query fails, with the fault recorded here, and when each returns false, with nothing
// recorded here; ResultsSpool::sendTo() therefore looks at the errors of both stores.
bool ResultsStore::readExchanges(const QString& runId,
                                 const std::function<bool(const ExchangeRow&)>& each) {
    QSqlQuery query(db_);
    // Rows are visited once and in order, so the driver need not keep those already passed. This
    // has to be set before the query runs.
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "SELECT unit, seq, time, port, baud, address, function, request, reply, verdict,"
        " latency_ms, pm25, pm10, temperature, humidity, detail FROM exchanges"
        " WHERE run_id = ? ORDER BY unit, seq"));
    query.addBindValue(runId);
    if (!query.exec())
        return fail(StoreFault::Failed, query.lastError().text());
    while (query.next()) {
        ExchangeRow r;
        r.unit = query.value(0).toInt();
        r.seq = query.value(1).toLongLong();
        r.time = TimeText(query.value(2));
        r.port = query.value(3).toString();
        r.baud = query.value(4).toInt();
        r.address = query.value(5).isNull() ? -1 : query.value(5).toInt();
        r.function = query.value(6).isNull() ? -1 : query.value(6).toInt();
        r.request = query.value(7).toString();
        r.reply = query.value(8).toString();
        r.verdict = query.value(9).toString();
        r.latencyMs = OptionalDouble(query.value(10));
        r.pm25 = OptionalDouble(query.value(11));
        r.pm10 = OptionalDouble(query.value(12));
        r.temperature = OptionalDouble(query.value(13));
        r.humidity = OptionalDouble(query.value(14));
        r.detail = query.value(15).toString();
        if (!each(r))
            return false;
    }
    return true;
}

bool ResultsStore::deleteRun(const QString& runId) {
    if (!begin())
        return false;
    // runs comes last, because the other three tables refer to its rows. A table name cannot be
    // bound like a value, so it is put into the text from this fixed list.
    for (const char* table : {"exchanges", "unit_results", "evaluations", "runs"}) {
        QSqlQuery query(db_);
        query.prepare(QStringLiteral("DELETE FROM %1 WHERE run_id = ?").arg(QLatin1String(table)));
        query.addBindValue(runId);
        if (!query.exec()) {
            fail(StoreFault::Failed, query.lastError().text());
            rollback();
            return false;
        }
    }
    return commit();
}

// Flattens an exchange into texts and numbers that both databases can store. unit and seq come
// from the caller because, with the run id, they form the row's key. The request and reply are
// kept as hex text, and the time is turned into text once, here, so that insertExchange() binds it
// unchanged.
ExchangeRow ExchangeRow::from(int unit, std::int64_t seq, const exchange::Exchange& exchange) {
    ExchangeRow r;
    r.unit = unit;
    r.seq = seq;
    r.time = record::TimeText(exchange.time);
    r.port = exchange.port;
    r.baud = exchange.baud;
    r.address = exchange.address();
    r.function = exchange.function();
    r.request = record::HexText(exchange.request);
    r.reply = record::HexText(exchange.reply);
    r.verdict = exchange.key();
    r.latencyMs = exchange.latencyMs;
    r.pm25 = exchange.value(modbus::Quantity::Pm25);
    r.pm10 = exchange.value(modbus::Quantity::Pm10);
    r.temperature = exchange.value(modbus::Quantity::Temperature);
    r.humidity = exchange.value(modbus::Quantity::Humidity);
    r.detail = exchange.detail();
    return r;
}

}  // namespace results
