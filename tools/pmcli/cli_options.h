#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>

#include "exchange_output.h"

namespace pmcli {

// What every command that talks to a sensor takes.
struct CommonOptions {
    QString port;  // as given: a device path or COMn
    int address = 1;
    int baud = 9600;
    int timeoutMs = 1000;
    Format format = Format::Text;
};

// Adds -a, -b, --timeout and --format.
void AddCommonOptions(QCommandLineParser& parser);
// Reads them and the PORT argument; on a bad value, error names the option and the value.
std::optional<CommonOptions> ReadCommonOptions(const QCommandLineParser& parser, QString& error);

// A whole number within [low, high] from an option's value.
std::optional<int> ReadWhole(const QCommandLineParser& parser, const QString& name, int fallback,
                             int low, int high, QString& error);

// PORT as the port number the serial control opens: COMn by the window's rule, or a device
// path, which is put first in PMTEST_PORTS of this process and so becomes COM1.
std::optional<int> ResolvePort(const QString& port, QString& error);

// The texts of --help shared by every command.
extern const char kExitCodesHelp[];

}  // namespace pmcli
