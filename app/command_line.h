#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "words/language.h"

namespace app {

// What pmtest was asked to do at start-up.
struct StartOptions {
    bool monitor = false;  // --monitor: open the monitor window beside the main window
    QString record;        // --record FILE: record every exchange to FILE from start-up
    QString rig;           // --rig FILE: open 多路测试 with the rig of FILE
    // --lang en|zh: the window's language for this run
    std::optional<words::Language> language;
    // --db URL: every exchange to this results database (checked), instead of the one
    // remembered; given empty, none.
    std::optional<QString> database;
};

// Parses the arguments (the program's name first). Without a value the program ends at
// once with exitCode: 0 after --help or --version (printed on standard output), 2 after a
// bad option (a message on standard error).
std::optional<StartOptions> ParseStartOptions(const QStringList& arguments, int& exitCode);

// True when the arguments ask for the help or the version text only, which needs no display.
bool AsksForTextOnly(int argc, const char* const* argv);

}  // namespace app
