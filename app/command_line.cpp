/*
 * Turns the program's arguments into StartOptions, or into an exit code and a printed text when
 * the program should not go on. Syntax errors and stray arguments are dealt with first, then help
 * and version, and only then the values of the remaining options. AsksForTextOnly looks at the raw
 * arguments by itself and needs no parser or application object.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <cstdio>
#include <cstring>

#include "results/database_url.h"

namespace app {

// exitCode is written only where nullopt is returned; with a value it keeps what the caller put
// there.
std::optional<StartOptions> ParseStartOptions(const QStringList& arguments, int& exitCode) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Test tool for a particulate-matter sensor on MODBUS RTU."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption monitor(QStringLiteral("monitor"),
                                     QStringLiteral("Open the monitor window at start-up."));
    parser.addOption(monitor);
    const QCommandLineOption record(
        QStringLiteral("record"),
        QStringLiteral("Record every exchange to FILE (CSV, appended) from start-up."),
        QStringLiteral("FILE"));
    parser.addOption(record);
    const QCommandLineOption rig(
        QStringLiteral("rig"),
        QStringLiteral("Open the rig window with the sensors of the rig file FILE."),
        QStringLiteral("FILE"));
    parser.addOption(rig);
    const QCommandLineOption lang(
        QStringLiteral("lang"),
        QStringLiteral("The window's language: zh (Chinese, the default) or en (English)."),
        QStringLiteral("LANGUAGE"));
    parser.addOption(lang);
    const QCommandLineOption database(
        QStringLiteral("db"),
        QStringLiteral("Also keep every exchange in this results database: sqlite:PATH or "
                       "postgresql://USER@HOST[:PORT]/DBNAME (password from PGPASSWORD or "
                       "~/.pgpass); empty for none. Without it, the one set in the window."),
        QStringLiteral("URL"));
    parser.addOption(database);

    // parse only reports an error, whereas process would end the program itself. As this comes
    // first, --help beside an unknown option gives the error and code 2, not the help text.
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "pmtest: %s\n%s\n", qPrintable(parser.errorText()),
                     "Try 'pmtest --help'.");
        exitCode = 2;
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "pmtest: unexpected argument '%s'\nTry 'pmtest --help'.\n",
                     qPrintable(parser.positionalArguments().first()));
        exitCode = 2;
        return std::nullopt;
    }
    // With both --help and --version given, only the help is printed.
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        exitCode = 0;
        return std::nullopt;
    }
    if (parser.isSet(version)) {
        std::printf("pmtest %s\n", PMTEST_VERSION);
        exitCode = 0;
        return std::nullopt;
    }
    StartOptions options;
    options.monitor = parser.isSet(monitor);
    // An option that was not given has an empty value, so an empty record or rig means that none
    // was asked for.
    options.record = parser.value(record);
    options.rig = parser.value(rig);
    // Left without a value when --lang is absent, so the caller can tell no choice from a chosen
    // language.
    if (parser.isSet(lang)) {
        options.language = words::LanguageNamed(parser.value(lang));
        if (!options.language) {
            std::fprintf(stderr,
                         "pmtest: --lang: '%s' is not a language of the window (zh or en)\n"
                         "Try 'pmtest --help'.\n",
                         qPrintable(parser.value(lang)));
            exitCode = 2;
            return std::nullopt;
        }
    }
    if (parser.isSet(database)) {
        options.database = parser.value(database);
        QString error;
        // Three cases: no --db leaves database unset, an empty URL is kept unparsed, and any other
        // must parse. The parsed result is dropped; the option keeps the text.
        if (!options.database->isEmpty() && !results::ParseDatabaseUrl(*options.database, error)) {
            std::fprintf(stderr, "pmtest: --db: %s\nTry 'pmtest --help'.\n", qPrintable(error));
            exitCode = 2;
            return std::nullopt;
        }
    }
    return options;
}

bool AsksForTextOnly(int argc, const char* const* argv) {
    // Starts at 1 to pass over the program's name.
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"-h", "--help", "--help-all", "-v", "--version"}) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}

}  // namespace app
