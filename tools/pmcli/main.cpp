// pmcli: the sensor from the command line, for scripts, production lines and installers.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "checked_number.h"
#include "cli_options.h"
#include "command.h"
#include "database_options.h"
#include "db_command.h"
#include "evaluate_command.h"
#include "exit_codes.h"
#include "other_commands.h"
#include "pdf_report_writer.h"
#include "poll_commands.h"
#include "rig_commands.h"
#include "rig_options.h"
#include "serial/event_loop_choice.h"
#include "stop_signals.h"
#include "words/language.h"

using namespace pmcli;

namespace {

// One entry of the command table. main() finds it by name, lets addOptions fill the parser, parses
// the arguments and only then calls make, which reads the parsed values. The synopsis and
// description feed the help texts.
struct CommandEntry {
    const char* name;
    const char* synopsis;
    const char* description;
    // Adds the command's own options; then builds it, or names the bad option in error.
    std::function<void(QCommandLineParser&)> addOptions;
    // A null result means that error holds the message; main() prints it and exits with
    // kExitUsage. An implementation that returns null without setting error would leave the user
    // with an empty message.
    std::function<std::unique_ptr<Command>(const QCommandLineParser&, QString&)> make;
};

// For the commands that talk to one port, scan and set-address. The polling commands get theirs
// through ReadSensorsToPoll().
std::optional<CommonOptions> Common(const QCommandLineParser& parser, QString& error) {
    return ReadCommonOptions(parser, error);
}

// The command with --db and its companions, when they were given: one sensor's command
// or a rig's.
std::unique_ptr<Command> WithDatabase(std::unique_ptr<Command> command, const QCommandLineParser& p,
                                      const QString& name, QString& error) {
    // The command is tested before the database options are read. When its maker has already
    // failed, error holds that reason, and a second complaint must not take its place.
    std::optional<DatabaseOptions> database;
    if (!command || !ReadDatabaseOptions(p, database, error))
        return nullptr;
    // Without --db the command goes back unchanged.
    if (!database)
        return command;
    // The two families of polling commands have no common setDatabase() in their base, so the cast
    // finds out which one this is. A command of neither family would come back without a database
    // and without an error, so only the makers of read, check and soak go through here.
    if (auto* single = qobject_cast<PollCommand*>(command.get()))
        single->setDatabase(*database, name);
    else if (auto* rig = qobject_cast<RigPollCommand*>(command.get()))
        rig->setDatabase(*database, name);
    return command;
}

std::unique_ptr<Command> MakeReadCommand(const QCommandLineParser& p, QString& error) {
    const auto sensors = ReadSensorsToPoll(p, "interval", error);
    if (!sensors)
        return nullptr;
    const auto count = ReadWhole(p, "count", 1, 1, 100'000'000, error);
    // The interval is read only when the count was good, so the first error message is the one
    // that stays. A set interval therefore proves a set count, and the single test below covers
    // both.
    const auto interval =
        count ? ReadWhole(p, "interval", 1000, 1, 3'600'000, error) : std::nullopt;
    if (!interval)
        return nullptr;
    // The rig command receives the whole of sensors, while the interval read above goes to the
    // single-sensor command alone. It is still checked in both cases.
    if (!sensors->single)
        return std::make_unique<RigReadCommand>(*sensors, *count, 0);
    return std::make_unique<ReadCommand>(sensors->common, *count, 0, *interval);
}

std::unique_ptr<Command> MakeRead(const QCommandLineParser& p, QString& error) {
    return WithDatabase(MakeReadCommand(p, error), p, QStringLiteral("read"), error);
}

std::unique_ptr<Command> MakeCheckCommand(const QCommandLineParser& p, QString& error) {
    const auto sensors = ReadSensorsToPoll(p, "interval", error);
    if (!sensors)
        return nullptr;
    QList<Limit> limits;
    // --limit may be repeated, and the limits keep the order in which they were given. The first
    // one that does not parse ends the command; without any, the list is passed on empty.
    for (const QString& text : p.values("limit")) {
        const std::optional<Limit> limit = ParseLimit(text);
        if (!limit) {
            error = QStringLiteral(
                        "--limit: '%1' is not NAME=MIN:MAX with NAME pm25, pm10, "
                        "temperature or humidity and MIN <= MAX, two finite numbers")
                        .arg(text);
            return nullptr;
        }
        limits << *limit;
    }
    const auto count = ReadWhole(p, "count", 1, 1, 100'000'000, error);
    // As in read, a bad count skips the interval, so one test is enough for both.
    const auto interval =
        count ? ReadWhole(p, "interval", 1000, 1, 3'600'000, error) : std::nullopt;
    if (!interval)
        return nullptr;
    if (!sensors->single)
        return std::make_unique<RigCheckCommand>(*sensors, limits, *count);
    return std::make_unique<CheckCommand>(sensors->common, limits, *count, *interval);
}

std::unique_ptr<Command> MakeCheck(const QCommandLineParser& p, QString& error) {
    return WithDatabase(MakeCheckCommand(p, error), p, QStringLiteral("check"), error);
}

std::unique_ptr<Command> MakeSoakCommand(const QCommandLineParser& p, QString& error) {
    const auto sensors = ReadSensorsToPoll(p, "interval", error);
    if (!sensors)
        return nullptr;
    // Unlike count and interval, the duration has no default, so its absence gets a message of its
    // own before the number is looked at.
    if (!p.isSet("duration")) {
        error = QStringLiteral("--duration is missing");
        return nullptr;
    }
    // From a millisecond, the shortest time that sends a request, to a year.
    const auto seconds =
        ReadNumber(p, "duration", 0.001, 365.0 * 24 * 3600, "a number of seconds", error);
    if (!seconds)
        return nullptr;
    const auto interval = ReadWhole(p, "interval", 1000, 1, 3'600'000, error);
    if (!interval)
        return nullptr;
    // Rounded and not cut off, because the product may fall just below the whole number: 1.005 *
    // 1000 is 1004.9999999999999 as a double, which a plain cast would make 1004 ms. A full year
    // is 31,536,000,000 ms, more than 32 bits hold, hence llround().
    if (!sensors->single)
        return std::make_unique<RigSoakCommand>(*sensors, std::llround(*seconds * 1000),
                                                p.value("record"));
    return std::make_unique<SoakCommand>(sensors->common, std::llround(*seconds * 1000), *interval,
                                         p.value("record"));
}

std::unique_ptr<Command> MakeSoak(const QCommandLineParser& p, QString& error) {
    return WithDatabase(MakeSoakCommand(p, error), p, QStringLiteral("soak"), error);
}

std::unique_ptr<Command> MakeDb(const QCommandLineParser& p, QString& error) {
    // The command's own name is the first positional argument, so the action stands at index 1 and
    // anything from index 2 on is too much.
    const QStringList positional = p.positionalArguments();
    // The size is tested first; at(1) may only be reached when there is a second argument. The
    // same test then picks between "missing" and "unknown" for the message.
    if (positional.size() < 2 || positional.at(1) != QLatin1String("sync")) {
        error = positional.size() < 2
                    ? QStringLiteral("db: the action is missing (sync)")
                    : QStringLiteral("db: unknown action '%1'").arg(positional.at(1));
        return nullptr;
    }
    if (positional.size() > 2) {
        error = QStringLiteral("unexpected argument '%1'").arg(positional.at(2));
        return nullptr;
    }
    if (!p.isSet("db")) {
        error = QStringLiteral("--db is missing");
        return nullptr;
    }
    // The parser of the URL gives a bare reason; the option's name is put in front of it below.
    QString why;
    const std::optional<results::DatabaseUrl> url = results::ParseDatabaseUrl(p.value("db"), why);
    if (!url) {
        error = QStringLiteral("--db: %1").arg(why);
        return nullptr;
    }
    return std::make_unique<DbSyncCommand>(*url);
}

std::unique_ptr<Command> MakeScan(const QCommandLineParser& p, QString& error) {
    const auto common = Common(p, error);
    if (!common)
        return nullptr;
    // The plan starts with its own defaults, and only what the options name is replaced.
    exchange::ScanPlan plan;
    plan.timeoutMs = common->timeoutMs;
    if (p.isSet("bauds")) {
        // The given rates stand in place of the default list, they are not added to it. Their
        // order is kept.
        plan.bauds.clear();
        for (const QString& text : p.value("bauds").split(',')) {
            // Two checks in turn: the text must be a whole number within bounds, then one of the
            // listed rates. So 9600 passes, while 9601 is a number but is refused with the same
            // message as a word.
            const std::optional<qint64> baud = WholeWithin(text, 1, 4'000'000);
            static constexpr int kBauds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
            if (!baud ||
                std::find(std::begin(kBauds), std::end(kBauds), *baud) == std::end(kBauds)) {
                error = QStringLiteral("--bauds: '%1' is not a baud rate").arg(text);
                return nullptr;
            }
            plan.bauds << static_cast<int>(*baud);
        }
    }
    if (p.isSet("addresses")) {
        // Takes one number or two with a hyphen: "5" means 5 to 5, "1-247" the whole range. Spaces
        // and open ranges such as "5-" do not match.
        static const QRegularExpression range(QStringLiteral("^([0-9]+)(?:-([0-9]+))?$"));
        const QRegularExpressionMatch m = range.match(p.value("addresses"));
        // Without a match first becomes 0, which the test below refuses, so malformed text and
        // numbers out of range share one message. toInt() also gives 0 for a number too large for
        // an int, which ends the same way.
        const int first = m.hasMatch() ? m.captured(1).toInt() : 0;
        const int last = m.hasMatch() && m.hasCaptured(2) ? m.captured(2).toInt() : first;
        // 247 is the highest device address of standard MODBUS. A reversed range such as 8-3 is
        // refused, not swapped.
        if (first < 1 || last > 247 || first > last) {
            error = QStringLiteral("--addresses: '%1' is not a range within 1-247")
                        .arg(p.value("addresses"));
            return nullptr;
        }
        plan.firstAddress = first;
        plan.lastAddress = last;
    }
    return std::make_unique<ScanCommand>(*common, plan);
}

std::unique_ptr<Command> MakeSetAddress(const QCommandLineParser& p, QString& error) {
    const auto common = Common(p, error);
    if (!common)
        return nullptr;
    // --to is declared without a default, so that no address is ever written that the user did not
    // type.
    if (!p.isSet("to")) {
        error = QStringLiteral("--to is missing");
        return nullptr;
    }
    const auto to = ReadWhole(p, "to", 0, 1, 250, error);
    if (!to)
        return nullptr;
    return std::make_unique<SetAddressCommand>(*common, *to);
}

// Shared by read and check. soak has no count and declares -i itself, so its help text and default
// have to be kept in step with these. The defaults also appear as numbers where the makers read
// the two options.
void AddCountAndInterval(QCommandLineParser& p, const char* countHelp) {
    p.addOptions({{{"n", "count"}, countHelp, "COUNT", "1"},
                  {{"i", "interval"},
                   "Milliseconds from one request's start to the next (default 1000).",
                   "MS",
                   "1000"}});
}

// The general help lists the commands in this order. A new command needs its entry here and,
// unless it takes a single PORT, a branch in main() that describes its positional arguments.
const CommandEntry kCommands[] = {
    {"ports", "pmcli ports",
     "COM n, device, description and serial number of each port, in the window's order.",
     [](QCommandLineParser& p) {
         // ports does not take the common options, so it declares --format on its own and checks
         // the value itself.
         p.addOption({"format", "Output: text, csv or json.", "FORMAT", "text"});
     },
     [](const QCommandLineParser& p, QString& error) -> std::unique_ptr<Command> {
         const QString f = p.value("format");
         if (f != "text" && f != "csv" && f != "json") {
             error = QStringLiteral("--format: '%1' is not text, csv or json").arg(f);
             return nullptr;
         }
         // mid(1) leaves out the command's name; whatever remains was typed after it, and ports
         // takes no arguments.
         if (!p.positionalArguments().mid(1).isEmpty()) {
             error = QStringLiteral("unexpected argument '%1'").arg(p.positionalArguments().at(1));
             return nullptr;
         }
         // The value is known to be one of the three here, so the last branch can only be text.
         return std::make_unique<PortsCommand>(f == "csv"    ? Format::Csv
                                               : f == "json" ? Format::Json
                                                             : Format::Text);
     }},
    {"read", "pmcli read PORT... [--rig FILE] [-n COUNT] [-i MS]",
     "Reads the four values COUNT times and prints each exchange: its time, the values with "
     "units and the latency, or the verdict when it is not good.",
     [](QCommandLineParser& p) {
         AddCommonOptions(p);
         AddRigOptions(p);
         AddCountAndInterval(p, "Number of requests (default 1); of each sensor's, for several.");
         AddDatabaseOptions(p);
     },
     MakeRead},
    {"scan", "pmcli scan PORT [--bauds LIST] [--addresses RANGE]",
     "Finds sensors: at each baud rate the read at address 250, which one sensor on the line "
     "answers with its own address, and with --addresses a one-register read at each address "
     "of the range. Prints each sensor found once: address, the baud rates it answered at, values.",
     [](QCommandLineParser& p) {
         AddCommonOptions(p);
         p.addOptions({{"bauds", "Baud rates to try (default 2400,4800,9600,19200).", "LIST"},
                       {"addresses", "Also ask each address of this range, e.g. 1-247.", "RANGE"}});
     },
     MakeScan},
    {"set-address", "pmcli set-address PORT --to NEW [-a CURRENT]",
     "Writes NEW (1-250) to register 0x0B00 of the sensor at --address, then reads it back at "
     "the new address: \"confirmed\" only when the sensor answers there.",
     [](QCommandLineParser& p) {
         AddCommonOptions(p);
         p.addOption({"to", "The new address, 1-250.", "NEW"});
     },
     MakeSetAddress},
    {"check", "pmcli check PORT... [--rig FILE] --limit NAME=MIN:MAX ... [-n COUNT] [-i MS]",
     "The production-line test: passes when every exchange is good and every value lies "
     "within its limits. NAME is pm25, pm10, temperature or humidity. Prints one line: PASS, "
     "or FAIL with the reason, and the worst value. Of several sensors, such a line for each "
     "and one for all: exit 0 when all pass, 1 when a value failed, else 3 when an exchange "
     "failed. A rig file's limits hold beside --limit, which stands for the file's [rig] "
     "limit of its quantity.",
     [](QCommandLineParser& p) {
         AddCommonOptions(p);
         AddRigOptions(p);
         p.addOption(
             {"limit", "A quantity's limits, e.g. pm25=0:50 (repeatable).", "NAME=MIN:MAX"});
         AddCountAndInterval(p, "Number of readings (default 1).");
         AddDatabaseOptions(p);
     },
     MakeCheck},
    {"soak", "pmcli soak PORT... [--rig FILE] --duration SECONDS [-i MS] [--record FILE]",
     "Polls for the duration, then prints the statistics: requests, good replies, success "
     "rate, each verdict's count, latency p50, p95, p99 and max; of several sensors, each "
     "sensor's beside the totals, and one --record of them all (with a label column when the "
     "sensors have labels).",
     [](QCommandLineParser& p) {
         AddCommonOptions(p);
         AddRigOptions(p);
         // The duration takes the place of a count, which is why -i is declared here and not
         // through AddCountAndInterval().
         p.addOptions({{"duration", "How long to poll, in seconds.", "SECONDS"},
                       {{"i", "interval"},
                        "Milliseconds from one request's start to the next (default 1000).",
                        "MS",
                        "1000"},
                       {"record", "Also write every exchange to this CSV record.", "FILE"}});
         AddDatabaseOptions(p);
     },
     MakeSoak},
    {"db", "pmcli db sync --db URL",
     "Sends the runs the spool keeps for the database at URL (those kept while it could not "
     "be reached), each exactly once. PMTEST_DB_SPOOL names the spool (default "
     "~/.local/share/pmtest/results-spool.sqlite).",
     [](QCommandLineParser& p) { AddDatabaseUrlOption(p); }, MakeDb},
    {"evaluate",
     "pmcli evaluate RECORD... --reference FILE [--average LIST] [--format F] [--report FILE.pdf]",
     "Co-location: averages each unit's good readings of the records (units told apart by "
     "port and address) to the intervals, an interval valid with 75 % of the readings its "
     "polling period expects, and compares them with the reference: each unit's slope, "
     "intercept, R-squared, uptime and RMSE, the group's RMSE, NRMSE, SD and CV, each beside its "
     "target (the US EPA's for PM2.5 and PM10 by default). Exit 0 when every target is met, "
     "1 when one is not, 3 when an input cannot be read or the report cannot be written.",
     AddEvaluateOptions,
     [](const QCommandLineParser& p, QString& error) -> std::unique_ptr<Command> {
         // The options are moved into the command and must not be used after that. The writer is
         // handed over whether or not --report was given; the command calls it only for a named
         // file, and through a plain function type it stays independent of how a PDF is made.
         auto options = ReadEvaluateOptions(p, error);
         if (!options)
             return nullptr;
         auto command = std::make_unique<EvaluateCommand>(std::move(*options));
         command->setReportWriter(PdfReportWriter());
         return command;
     }},
};

// Names must match exactly, including case. The result points into the static table and so stays
// valid for the whole run; null means that there is no such command.
const CommandEntry* FindCommand(const QString& name) {
    for (const CommandEntry& c : kCommands) {
        if (name == QLatin1String(c.name))
            return &c;
    }
    return nullptr;
}

QString GeneralHelp() {
    QString text = QStringLiteral(
        "Usage: pmcli COMMAND PORT [options]\n"
        "The particulate-matter sensor from the command line: reads, checks against limits, "
        "finds sensors and sets their address, speaking standard MODBUS RTU.\n\n"
        "PORT is a device path (/dev/ttyUSB0) or COMn as the window numbers its ports "
        "(PMTEST_PORTS, then the machine's ports). Results go to standard output, messages "
        "to standard error.\n\n"
        "read, check and soak take several sensors at once: PORT@ADDRESS (/dev/ttyUSB0@3), a "
        "list or range on one port (COM1@1,2,5, /dev/ttyUSB0@1-8), several of them, and "
        "--rig FILE (a rig file, as rig.ini beside the user guide). On each port the sensors are "
        "read in turn, "
        "one request on the line at a time; the ports run side by side. -i is then the time "
        "from one round over a port's sensors to the next, and -b, --timeout and -i hold for "
        "every port. Every output names each sensor by its label, or PORT@ADDRESS; csv and "
        "json rows carry port, address and label. --reconnect opens a port that hung up "
        "again when it is back.\n\nCommands:\n");
    // Comes from the table, so a new entry shows up without a change here. The list of options
    // that follows is written by hand and has to be updated when the common options change.
    for (const CommandEntry& c : kCommands)
        text += QStringLiteral("  %1\n      %2\n")
                    .arg(QLatin1String(c.synopsis), QLatin1String(c.description));
    text += QStringLiteral(
        "\nOptions of the commands that talk to a sensor:\n"
        "  -a, --address N     device address, 1-250 (default 1)\n"
        "  -b, --baud RATE     baud rate, 8N1 (default 9600)\n"
        "  --timeout MS        deadline of one exchange (default 1000)\n"
        "  --format FORMAT     text, csv (the record's columns) or json (JSON Lines)\n"
        "  --lang LANGUAGE     verdicts and reasons in en (default) or zh\n\n"
        "  -h, --help          this text; with a command, that command's options\n"
        "  --version           the version\n\n");
    // The same exit code text closes the help of each single command, so both places agree.
    text += QLatin1String(kExitCodesHelp);
    text += QStringLiteral(
        "\n\nCtrl+C or SIGTERM ends the work at once and prints the summary of "
        "what was done; the exit code is then 130 or 143.\n");
    return text;
}

// Writes to standard error, so that a script reading standard output never takes a message for a
// result. It returns the exit code, which lets the callers write "return Usage(...)".
int Usage(const QString& message) {
    std::fprintf(stderr, "pmcli: %s\nTry 'pmcli --help'.\n", message.toUtf8().constData());
    return kExitUsage;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Has to come before the application object is made, since Qt sets up its event dispatcher
    // while constructing it.
    serial::PreferQtsOwnEventLoop();
    const std::unique_ptr<QCoreApplication> app = MakeApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pmcli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PMTEST_VERSION));
    const QStringList args = QCoreApplication::arguments();

    // The first argument is the program itself, so fewer than two means that no command was given.
    if (args.size() < 2)
        return Usage(QStringLiteral("a command is missing"));
    const QString first = args.at(1);
    // Handled ahead of the table lookup, which would report "--help" as an unknown command. After
    // a command's name, as in "pmcli read --help", the parser below deals with it and shows that
    // command's options.
    if (first == "-h" || first == "--help" || first == "help") {
        std::fputs(GeneralHelp().toUtf8().constData(), stdout);
        return kExitGood;
    }
    if (first == "--version" || first == "-v") {
        std::printf("pmcli %s\n", PMTEST_VERSION);
        return kExitGood;
    }
    const CommandEntry* entry = FindCommand(first);
    if (!entry)
        return Usage(QStringLiteral("unknown command '%1'").arg(first));

    // The parser knows only the options of the chosen command, so --limit with read, for example,
    // is an unknown option and not silently ignored.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("%1\n\n%2")
            .arg(QLatin1String(entry->description), QLatin1String(kExitCodesHelp)));
    parser.addPositionalArgument(QLatin1String(entry->name), QStringLiteral("The command."));
    const QLatin1String name(entry->name);
    // These descriptions serve the help text only. QCommandLineParser does not check positional
    // arguments against them; that is left to each command's maker.
    if (name == QLatin1String("read") || name == QLatin1String("check") ||
        name == QLatin1String("soak")) {
        parser.addPositionalArgument(
            "PORT...",
            "Device paths or COMn, each as PORT@ADDRESS, PORT@1,2,5 or PORT@1-8 for "
            "several sensors on one line (a PORT alone: the sensor at -a).");
    } else if (name == QLatin1String("evaluate")) {
        parser.addPositionalArgument("RECORD", "CSV records of this program.", "RECORD...");
    } else if (name == QLatin1String("db")) {
        parser.addPositionalArgument("ACTION", "sync");
    } else if (name != QLatin1String("ports")) {
        parser.addPositionalArgument("PORT", "A device path or COMn.");
    }
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    entry->addOptions(parser);
    // Added here for every command, so no entry of the table may declare a "lang" option of its
    // own.
    const QCommandLineOption lang(
        QStringLiteral("lang"),
        QStringLiteral("The language of verdicts and reasons: en (default) or zh, the window's."),
        QStringLiteral("LANGUAGE"));
    parser.addOption(lang);
    // parse() and not process(): process() would print the error itself and exit with 1, which
    // here means "out of limits". This way a bad option gives kExitUsage, and help and version
    // have to be answered by hand below.
    if (!parser.parse(args))
        return Usage(parser.errorText());
    // English unless asked: the verdicts and reasons are the window's words, translated.
    std::optional<words::Language> language = words::Language::English;
    if (parser.isSet(lang)) {
        // An unknown name leaves the optional empty and returns at once, so the language is set
        // wherever it is dereferenced further down.
        language = words::LanguageNamed(parser.value(lang));
        if (!language)
            return Usage(QStringLiteral("--lang: '%1' is not a language of pmcli (en or zh)")
                             .arg(parser.value(lang)));
    }
    // Runs before the help is shown, so a wrong or untranslated --lang is reported even together
    // with --help.
    if (!words::SpeakLanguage(*language))
        return Usage(QStringLiteral("--lang: the %1 translation is missing")
                         .arg(words::LanguageName(*language)));
    // Answered before the command is made, so that "pmcli soak --help" works without a port or a
    // duration.
    if (parser.isSet(help)) {
        std::fputs(parser.helpText().toUtf8().constData(), stdout);
        return kExitGood;
    }
    if (parser.isSet(version)) {
        std::printf("pmcli %s\n", PMTEST_VERSION);
        return kExitGood;
    }
    QString error;
    // The last point at which a bad option can end the run; from here on, the exit code comes from
    // the command.
    std::unique_ptr<Command> command = entry->make(parser, error);
    if (!command)
        return Usage(error);

    // Declared after the application and the command, and so destroyed before both. The
    // application, made first, outlives the other objects.
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::stopRequested, command.get(), &Command::stop);
    // The code that the command reports with done becomes the return value of exec() and so the
    // exit code of the program.
    QObject::connect(command.get(), &Command::done, app.get(),
                     [](int code) { QCoreApplication::exit(code); });
    // Queued, so that start() runs only once the event loop does. A command that finishes within
    // start() would otherwise emit done before exec(); exit() has no effect then, and the program
    // would wait forever.
    QMetaObject::invokeMethod(command.get(), &Command::start, Qt::QueuedConnection);
    return QCoreApplication::exec();
}
