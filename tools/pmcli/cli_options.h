#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>

#include "exchange_output.h"
#include "serial/port_directory.h"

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
// The same without PORT (left empty): -a, -b, --timeout and --format alone.
std::optional<CommonOptions> ReadSettingOptions(const QCommandLineParser& parser, QString& error);

// A whole number within [low, high] from an option's value.
std::optional<int> ReadWhole(const QCommandLineParser& parser, const QString& name, int fallback,
                             int low, int high, QString& error);

// A finite number within [low, high] from an option's value; on a bad one, error names the
// option and says what it should be ("a number of seconds") and the range.
std::optional<double> ReadNumber(const QCommandLineParser& parser, const QString& name, double low,
                                 double high, const QString& what, QString& error);

// Whether PORT can name a device: not empty, and COMn within the numbers the window has.
bool CheckPortName(const QString& port, QString& error);

// PORT as the port number the serial control opens: COMn by the window's rule, or a device
// path, taken whole (a ':' in it too), which the directory puts first and so becomes COM1.
std::optional<int> ResolvePort(const QString& port, serial::PortDirectory& directory,
                               QString& error);

// The texts of --help shared by every command.
extern const char kExitCodesHelp[];

}  // namespace pmcli
