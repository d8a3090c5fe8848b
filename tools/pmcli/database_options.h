#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>

#include "results/database_url.h"
#include "results/results_sink.h"

namespace pmcli {

// Where a run's results go, and who and what they name.
struct DatabaseOptions {
    results::DatabaseUrl url;
    QString station;
    QString operatorName;
    QString unitLabel;
    bool exchanges = false;  // every exchange too, not only the unit's result
};

// --db, --station, --operator, and for a command that talks to sensors --unit and
// --db-exchanges.
void AddDatabaseOptions(QCommandLineParser& parser, bool sensors = true);
// Without --db, nothing (and the others are refused); on a bad value error names the option.
bool ReadDatabaseOptions(const QCommandLineParser& parser, std::optional<DatabaseOptions>& options,
                         QString& error, bool sensors = true);
// Only --db, for db sync.
void AddDatabaseUrlOption(QCommandLineParser& parser);

// The run as the database keeps it: a fresh UUID, station, operator, command and arguments.
results::RunInfo NewRun(const DatabaseOptions& options, const QString& command);

// Where the results went, on one line: "results: sent to URL", "results: kept for later: ..."
QString OutcomeText(const DatabaseOptions& options, const results::SinkOutcome& outcome);
// The exit code once the results' fate is known: results lost make it 5 (as a record that
// could not be written); a database that refused us (a wrong password, a newer schema) makes
// a good run 3, its results kept. A database merely out of reach changes nothing: the
// station goes on testing and its results wait in the spool.
int ExitWithOutcome(int code, const results::SinkOutcome& outcome);

}  // namespace pmcli
