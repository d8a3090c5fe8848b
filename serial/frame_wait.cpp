#include "serial/frame_wait.h"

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
    connect(&due_, &QTimer::timeout, this, [this] { watch(true); });
}

std::chrono::milliseconds FrameWait::TimeFor(int count, const LineSettings& line) {
    const long long bits = static_cast<long long>(count) * BitsPerCharacter(line);
    const long long baud = std::max<qint32>(line.baudRate, 1);
    return std::chrono::milliseconds((bits * 1000 + baud - 1) / baud);
}

void FrameWait::waitFor(int missing, const LineSettings& line) {
    if (missing < 1 || !port_.isOpen())
        return;
    // QSerialPort watches its descriptor with a read notifier of its own, made at open.
    if (notifier_.isNull() || notifier_->parent() != &port_) {
        notifier_ = nullptr;
        for (QSocketNotifier* n :
             port_.findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly)) {
            if (n->type() == QSocketNotifier::Read)
                notifier_ = n;
        }
    }
    if (notifier_.isNull())
        return;  // nothing to pause: the line stays watched
    watch(false);
    due_.start(TimeFor(missing, line));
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
