#include "serial/frame_wait.h"

#include "serial/tty_tuning.h"

namespace serial {
namespace {

int BitsPerCharacter(const LineSettings& line) {
    const int parity = line.parity == QSerialPort::NoParity ? 0 : 1;
    const int stop = line.stopBits == QSerialPort::OneStop ? 1 : 2;
    return 1 + static_cast<int>(line.dataBits) + parity + stop;
}

}  // namespace

FrameWait::FrameWait(QObject* parent) : QObject(parent) {
    due_.setSingleShot(true);
    due_.setTimerType(Qt::PreciseTimer);
    connect(&due_, &QTimer::timeout, this, [this] {
        if (notifier_.isNull())
            return;
        watch(true);
        emit watchedAgain(DriverBytesWaiting(static_cast<int>(notifier_->socket())));
    });
}

void FrameWait::watchLine(QSocketNotifier* notifier) {
    stop();
    notifier_ = notifier;
}

std::chrono::microseconds FrameWait::TimeFor(int count, const LineSettings& line) {
    const long long bits = static_cast<long long>(count) * BitsPerCharacter(line);
    const long long baud = std::max<qint32>(line.baudRate, 1);
    return std::chrono::microseconds((bits * 1'000'000 + baud - 1) / baud);
}

std::optional<std::chrono::milliseconds> FrameWait::RestOfFrame(int missing,
                                                                const LineSettings& line) {
    if (missing < 1)
        return std::nullopt;
    // The timer counts whole milliseconds. Waking a little early costs one more wake-up for
    // the last characters; waking late would delay every reply. So the wait is rounded down,
    // and the last stretch of a frame, too short to be worth a wait, is watched as it comes.
    const auto due = std::chrono::duration_cast<std::chrono::milliseconds>(TimeFor(missing, line));
    if (due < kShortestWait)
        return std::nullopt;
    return due;
}

void FrameWait::waitFor(int missing, const LineSettings& line) {
    const std::optional<std::chrono::milliseconds> due = RestOfFrame(missing, line);
    if (!due || notifier_.isNull())
        return;  // nothing to pause: the line stays watched
    watch(false);
    due_.start(*due);
}

bool FrameWait::waitForReply(std::chrono::milliseconds due) {
    if (notifier_.isNull())
        return false;
    watch(false);
    due_.start(due);
    return true;
}

void FrameWait::stop() {
    if (!due_.isActive())
        return;
    due_.stop();
    watch(true);
}

void FrameWait::watch(bool on) {
    if (!notifier_.isNull())
        notifier_->setEnabled(on);
}

}  // namespace serial
