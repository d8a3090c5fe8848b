/*
 * Holds both ends of a pseudo-terminal, so that a test can play the device behind the window's
 * serial port. The test's bytes go through the non-blocking master end; the slave end is kept open
 * for its settings and to keep the line up. Reading polls and runs the Qt event loop in between,
 * since the window does its writing from that loop.
 */
#include "pty_peer.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <stdexcept>

namespace testing_support {

PtyPeer::PtyPeer() {
    // O_NONBLOCK makes a read with nothing waiting return at once, which ends the inner loop of
    // read().
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    path_ = QString::fromLocal8Bit(ptsname(master_));
    // Held open and raw, as the simulator does: no echo, and no hang-up while the window
    // has the port closed.
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    tcgetattr(slave_, &t);
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
}

PtyPeer::~PtyPeer() {
    hangUp();
}

void PtyPeer::hangUp() {
    if (master_ >= 0)
        close(master_);
    if (slave_ >= 0)
        close(slave_);
    // With both at -1 a second call, such as the destructor's, closes nothing.
    master_ = slave_ = -1;
}

QByteArray PtyPeer::read(std::size_t atLeast, std::chrono::milliseconds timeout) {
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    char buffer[4096];
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ssize_t n = 0;
        while (master_ >= 0 && (n = ::read(master_, buffer, sizeof buffer)) > 0) {
            got.append(buffer, n);
        }
        // When time runs out the result is shorter than atLeast, perhaps empty.
        if (static_cast<std::size_t>(got.size()) >= atLeast || clock.elapsed() > timeout.count()) {
            return got;
        }
        QThread::msleep(1);
    }
}

QByteArray PtyPeer::drain(std::chrono::milliseconds quiet) {
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < quiet.count())
        got += read(SIZE_MAX, std::chrono::milliseconds(10));
    return got;
}

void PtyPeer::write(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // The terminal may take only part of the bytes; the rest is offered again.
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else
            QThread::msleep(1);
    }
}

termios PtyPeer::lineSettings() const {
    termios tio{};
    tcgetattr(slave_, &tio);
    return tio;
}

}  // namespace testing_support
