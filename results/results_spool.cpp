/*
 * Keeps runs in a local SQLite file and later hands them to their database. The file is a
 * ResultsStore with one more table, spooled_runs, that notes each run's URL and the process
 * writing it. A run gets there by having its rows written through store() and then being passed to
 * file(). sendTo() copies the runs no longer being written to a target and deletes each local copy
 * last; it needs both the spool and the target to be open.
 */
#include "results/results_spool.h"

#include <signal.h>
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QSysInfo>
#include <QVariant>
#include <cerrno>
#include <vector>

namespace results {
namespace {

// How many exchanges go to the database in one transaction while sending a run.
constexpr std::size_t kSendBatch = 500;

// Signal 0 delivers nothing and only asks whether the process exists. EPERM also means yes: the
// process is there but may not be signalled by this user.
bool Alive(qint64 pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

QString SpoolPath() {
    const QString given = qEnvironmentVariable("PMTEST_DB_SPOOL");
    if (!given.isEmpty())
        return given;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/pmtest/results-spool.sqlite");
}

ResultsSpool::ResultsSpool(QString path) : path_(std::move(path)) {}

bool ResultsSpool::exists() const {
    return QFileInfo::exists(path_);
}

bool ResultsSpool::open() {
    if (store_.isOpen())
        return true;
    // ResultsStore::open() refuses a file whose folder is missing, so the folder is made first.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    DatabaseUrl url;
    url.kind = DatabaseUrl::Kind::Sqlite;
    url.path = path_;
    if (!store_.open(url))
        return false;
    QSqlQuery query(store_.database());
    // This table is outside the versioned schema, so it is created here whenever it is absent.
    if (!query.exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS spooled_runs (run_id TEXT PRIMARY KEY,"
            " url TEXT NOT NULL, writer_host TEXT NOT NULL, writer_pid INTEGER NOT NULL)"))) {
        store_.fail(StoreFault::Failed, query.lastError().text());
        store_.close();
        return false;
    }
    return true;
}

// Filing a run again changes only its writer, not its URL. Host and pid let sendTo() tell a run in
// progress from one whose program has died.
bool ResultsSpool::file(const QString& runId, const DatabaseUrl& url) {
    QSqlQuery query(store_.database());
    query.prepare(QStringLiteral(
        "INSERT INTO spooled_runs (run_id, url, writer_host, writer_pid) VALUES (?, ?, ?, ?)"
        " ON CONFLICT (run_id) DO UPDATE SET writer_host = excluded.writer_host,"
        " writer_pid = excluded.writer_pid"));
    query.addBindValue(runId);
    query.addBindValue(url.text);
    query.addBindValue(QSysInfo::machineHostName());
    query.addBindValue(static_cast<qlonglong>(::getpid()));
    if (query.exec())
        return true;
    return store_.fail(StoreFault::Failed, query.lastError().text());
}

SyncResult ResultsSpool::sendTo(const DatabaseUrl& url, ResultsStore& target) {
    SyncResult result;
    const auto stop = [&](const QString& error) {
        result.ok = false;
        result.error = error;
        return result;
    };
    struct Filed {
        QString runId;
        QString host;
        qint64 pid;
    };
    // The list is complete and its SELECT finished before the loop below deletes from the same
    // tables.
    std::vector<Filed> filed;
    {
        QSqlQuery query(store_.database());
        query.prepare(QStringLiteral(
            "SELECT s.run_id, s.writer_host, s.writer_pid, r.ended_at FROM spooled_runs s"
            " JOIN runs r ON r.run_id = s.run_id WHERE s.url = ? ORDER BY r.started_at"));
        query.addBindValue(url.text);
        if (!query.exec())
            return stop(query.lastError().text());
        const QString host = QSysInfo::machineHostName();
        while (query.next()) {
            const qint64 pid = query.value(2).toLongLong();
            // Still being written means no end time, filed on this host, and a live process; the
            // host is compared because a pid says nothing about another machine. A run with no end
            // whose process is gone, say after a crash, is sent as far as it got.
            const bool writing = query.value(3).isNull() && query.value(1).toString() == host &&
                                 (pid == ::getpid() || Alive(pid));
            if (writing)
                ++result.waiting;
            else
                filed.push_back({query.value(0).toString(), query.value(1).toString(), pid});
        }
    }
    for (const Filed& f : filed) {
        RunInfo run;
        std::vector<UnitResult> units;
        std::vector<EvaluationRow> evaluations;
        if (!store_.readRun(f.runId, run) || !store_.readUnits(f.runId, units) ||
            !store_.readEvaluations(f.runId, evaluations))
            return stop(store_.errorString());
        // The start first, for the rows that name it; the end last, so that a run that
        // reached the database is whole there.
        RunInfo start = run;
        start.endedAt.reset();
        start.exitCode.reset();
        if (!target.writeRun(start))
            return stop(target.errorString());
        // With 1200 exchanges the callback writes two batches of 500, and the call after it the
        // last 200. With exactly 1000 that last batch is empty, which writeExchanges() takes as
        // success.
        std::vector<ExchangeRow> batch;
        bool sent = store_.readExchanges(f.runId, [&](const ExchangeRow& row) {
            batch.push_back(row);
            if (batch.size() < kSendBatch)
                return true;
            const bool ok = target.writeExchanges(f.runId, batch);
            batch.clear();
            return ok;
        });
        sent = sent && target.writeExchanges(f.runId, batch);
        // Either side may have failed: the target inside the callback, or the spool while reading,
        // in which case the target has no text to give.
        if (!sent)
            return stop(target.errorString().isEmpty() ? store_.errorString()
                                                       : target.errorString());
        if (!target.writeEnd(run, units, evaluations))
            return stop(target.errorString());
        // Reached only after the target has committed the end. A stop before this leaves the run
        // here, and sending it again adds no row twice, because the target's inserts skip or merge
        // keys they already have.
        if (!store_.deleteRun(f.runId))
            return stop(store_.errorString());
        // Removed after the run itself: if this fails, the leftover row joins with no run and is
        // passed over. The other order could leave a run with no URL to send it to.
        QSqlQuery forget(store_.database());
        forget.prepare(QStringLiteral("DELETE FROM spooled_runs WHERE run_id = ?"));
        forget.addBindValue(f.runId);
        if (!forget.exec())
            return stop(forget.lastError().text());
        ++result.sent;
    }
    return result;
}

}  // namespace results
