#include "command.h"

#include <unistd.h>

#include <cstdio>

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
    return ::isatty(STDERR_FILENO) == 1;
}

bool Line::open(const CommonOptions& options, QString& error) {
    const std::optional<int> number = ResolvePort(options.port, error);
    if (!number)
        return false;
    runner.setTimeoutMs(options.timeoutMs);
    if (!port.setCommPort(*number) || !port.setSettings(serial::SettingsTextFor(options.baud)) ||
        !port.setPortOpen(true)) {
        error = QStringLiteral("cannot open %1: %2").arg(options.port, port.errorString());
        return false;
    }
    return true;
}

}  // namespace pmcli
