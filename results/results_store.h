#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "results/database_url.h"
#include "results/run_results.h"

namespace results {

// Why a database could not take results, as data: each front end words it.
enum class StoreFault {
    None,
    Unreachable,  // the server or the file could not be reached
    Refused,      // the server refused who we are: a wrong password or user
    NewerSchema,  // its schema is newer than this program's
    Failed,       // a statement failed
};

// One connection to one results database, its schema prepared on opening. Every statement
// binds its values; a row sent twice is stored once (its run's UUID and its place are its key).
class ResultsStore {
  public:
    ResultsStore();
    ~ResultsStore();
    ResultsStore(const ResultsStore&) = delete;
    ResultsStore& operator=(const ResultsStore&) = delete;

    bool open(const DatabaseUrl& url);
    void close();
    bool isOpen() const;
    StoreFault fault() const { return fault_; }
    // Why the last step failed, in the driver's or the server's words.
    QString errorString() const { return error_; }

    // Each writes within one transaction, all or nothing.
    bool writeRun(const RunInfo& run);
    bool writeExchanges(const QString& runId, const std::vector<ExchangeRow>& rows);
    bool writeEnd(const RunInfo& run, const std::vector<UnitResult>& units,
                  const std::vector<EvaluationRow>& evaluations);

    // What it holds of a run, for sending it on; each row handed over as it is read.
    bool readRun(const QString& runId, RunInfo& run);
    bool readUnits(const QString& runId, std::vector<UnitResult>& units);
    bool readEvaluations(const QString& runId, std::vector<EvaluationRow>& evaluations);
    bool readExchanges(const QString& runId, const std::function<bool(const ExchangeRow&)>& each);
    bool deleteRun(const QString& runId);

    QSqlDatabase& database() { return db_; }
    bool fail(StoreFault fault, const QString& error);
    bool begin();
    bool commit();
    void rollback();

  private:
    bool insertRun(const RunInfo& run);
    bool insertExchange(QSqlQuery& query, const QString& runId, const ExchangeRow& row);

    QString connection_;
    QSqlDatabase db_;
    // Prepared once a connection: the server parses it once, not once a batch.
    std::unique_ptr<QSqlQuery> exchangeInsert_;
    StoreFault fault_ = StoreFault::None;
    QString error_;
};

}  // namespace results
