/*
 * Writes result and message lines to the standard streams and opens the serial port for a command.
 * Line::open resolves the port's name to a number, sets the runner's timeout, then configures and
 * opens the port.
 */
#include "command.h"

#include <unistd.h>

#include <cstdio>

#include "reasons.h"
#include "serial/line_settings.h"

namespace pmcli {

void PrintResult(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void PrintMessage(const QString& line) {
    std::fputs(("pmcli: " + line).toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

bool ProgressShown() {
    // A redirect to a file or a pipe gives false here, which keeps progress lines out of logs.
    return ::isatty(STDERR_FILENO) == 1;
}

bool Line::open(const CommonOptions& options, QString& error) {
    const std::optional<int> number = ResolvePort(options.port, port.directory(), error);
    if (!number)
        return false;
    runner.setTimeoutMs(options.timeoutMs);
    // The chain stops at the first step that fails, so the port is opened only once its number and
    // settings are accepted.
    if (!port.setCommPort(*number) || !port.setSettings(serial::SettingsTextFor(options.baud)) ||
        !port.setPortOpen(true)) {
        // The failure's own English words where it has a kind; Qt's otherwise.
        const serial::PortFailure& failure = port.failure();
        error = QStringLiteral("cannot open %1: %2")
                    .arg(options.port, failure.kind != serial::FailureKind::None
                                           ? PortFailureText(failure)
                                           : port.errorString());
        return false;
    }
    return true;
}

}  // namespace pmcli
