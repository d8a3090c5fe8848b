#pragma once

#include <QString>

#include "results/database_url.h"
#include "results/results_store.h"

namespace results {

// The spool: a local SQLite file with the results' own tables, where a run's results wait
// while their database cannot be reached, filed under that database's URL (which holds no
// password). PMTEST_DB_SPOOL names it; else ~/.local/share/pmtest/results-spool.sqlite.
QString SpoolPath();

struct SyncResult {
    int sent = 0;     // runs sent and taken out of the spool
    int waiting = 0;  // runs of this database still in it (another program still writing one)
    bool ok = true;
    QString error;  // why sending stopped
};

class ResultsSpool {
  public:
    explicit ResultsSpool(QString path = SpoolPath());

    // Opens (and creates) the spool file; false with store().errorString().
    bool open();
    bool exists() const;
    const QString& path() const { return path_; }
    ResultsStore& store() { return store_; }

    // Files a run under the database it was meant for, as kept by this process.
    bool file(const QString& runId, const DatabaseUrl& url);

    // Sends every finished run filed under url to target, each exactly once: a run is taken
    // out of the spool only after the database took all of it, and a run sent again is stored
    // once there. A run whose program is still writing it is left for later.
    SyncResult sendTo(const DatabaseUrl& url, ResultsStore& target);

  private:
    QString path_;
    ResultsStore store_;
};

}  // namespace results
