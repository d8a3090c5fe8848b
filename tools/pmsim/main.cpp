// pmsim: the simulated sensor on a pseudo-terminal (or several lines of them), until Ctrl-C or
// SIGTERM.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>

#include "line_options.h"
#include "line_server.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// A line being served, with what its hang-up fault and its replug have done so far.
struct Served {
    // Points into the parsed options, which main keeps unchanged until it returns.
    const pmsim::Options* options = nullptr;
    std::unique_ptr<pmsim::LineServer> server;
    // The server's count when main last looked; a difference means a new hang-up.
    std::uint64_t hangUps = 0;
    // Empty unless the line is down and waiting to be opened again.
    std::optional<SteadyClock::time_point> replugAt;
};

// Serves both the first opening and a replug; the line's thread must not be running.
bool Open(Served& line) {
    const pmsim::Options& o = *line.options;
    return o.device.empty() ? line.server->openPseudoTerminal(o.link)
                            : line.server->openDevice(o.device);
}

// Splits a duration that is not negative: 100 ms gives 0 s and 100,000,000 ns.
timespec Timespec(SteadyClock::duration d) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

}  // namespace

// Returns 2 for a bad command line, 1 when a line or a file fails and 0 otherwise. All lines are
// opened and named before the first one starts, so a failure up to there ends the program with no
// thread running.
int main(int argc, char* argv[]) {
    std::string error;
    const std::optional<pmsim::LineOptions> options =
        pmsim::ParseLineOptions(std::vector<std::string>(argv + 1, argv + argc), error);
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

    // A co-location data set is written without a line.
    if (const pmsim::Options& first = options->lines.front(); !first.colocationFolder.empty()) {
        if (!pmsim::WriteDataSet(first.plan, first.colocationFolder, error)) {
            std::fprintf(stderr, "pmsim: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s/record.csv\n%s/reference.csv\n", first.colocationFolder.c_str(),
                    first.colocationFolder.c_str());
        return 0;
    }

    // The signals are taken by sigtimedwait below, never by a handler on the lines' threads.
    sigset_t stopSignals;
    // Threads inherit the signal mask of their creator, so the signals must be blocked before the
    // first start() below.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::vector<Served> lines;
    std::vector<pmsim::ServedLine> named;
    for (const pmsim::Options& o : options->lines) {
        // The server lives on the heap because its thread keeps a pointer to it; moving Served
        // into the vector must not move the server.
        Served line{&o, std::make_unique<pmsim::LineServer>(o.sensors, o.line), 0, std::nullopt};
        if (!Open(line)) {
            std::fprintf(stderr, "pmsim: %s\n", line.server->error().c_str());
            return 1;
        }
        const std::string name = o.link.empty() ? line.server->devicePath() : o.link;
        std::printf("%s\n", name.c_str());
        named.push_back({name, o.line.baud, o.sensors});
        lines.push_back(std::move(line));
    }
    if (!options->rigFile.empty()) {
        std::ofstream rig(options->rigFile);
        rig << pmsim::RigFileText(named);
        // One check covers a file that could not be opened and a write that failed, since the
        // stream keeps its error state.
        if (!rig.flush()) {
            std::fprintf(stderr, "pmsim: cannot write %s\n", options->rigFile.c_str());
            return 1;
        }
    }
    // Output to a pipe is held in a buffer, so a script waiting for the device names would
    // otherwise get nothing while pmsim runs.
    std::fflush(stdout);
    for (Served& line : lines) {
        for (const pmsim::SensorConfig& sensor : line.options->sensors) {
            std::fprintf(stderr, "pmsim: sensor at address %u on %s\n", sensor.address,
                         line.server->devicePath().c_str());
        }
        line.server->start();
    }

    constexpr auto kTick = std::chrono::milliseconds(100);
    for (;;) {
        // Wait a tick, or until the next replug is due, but a stop signal ends it at once.
        SteadyClock::duration wait = kTick;
        const auto now = SteadyClock::now();
        for (const Served& line : lines) {
            // A replug due in 30 ms shortens the wait to 30 ms; an overdue one makes it zero, as a
            // negative time would be invalid.
            if (line.replugAt)
                wait =
                    std::min(wait, std::max(SteadyClock::duration::zero(), *line.replugAt - now));
        }
        const timespec tick = Timespec(wait);
        // Returns -1 when the time runs out, which falls through to the check of the lines.
        const int signal = sigtimedwait(&stopSignals, nullptr, &tick);
        if (signal == SIGINT || signal == SIGTERM)
            break;
        for (Served& line : lines) {
            const std::uint64_t hangUps = line.server->stats().hangUps;
            // Hang-ups are noticed by polling, up to a tick late. A line without --replug-after
            // then stays down while the others go on.
            if (hangUps != line.hangUps) {
                line.hangUps = hangUps;
                std::fprintf(stderr, "pmsim: the line hung up\n");
                // Unplugged for a while.
                if (line.options->replugAfter)
                    line.replugAt = SteadyClock::now() + *line.options->replugAfter;
            }
            if (!line.replugAt || SteadyClock::now() < *line.replugAt)
                continue;
            line.replugAt.reset();
            // The old thread has closed its line but still runs, and opening replaces fd_ and the
            // queue it reads without a lock.
            line.server->stop();
            // A line that cannot come back ends the program, the other lines included.
            if (!Open(line)) {
                std::fprintf(stderr, "pmsim: %s\n", line.server->error().c_str());
                return 1;
            }
            line.server->start();
            // The new pseudo-terminal may have another device path; the link is what stays the
            // same.
            std::fprintf(stderr, "pmsim: plugged in again on %s\n",
                         line.server->devicePath().c_str());
        }
    }
    // Joins the threads; the servers' destructors then close the lines and remove their links.
    for (Served& line : lines)
        line.server->stop();
    return 0;
}
