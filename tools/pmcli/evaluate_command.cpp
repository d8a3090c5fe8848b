/*
 * Evaluates recorded sensor units against a reference and tells by the exit code whether the
 * targets are met. ReadEvaluateOptions checks the command line before any record is read. start()
 * then calls run(), which feeds the targets, the records and the reference to an evaluator and
 * prints the result, and hands the exit code to keep(), which stores the run if a database was
 * named. The two share evaluation_, which run() sets only when it gets to its end.
 */
#include "evaluate_command.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <csignal>

#include "checked_number.h"
#include "colocation/record_reader.h"
#include "colocation/targets_file.h"
#include "evaluation_output.h"
#include "evaluation_rows.h"
#include "exchange/rig_file.h"
#include "exit_codes.h"

namespace pmcli {

namespace {

// "10min", "1h", "24h", "30s", "1d": whole numbers from a second to 31 days.
std::optional<std::int64_t> Duration(const QString& text) {
    // Blanks around the text are dropped, but one between number and unit, a fraction or a capital
    // letter does not match.
    static const QRegularExpression form(QStringLiteral("^([0-9]+)(s|min|h|d)$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    const QString unit = m.captured(2);
    // Milliseconds per unit. The last branch can only be d, as the pattern admits no fifth unit.
    const std::int64_t scale = unit == "s"     ? 1000
                               : unit == "min" ? 60'000
                               : unit == "h"   ? 3'600'000
                                               : 86'400'000;
    // The limit of 31 days is converted to the unit given: for h it is 2678400000 / 3600000 = 744,
    // so 744h is accepted and 745h is not. Checking the count before it is multiplied also rules
    // out an overflow.
    const auto count = WholeWithin(m.captured(1), 1, 31LL * 86'400'000 / scale);
    if (!count) {
        return std::nullopt;
    }
    return *count * scale;
}

}  // namespace

// Where an option has a default here, value() returns it when the option is absent, so
// ReadEvaluateOptions needs no fallback of its own for the time format, the zone, the averaging
// list and the output format.
void AddEvaluateOptions(QCommandLineParser& p) {
    p.addOptions({
        {"reference", "The reference instrument's CSV export.", "FILE"},
        {"reference-sensor", "Instead: the unit of the records taken as the reference.",
         "PORT@ADDRESS"},
        {"rig", "Name the units by the labels of this rig file (its PORT@ADDRESS as recorded).",
         "FILE"},
        {"reference-time-column",
         "The reference's time column (default: time, timestamp, "
         "datetime, date, ...).",
         "NAME"},
        {"reference-pm25-column", "Its PM2.5 column (default: the first named PM2.5...).", "NAME"},
        {"reference-pm10-column", "Its PM10 column (default: the first named PM10...).", "NAME"},
        {"reference-time-format",
         "auto (ISO 8601, YYYY-MM-DD HH:MM[:SS] or Unix seconds), iso, unix, or a pattern "
         "such as MM/dd/yyyy HH:mm (default auto).",
         "FORMAT", "auto"},
        {"reference-zone",
         "The zone of reference times without an offset: UTC, +08:00, or a name such as "
         "Asia/Shanghai (default UTC).",
         "ZONE", "UTC"},
        {"average", "Averaging intervals, e.g. 10min,1h (default 1h,24h).", "LIST", "1h,24h"},
        {"polling-period",
         "The units' polling period in ms (default: each unit's most common step).", "MS"},
        {"targets", "A JSON file of targets (default: the US EPA's).", "FILE"},
        {"format", "Output: text, json or csv.", "FORMAT", "text"},
        {"report", "Also write the report, a PDF, to this file.", "FILE.pdf"},
    });
    AddDatabaseOptions(p, false);
}

std::optional<EvaluateOptions> ReadEvaluateOptions(const QCommandLineParser& p, QString& error) {
    EvaluateOptions o;
    // The first positional argument is the command's own name, so the records begin at the second.
    o.records = p.positionalArguments().mid(1);
    if (o.records.isEmpty()) {
        error = QStringLiteral("no record given: pmcli evaluate RECORD... --reference FILE");
        return std::nullopt;
    }
    if (p.isSet("rig")) {
        const std::optional<exchange::Rig> rig = exchange::ReadRigFile(p.value("rig"), error);
        if (!rig) {
            // The reason in error is copied into the new text before error is assigned, so the
            // same string can serve as both source and target.
            error = QStringLiteral("--rig: %1").arg(error);
            return std::nullopt;
        }
        // Keys without a label stay out of the map, so it never holds an empty name.
        for (const exchange::SensorKey& key : rig->keys()) {
            if (!key.label.isEmpty()) {
                o.labels.insert(colocation::UnitId(key.port, key.address), key.label);
            }
        }
    }
    // Equal means that both were given or neither, and both cases are refused.
    if (p.isSet("reference") == p.isSet("reference-sensor")) {
        error = QStringLiteral("give one of --reference FILE and --reference-sensor PORT@ADDRESS");
        return std::nullopt;
    }
    o.referenceFile = p.value("reference");
    o.referenceSensor = p.value("reference-sensor");
    if (p.isSet("reference-sensor")) {
        // The first group is greedy, so the last @ separates the address: a@b@7 is port a@b,
        // address 7. Three digits can still be as high as 999, hence the check against 255 below.
        static const QRegularExpression id(QStringLiteral("^(.+)@([0-9]{1,3})$"));
        const QRegularExpressionMatch m = id.match(o.referenceSensor);
        if (!m.hasMatch() || !WholeWithin(m.captured(2), 0, 255)) {
            error = QStringLiteral("--reference-sensor: '%1' is not PORT@ADDRESS")
                        .arg(o.referenceSensor);
            return std::nullopt;
        }
        // Rebuilt from its parts, because toInt() drops leading zeros: an address typed as 007
        // becomes 7.
        o.referenceSensor = colocation::UnitId(m.captured(1), m.captured(2).toInt());
    }
    colocation::ReferenceReading& r = o.referenceReading;
    r.timeColumn = p.value("reference-time-column");
    r.pm25Column = p.value("reference-pm25-column");
    r.pm10Column = p.value("reference-pm10-column");
    const QString format = p.value("reference-time-format");
    // The three keywords are compared exactly, so AUTO is not one of them. Other text counts as a
    // pattern only if it has a year (yy) and an hour (HH or hh), which catches most mistyped
    // keywords.
    if (format == "auto") {
        r.time.format = colocation::TimeFormat::Auto;
    } else if (format == "iso") {
        r.time.format = colocation::TimeFormat::Iso;
    } else if (format == "unix") {
        r.time.format = colocation::TimeFormat::Unix;
    } else if (format.contains("yy") && (format.contains("HH") || format.contains("hh"))) {
        r.time.format = colocation::TimeFormat::Pattern;
        r.time.pattern = format;
    } else {
        error = QStringLiteral(
                    "--reference-time-format: '%1' is not auto, iso, unix or a "
                    "pattern with yyyy and HH")
                    .arg(format);
        return std::nullopt;
    }
    const auto zone = colocation::ZoneFromText(p.value("reference-zone"));
    if (!zone) {
        error = QStringLiteral(
                    "--reference-zone: '%1' is not UTC, an offset such as +08:00 or "
                    "a zone name")
                    .arg(p.value("reference-zone"));
        return std::nullopt;
    }
    r.time.zone = *zone;
    // The list replaces the intervals the settings start with. It cannot end up empty, since the
    // option has a default and a bad entry is an error.
    o.settings.intervalsMs.clear();
    // split() keeps empty parts, so a trailing comma as in 1h, is refused as a bad duration.
    for (const QString& text : p.value("average").split(',')) {
        const auto ms = Duration(text);
        if (!ms) {
            error = QStringLiteral(
                        "--average: '%1' is not a duration from 1s to 31d such as "
                        "10min, 1h or 24h")
                        .arg(text);
            return std::nullopt;
        }
        // Duplicates are found by length and not by spelling: 60min,1h gives the single interval
        // 3600000. The order of first mention is kept.
        if (!o.settings.intervalsMs.empty() &&
            std::find(o.settings.intervalsMs.begin(), o.settings.intervalsMs.end(), *ms) !=
                o.settings.intervalsMs.end()) {
            continue;
        }
        o.settings.intervalsMs.push_back(*ms);
    }
    if (p.isSet("polling-period")) {
        // The upper limit is one day in milliseconds. Without the option the setting keeps its
        // initial value.
        const auto period = WholeWithin(p.value("polling-period"), 1, 86'400'000);
        if (!period) {
            error = QStringLiteral(
                        "--polling-period: '%1' is not a whole number of ms from 1 "
                        "to 86400000")
                        .arg(p.value("polling-period"));
            return std::nullopt;
        }
        o.settings.pollingPeriodMs = *period;
    }
    o.targetsFile = p.value("targets");
    const QString output = p.value("format");
    if (output != "text" && output != "csv" && output != "json") {
        error = QStringLiteral("--format: '%1' is not text, json or csv").arg(output);
        return std::nullopt;
    }
    o.format = output == "csv" ? Format::Csv : output == "json" ? Format::Json : Format::Text;
    o.reportPath = p.value("report");
    // isSet() tells an absent --report, which is fine, from one given with an empty name.
    if (p.isSet("report") && o.reportPath.isEmpty()) {
        error = QStringLiteral("--report: no file named");
        return std::nullopt;
    }
    // The false must match the one in AddEvaluateOptions. When --db is absent, o.database stays
    // empty and keep() does nothing.
    if (!ReadDatabaseOptions(p, o.database, error, false))
        return std::nullopt;
    return o;
}

void EvaluateCommand::start() {
    // Reading is one computation with nothing to sum up when cut short: a stop signal ends
    // the process as the signal does, never with 0.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // run() has to finish first, as keep() uses both its code and evaluation_. Unlike in
    // DbSyncCommand, done() is emitted here before start() returns, so connections to it must
    // exist before start() is called.
    emit done(keep(run()));
}

int EvaluateCommand::keep(int code) {
    if (!options_.database)
        return code;
    const DatabaseOptions& db = *options_.database;
    results::ResultsSink sink(db.url);
    sink.begin(NewRun(db, QStringLiteral("evaluate")));
    // What begin() met is worked into the code first, so that the code handed to finish() already
    // shows it: a good run kept because the database refused it is stored with kExitCommunication.
    // The final outcome is then applied to the code that is returned.
    code = ExitWithOutcome(code, sink.outcome());
    // A run that failed has no evaluation_ and is still recorded, with its exit code and no rows.
    const results::SinkOutcome outcome = sink.finish(
        code, {},
        evaluation_ ? EvaluationRows(*evaluation_) : std::vector<results::EvaluationRow>{});
    PrintMessage(OutcomeText(db, outcome));
    return ExitWithOutcome(code, outcome);
}

int EvaluateCommand::run() {
    // Shared exit for failures in run(): the text goes to standard error and the code is
    // kExitUnreadableInput.
    auto unreadable = [](const QString& text) {
        PrintMessage(text);
        return static_cast<int>(kExitUnreadableInput);
    };
    if (!options_.targetsFile.isEmpty()) {
        colocation::InputError error;
        const auto targets = colocation::ReadTargets(options_.targetsFile, error);
        if (!targets) {
            return unreadable(error.text());
        }
        options_.settings.targets = *targets;
    }
    // The targets must be in place by now, because the settings are handed over here.
    evaluate::Evaluator evaluator(options_.settings);
    // All records go into one evaluator, and the first that cannot be read ends the command.
    for (const QString& path : options_.records) {
        if (const auto error = colocation::ReadRecord(path, evaluator, options_.labels)) {
            return unreadable(error->text());
        }
    }
    std::optional<std::size_t> referenceUnit;
    if (!options_.referenceSensor.isEmpty()) {
        // Looked up after the last record, since the reference unit may be in any of them.
        referenceUnit = evaluator.FindUnit(options_.referenceSensor.toStdString());
        if (!referenceUnit) {
            return unreadable(QStringLiteral("no unit %1 in the records (--reference-sensor)")
                                  .arg(options_.referenceSensor));
        }
    } else if (const auto error = colocation::ReadReference(options_.referenceFile, evaluator,
                                                            options_.referenceReading)) {
        return unreadable(error->text());
    }
    // The evaluation is named after the reference, either the unit or the file. An empty
    // referenceUnit means that the values came from a file.
    const evaluate::Evaluation evaluation = evaluator.Finish(
        (referenceUnit ? options_.referenceSensor : options_.referenceFile).toStdString(),
        referenceUnit);
    if (evaluation.units.empty()) {
        return unreadable(QStringLiteral("the records hold no unit to evaluate"));
    }
    bool anyReference = false;
    // front() needs at least one averaging, which is why an empty interval list must not get
    // through the options. One quantity with reference values is enough to go on.
    for (const auto& quantity : evaluation.averagings.front().quantities) {
        anyReference = anyReference || quantity.hasReference;
    }
    if (!anyReference) {
        return unreadable(QStringLiteral("%1: the reference holds no PM2.5 or PM10 value")
                              .arg(QString::fromStdString(evaluation.reference)));
    }
    // Printed before the report is written, so a report that fails still leaves the result on
    // standard output, although the exit code then tells of the failure.
    switch (options_.format) {
        case Format::Text:
            PrintResult(EvaluationText(evaluation));
            break;
        case Format::Csv:
            PrintResult(EvaluationCsv(evaluation));
            break;
        case Format::Json:
            PrintResult(QString::fromUtf8(
                QJsonDocument(EvaluationJson(evaluation)).toJson(QJsonDocument::Compact)));
            break;
    }
    // --report: the PDF report, written by the writer set for it.
    if (!options_.reportPath.isEmpty() && reportWriter_) {
        // The writer returns a reason when it fails and nothing when it succeeds.
        if (const auto reason = reportWriter_(evaluation, options_.reportPath)) {
            return unreadable(QStringLiteral("%1: %2").arg(options_.reportPath, *reason));
        }
    }
    // Set after the last step that can fail, so keep() stores rows only for an evaluation that
    // went through to its end.
    evaluation_ = evaluation;
    return evaluation.AllMet() ? kExitGood : kExitTargetNotMet;
}

}  // namespace pmcli
