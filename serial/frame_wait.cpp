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

FrameWait::FrameWait(QSerialPort& port, QObject* parent) : QObject(parent), port_(port) {
    due_.setSingleShot(true);
    due_.setTimerType(Qt::PreciseTimer);
    connect(&due_, &QTimer::timeout, this, [this] {
        watch(true);
        const int waiting = DriverBytesWaiting(static_cast<int>(port_.handle()));
        emit watchedAgain(waiting);
        // What came meanwhile is read now rather than on the loop's next look at the line: a
        // timer due in the same pass, such as the next request's, could take it first.
        if (waiting > 0)
            port_.waitForReadyRead(0);
    });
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
    if (!due || !port_.isOpen() || !findNotifier())
        return;  // nothing to pause: the line stays watched
    watch(false);
    due_.start(*due);
}

bool FrameWait::waitForReply(std::chrono::milliseconds due) {
    if (!port_.isOpen() || !findNotifier())
        return false;
    watch(false);
    due_.start(due);
    return true;
}

bool FrameWait::findNotifier() {
    // QSerialPort watches its descriptor with a read notifier of its own, made at open.
    if (notifier_.isNull() || notifier_->parent() != &port_) {
        notifier_ = nullptr;
        for (QSocketNotifier* n :
             port_.findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly)) {
            if (n->type() == QSocketNotifier::Read)
                notifier_ = n;
        }
    }
    return !notifier_.isNull();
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
