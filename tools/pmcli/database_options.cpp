/*
 * Turns the database options of a command line into checked values, describes a new run from them,
 * and translates what became of the results into a line of text and an exit code. The sensors flag
 * must be the same when the options are added and when they are read, because unit and
 * db-exchanges are declared only with it.
 */
#include "database_options.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSysInfo>

#include "exit_codes.h"

namespace pmcli {

void AddDatabaseUrlOption(QCommandLineParser& parser) {
    parser.addOption({"db",
                      "Also keep the results in this database: sqlite:PATH or "
                      "postgresql://USER@HOST[:PORT]/DBNAME (password from PGPASSWORD or "
                      "~/.pgpass).",
                      "URL"});
}

void AddDatabaseOptions(QCommandLineParser& parser, bool sensors) {
    AddDatabaseUrlOption(parser);
    parser.addOptions({
        {"station", "The station the results name (default: the host name).", "NAME"},
        {"operator", "Who ran the test.", "NAME"},
    });
    if (sensors) {
        parser.addOptions({
            {"unit", "The label of the sensor under test.", "LABEL"},
            {"db-exchanges", "Also keep every exchange in the database."},
        });
    }
}

bool ReadDatabaseOptions(const QCommandLineParser& parser, std::optional<DatabaseOptions>& options,
                         QString& error, bool sensors) {
    // Cleared first, so a value from an earlier call cannot survive. A return of true with options
    // still empty means that no database was asked for.
    options.reset();
    if (!parser.isSet("db")) {
        for (const char* name : {"station", "operator", "unit", "db-exchanges"}) {
            // Without sensors these two were never added to the parser, and Qt prints a warning
            // when isSet() is asked about an undeclared option.
            if (!sensors && (QLatin1String(name) == QLatin1String("unit") ||
                             QLatin1String(name) == QLatin1String("db-exchanges")))
                continue;
            if (parser.isSet(QLatin1String(name))) {
                error = QStringLiteral("--%1 needs --db").arg(QLatin1String(name));
                return false;
            }
        }
        return true;
    }
    // Filled as a local and handed over at the end, so every error return leaves options empty.
    DatabaseOptions o;
    QString why;
    const std::optional<results::DatabaseUrl> url =
        results::ParseDatabaseUrl(parser.value("db"), why);
    if (!url) {
        error = QStringLiteral("--db: %1").arg(why);
        return false;
    }
    o.url = *url;
    // Only an absent --station falls back to the host name. One given as blanks is refused below,
    // and so is an empty host name.
    o.station = parser.isSet("station") ? parser.value("station") : QSysInfo::machineHostName();
    if (o.station.trimmed().isEmpty()) {
        error = QStringLiteral("--station: an empty name");
        return false;
    }
    o.operatorName = parser.value("operator");
    if (sensors) {
        o.unitLabel = parser.value("unit");
        o.exchanges = parser.isSet("db-exchanges");
    }
    options = o;
    return true;
}

results::RunInfo NewRun(const DatabaseOptions& options, const QString& command) {
    results::RunInfo run;
    run.runId = results::ResultsSink::newRunId();
    run.station = options.station;
    run.operatorName = options.operatorName;
    run.command = command;
    // The command's arguments as given, after the program and the command; a URL holds no
    // password, so they hold none.
    run.options = QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(QCoreApplication::arguments().mid(2)))
            .toJson(QJsonDocument::Compact));
    // PMTEST_VERSION must be a string literal, since QStringLiteral works on nothing else.
    run.toolVersion = QStringLiteral(PMTEST_VERSION);
    run.startedAt = QDateTime::currentDateTimeUtc();
    return run;
}

QString OutcomeText(const DatabaseOptions& options, const results::SinkOutcome& outcome) {
    QString text;
    switch (outcome.place) {
        case results::SinkOutcome::Place::Sent:
            text = QStringLiteral("results: sent to %1").arg(options.url.text);
            break;
        case results::SinkOutcome::Place::Kept:
            // simplified() folds line breaks in the reason into blanks, which keeps the outcome on
            // one line.
            text = QStringLiteral("results: kept for later: %1 (in %2)")
                       .arg(outcome.reason.simplified(), outcome.spoolPath);
            break;
        case results::SinkOutcome::Place::Lost:
            text = QStringLiteral("results: lost: %1").arg(outcome.reason.simplified());
            break;
    }
    if (outcome.earlierRunsSent > 0)
        text +=
            QStringLiteral("; %1 earlier runs sent from the spool").arg(outcome.earlierRunsSent);
    return text;
}

int ExitWithOutcome(int code, const results::SinkOutcome& outcome) {
    // Codes from kExitStoppedBySignal upwards pass through unchanged, so a database failure cannot
    // hide that the run was cut short.
    if (code >= kExitStoppedBySignal)
        return code;
    // Lost results replace even the code of a failed test.
    if (outcome.place == results::SinkOutcome::Place::Lost)
        return kExitRecordFailed;
    const bool refused = outcome.fault == results::StoreFault::Refused ||
                         outcome.fault == results::StoreFault::NewerSchema;
    // Only a good code is raised here: kExitTargetNotMet, for example, stays as it is when the
    // database refuses the run.
    if (outcome.place == results::SinkOutcome::Place::Kept && refused && code == kExitGood)
        return kExitCommunication;
    return code;
}

}  // namespace pmcli
