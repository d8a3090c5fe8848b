/*
 * Wraps single driver calls on a descriptor the caller owns, keeping no state and repeating a read
 * or write that a signal interrupts.
 */
#include "serial/tty_tuning.h"

#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace serial {

bool RequestLowLatency(int fd) {
    serial_struct info{};
    if (ioctl(fd, TIOCGSERIAL, &info) != 0)
        return false;
    // A flag already set counts as success without writing to the driver.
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
    // An error, end of file and an empty line all come back as 0.
    return n > 0 ? static_cast<int>(n) : 0;
}

int WriteNow(int fd, const unsigned char* bytes, int size) {
    ssize_t n;
    do {
        n = ::write(fd, bytes, static_cast<std::size_t>(size));
    } while (n < 0 && errno == EINTR);
    // Only a full driver queue is reported as 0.
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    return static_cast<int>(n);
}

}  // namespace serial
