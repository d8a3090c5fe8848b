/*
 * Carries SIGINT and SIGTERM from the handler through a pipe to a socket notifier, which emits
 * stopRequested from the event loop.
 */
#include "stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace pmcli {
namespace {

// At file scope because a signal handler gets no object to work on; this allows one StopSignals at
// a time.
int stopPipe[2] = {-1, -1};

// write may be called in a signal handler; emitting a Qt signal may not.
void OnStopSignal(int signalNumber) {
    const unsigned char code = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &code, 1);
}

}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        unsigned char code = 0;
        if (::read(stopPipe[0], &code, 1) == 1)
            emit stopRequested(code);
    });
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

StopSignals::~StopSignals() {
    // Default handling returns before the pipe closes.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    delete notifier_;
    ::close(stopPipe[0]);
    ::close(stopPipe[1]);
    stopPipe[0] = stopPipe[1] = -1;
}

}  // namespace pmcli
