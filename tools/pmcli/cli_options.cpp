#include "cli_options.h"

#include <QRegularExpression>
#include <algorithm>

#include "serial/port_directory.h"
#include "serial/serial_port.h"

namespace pmcli {

const char kExitCodesHelp[] =
    "Exit codes:\n"
    "  0  all good (check: passed)\n"
    "  1  check: a value outside its limits\n"
    "  2  usage error: a bad option or value\n"
    "  3  communication failed: no port, port held, no reply, an exchange not good\n"
    "  4  set-address: the sensor does not answer at its new address\n"
    "  5  soak --record: the record could not be written to the end (a full disk, the file\n"
    "     deleted or moved); the summary says how many rows it holds";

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
    if (!parser.isSet(name))
        return fallback;
    const QString text = parser.value(name);
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high) {
        error = QStringLiteral("--%1: '%2' is not a whole number from %3 to %4")
                    .arg(name, text)
                    .arg(low)
                    .arg(high);
        return std::nullopt;
    }
    return value;
}

std::optional<CommonOptions> ReadCommonOptions(const QCommandLineParser& parser, QString& error) {
    CommonOptions o;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() < 2) {
        error = QStringLiteral("PORT is missing");
        return std::nullopt;
    }
    if (positional.size() > 2) {
        error = QStringLiteral("unexpected argument '%1'").arg(positional.at(2));
        return std::nullopt;
    }
    o.port = positional.at(1);
    const auto address = ReadWhole(parser, "address", 1, 1, 250, error);
    if (!address)
        return std::nullopt;
    o.address = *address;
    static constexpr int kBauds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    const auto baud = ReadWhole(parser, "baud", 9600, 1, 4'000'000, error);
    if (!baud)
        return std::nullopt;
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

std::optional<int> ResolvePort(const QString& port, QString& error) {
    static const QRegularExpression comPattern(QStringLiteral("^COM([0-9]+)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = comPattern.match(port); m.hasMatch()) {
        const int n = m.captured(1).toInt();
        if (n < serial::kFirstPort || n > serial::kLastPort || !serial::DeviceForPort(n)) {
            error = QStringLiteral("no device is named %1").arg(port);
            return std::nullopt;
        }
        return n;
    }
    const QByteArray listed = qgetenv("PMTEST_PORTS");
    qputenv("PMTEST_PORTS", port.toLocal8Bit() + (listed.isEmpty() ? "" : ":" + listed));
    return serial::kFirstPort;
}

}  // namespace pmcli
