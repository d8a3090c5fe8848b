#include "serial/tty_tuning.h"

#include <linux/serial.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace serial {

bool RequestLowLatency(int fd) {
    serial_struct info{};
    if (ioctl(fd, TIOCGSERIAL, &info) != 0)
        return false;
    if ((info.flags & ASYNC_LOW_LATENCY) != 0)
        return true;
    info.flags |= ASYNC_LOW_LATENCY;
    return ioctl(fd, TIOCSSERIAL, &info) == 0;
}

int DriverBytesWaiting(int fd) {
    int count = 0;
    return ioctl(fd, TIOCINQ, &count) == 0 ? count : 0;
}

int ReadWaiting(int fd, unsigned char* into, int size) {
    ssize_t n;
    do {
        n = ::read(fd, into, static_cast<std::size_t>(size));
    } while (n < 0 && errno == EINTR);
    return n > 0 ? static_cast<int>(n) : 0;
}

bool SetReadMinimum(int fd, int count) {
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return false;
    const auto minimum = static_cast<cc_t>(std::clamp(count, 0, 255));
    if (t.c_cc[VMIN] == minimum && t.c_cc[VTIME] == 0)
        return true;
    t.c_cc[VMIN] = minimum;
    t.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

}  // namespace serial
