#include "serial/tty_tuning.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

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

}  // namespace serial
