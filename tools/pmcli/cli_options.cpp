/*
 * Reads options and the port argument from a parsed command line, reporting the first fault
 * through error and an empty or false result. AddCommonOptions has to be applied to the parser
 * before the common settings are read from it. The port takes two steps: CheckPortName judges only
 * the form of the name while the arguments are read, and ResolvePort turns it into a port number
 * with the help of the directory.
 */
#include "cli_options.h"

#include <QRegularExpression>
#include <algorithm>

#include "checked_number.h"
#include "serial/port_directory.h"
#include "serial/serial_port.h"

namespace pmcli {

// The header's extern declaration gives this const array external linkage; without that include it
// would be local to this file.
const char kExitCodesHelp[] =
    "Exit codes:\n"
    "  0    all good (check: passed)\n"
    "  1    check: a value outside its limits; evaluate: a target not met\n"
    "  2    usage error: a bad option or value\n"
    "  3    communication failed: no port, port held, no reply, an exchange not good,\n"
    "       no exchange made; evaluate: a record, reference or targets file that cannot\n"
    "       be read (the file, line and reason named)\n"
    "       --db: the database refused us (password, newer schema); results kept\n"
    "  4    set-address: the sensor does not answer at its new address\n"
    "  5    soak --record: the record could not be written to the end (a full disk, the\n"
    "       file deleted or moved); the summary says how many rows it holds\n"
    "       --db: the results could be kept neither in the database nor in the spool\n"
    "  130  stopped by Ctrl+C (SIGINT) before the work was done: the summary says what\n"
    "       was done, and a stopped check is a FAIL\n"
    "  143  stopped by SIGTERM, the same";

// The parser reports these defaults, but ReadWhole does not use them: for an absent option it
// returns the fallback passed by ReadSettingOptions. So 1, 9600 and 1000 stand in both places and
// must change together.
void AddCommonOptions(QCommandLineParser& parser) {
    parser.addOptions({
        {{"a", "address"}, "Device address of the sensor, 1-250 (default 1).", "N", "1"},
        {{"b", "baud"}, "Baud rate, 8N1 (default 9600).", "RATE", "9600"},
        {"timeout", "Deadline of one exchange in milliseconds (default 1000).", "MS", "1000"},
        {"format", "Output: text, csv (the record's columns) or json (JSON Lines).", "FORMAT",
         "text"},
    });
}

std::optional<int> ReadWhole(const QCommandLineParser& parser, const QString& name, int fallback,
                             int low, int high, QString& error) {
    // The fallback skips the range test. An option given with an empty value counts as set and is
    // refused below.
    if (!parser.isSet(name))
        return fallback;
    const QString text = parser.value(name);
    const std::optional<qint64> value = WholeWithin(text, low, high);
    if (!value) {
        error = QStringLiteral("--%1: '%2' is not a whole number from %3 to %4")
                    .arg(name, text)
                    .arg(low)
                    .arg(high);
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

std::optional<double> ReadNumber(const QCommandLineParser& parser, const QString& name, double low,
                                 double high, const QString& what, QString& error) {
    // Unlike ReadWhole, there is no test for an absent option: its declared default is parsed, and
    // without one the empty text is an error. Callers with an optional number must ask isSet
    // first.
    const QString text = parser.value(name);
    const std::optional<double> value = NumberWithin(text, low, high);
    if (!value) {
        // Twelve significant digits write a bound of 4000000 in full, where six would give 4e+06.
        error = QStringLiteral("--%1: '%2' is not %3 from %4 to %5")
                    .arg(name, text, what)
                    .arg(low, 0, 'g', 12)
                    .arg(high, 0, 'g', 12);
        return std::nullopt;
    }
    return value;
}

std::optional<CommonOptions> ReadCommonOptions(const QCommandLineParser& parser, QString& error) {
    const QStringList positional = parser.positionalArguments();
    // The first positional argument is passed over unread; PORT is the second, and nothing may
    // follow it.
    if (positional.size() < 2) {
        error = QStringLiteral("PORT is missing");
        return std::nullopt;
    }
    if (positional.size() > 2) {
        error = QStringLiteral("unexpected argument '%1'").arg(positional.at(2));
        return std::nullopt;
    }
    if (!CheckPortName(positional.at(1), error))
        return std::nullopt;
    std::optional<CommonOptions> settings = ReadSettingOptions(parser, error);
    if (settings)
        settings->port = positional.at(1);
    return settings;
}

std::optional<CommonOptions> ReadSettingOptions(const QCommandLineParser& parser, QString& error) {
    CommonOptions o;
    const auto address = ReadWhole(parser, "address", 1, 1, 250, error);
    if (!address)
        return std::nullopt;
    o.address = *address;
    static constexpr int kBauds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    const auto baud = ReadWhole(parser, "baud", 9600, 1, 4'000'000, error);
    if (!baud)
        return std::nullopt;
    // A rate such as 14400 passes the range above and is stopped here. A new rate must go into
    // both the array and the message.
    if (std::find(std::begin(kBauds), std::end(kBauds), *baud) == std::end(kBauds)) {
        error = QStringLiteral(
                    "--baud: '%1' is not one of 1200, 2400, 4800, 9600, 19200, "
                    "38400, 57600, 115200")
                    .arg(parser.value("baud"));
        return std::nullopt;
    }
    o.baud = *baud;
    const auto timeout = ReadWhole(parser, "timeout", 1000, 1, 600'000, error);
    if (!timeout)
        return std::nullopt;
    o.timeoutMs = *timeout;
    // An absent --format yields the "text" declared in AddCommonOptions. The comparison minds
    // case, so "JSON" is refused.
    const QString format = parser.value("format");
    if (format == "text") {
        o.format = Format::Text;
    } else if (format == "csv") {
        o.format = Format::Csv;
    } else if (format == "json") {
        o.format = Format::Json;
    } else {
        error = QStringLiteral("--format: '%1' is not text, csv or json").arg(format);
        return std::nullopt;
    }
    return o;
}

namespace {

const QRegularExpression& ComPattern() {
    static const QRegularExpression pattern(QStringLiteral("^COM([0-9]+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

}  // namespace

bool CheckPortName(const QString& port, QString& error) {
    if (port.trimmed().isEmpty()) {
        error = QStringLiteral("PORT '%1' names no device: give a device path or COMn").arg(port);
        return false;
    }
    // A name that does not fit the pattern, such as /dev/ttyUSB0, passes as a device path, while
    // com3 fits because case is ignored. Digits too many for 64 bits are refused by WholeWithin.
    if (const QRegularExpressionMatch m = ComPattern().match(port); m.hasMatch()) {
        const std::optional<qint64> n =
            WholeWithin(m.captured(1), serial::kFirstPort, serial::kLastPort);
        if (!n) {
            error = QStringLiteral("PORT '%1' is not COM%2 to COM%3")
                        .arg(port)
                        .arg(serial::kFirstPort)
                        .arg(serial::kLastPort);
            return false;
        }
    }
    return true;
}

std::optional<int> ResolvePort(const QString& port, serial::PortDirectory& directory,
                               QString& error) {
    if (const QRegularExpressionMatch m = ComPattern().match(port); m.hasMatch()) {
        const int n = m.captured(1).toInt();
        // The range is tested first, so the directory is asked only about numbers within it; toInt
        // gives 0 for digits that overflow.
        if (n < serial::kFirstPort || n > serial::kLastPort || !directory.deviceForPort(n)) {
            error = QStringLiteral("no device is named %1").arg(port);
            return std::nullopt;
        }
        return n;
    }
    // This changes the caller's directory, and the number returned stands for that first place.
    // Whether the device exists is not tested, so a path does not fail here.
    directory.putFirst(port);
    return serial::kFirstPort;
}

}  // namespace pmcli
