// pmsim: the simulated sensor on a pseudo-terminal, until Ctrl-C or SIGTERM.
#include <signal.h>

#include <cstdio>

#include "line_server.h"
#include "options.h"

int main(int argc, char* argv[]) {
    std::string error;
    const std::optional<pmsim::Options> options =
        pmsim::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "pmsim: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(pmsim::kUsage, stdout);
        return 0;
    }
    if (options->version) {
        std::printf("pmsim %s\n", PMTEST_VERSION);
        return 0;
    }

    if (!options->colocationFolder.empty()) {
        if (!pmsim::WriteDataSet(options->plan, options->colocationFolder, error)) {
            std::fprintf(stderr, "pmsim: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s/record.csv\n%s/reference.csv\n", options->colocationFolder.c_str(),
                    options->colocationFolder.c_str());
        return 0;
    }

    // The signals are taken by sigtimedwait below, never by a handler on the line's thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    pmsim::LineServer server(options->sensors, options->line);
    const bool opened = options->device.empty() ? server.openPseudoTerminal(options->link)
                                                : server.openDevice(options->device);
    if (!opened) {
        std::fprintf(stderr, "pmsim: %s\n", server.error().c_str());
        return 1;
    }
    std::printf("%s\n",
                options->link.empty() ? server.devicePath().c_str() : options->link.c_str());
    std::fflush(stdout);
    for (const pmsim::SensorConfig& sensor : options->sensors) {
        std::fprintf(stderr, "pmsim: sensor at address %u on %s\n", sensor.address,
                     server.devicePath().c_str());
    }
    server.start();

    std::uint64_t hangUps = 0;
    const timespec tick{0, 100'000'000};
    for (;;) {
        const int signal = sigtimedwait(&stopSignals, nullptr, &tick);
        if (signal == SIGINT || signal == SIGTERM)
            break;
        const std::uint64_t now = server.stats().hangUps;
        if (now == hangUps)
            continue;
        hangUps = now;
        std::fprintf(stderr, "pmsim: the line hung up\n");
        if (!options->replugAfter)
            continue;
        // Unplugged for a while, but a stop signal still ends the program at once.
        const long long ms = options->replugAfter->count();
        const timespec unplugged{static_cast<time_t>(ms / 1000), (ms % 1000) * 1'000'000};
        const int during = sigtimedwait(&stopSignals, nullptr, &unplugged);
        if (during == SIGINT || during == SIGTERM)
            break;
        server.stop();
        if (!server.openPseudoTerminal(options->link)) {
            std::fprintf(stderr, "pmsim: %s\n", server.error().c_str());
            return 1;
        }
        server.start();
        std::fprintf(stderr, "pmsim: plugged in again on %s\n", server.devicePath().c_str());
    }
    server.stop();
    return 0;
}
