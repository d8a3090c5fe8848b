/*
 * Polls a descriptor once, without waiting, for a hang-up or an error.
 */
#include "serial/hang_up.h"

#include <poll.h>

namespace serial {

bool LineHungUp(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) < 0)
        return true;
    // poll reports these three unasked; waiting input alone (POLLIN) gives false.
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace serial
