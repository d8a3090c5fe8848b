#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <vector>

#include "exchange/exchange.h"
#include "results/database_url.h"
#include "results/results_spool.h"
#include "results/results_store.h"
#include "results/run_results.h"

namespace results {

// Where a run's results went.
struct SinkOutcome {
    enum class Place { Sent, Kept, Lost };
    Place place = Place::Sent;
    StoreFault fault = StoreFault::None;  // why they did not reach the database
    QString reason;                       // the same in the driver's or server's words
    QString spoolPath;
    int earlierRunsSent = 0;  // runs from the spool sent on connecting
    std::int64_t exchangesLost = 0;
};

// One run's results on their way to a database, for any front end and any number of units:
// begin() connects and first sends what the spool holds for that database; exchanges are
// taken at once and written in batches at most kBatchMs later, so that a crash loses at most
// a batch; finish() writes the units' results and the run's end. When the database cannot
// be reached, or stops answering during the run, the rest goes to the spool instead, and
// nothing taken is lost unless the spool cannot be written either.
class ResultsSink : public QObject {
    Q_OBJECT

  public:
    static constexpr int kBatchMs = 100;

    ResultsSink(DatabaseUrl url, QString spoolPath = SpoolPath(), QObject* parent = nullptr);
    ~ResultsSink() override;

    void begin(const RunInfo& run);
    void addExchange(int unit, const exchange::Exchange& exchange);
    SinkOutcome finish(int exitCode, const std::vector<UnitResult>& units,
                       const std::vector<EvaluationRow>& evaluations = {});
    bool begun() const { return begun_; }
    // Where the results are going so far, before finish().
    const SinkOutcome& outcome() const { return outcome_; }
    const RunInfo& run() const { return run_; }

    // A fresh UUID for a run, without braces.
    static QString newRunId();

  signals:
    // The results now go elsewhere: to the spool, or nowhere.
    void placeChanged();

  private:
    void flush();
    ResultsStore* store();
    // The database failed: from now on the run goes to the spool.
    void keepInSpool(StoreFault fault, const QString& reason);
    // Neither the database nor the spool took them: said once.
    void markLost();

    DatabaseUrl url_;
    ResultsStore target_;
    ResultsSpool spool_;
    RunInfo run_;
    bool begun_ = false;
    bool finished_ = false;
    SinkOutcome outcome_;
    std::vector<ExchangeRow> pending_;
    std::vector<std::int64_t> nextSeq_;
    QTimer batch_;
};

}  // namespace results
