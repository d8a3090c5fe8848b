#pragma once

namespace serial {

// Asks the driver to hand received bytes over at once (ASYNC_LOW_LATENCY). USB adapters
// otherwise hold replies back for their latency timer (16 ms by default on FTDI chips).
// Returns false where the device does not support it (pseudo-terminals); that is not a fault.
bool RequestLowLatency(int fd);

// Lets the line report itself readable only once `count` bytes wait (VMIN, with VTIME 0), so
// that a reply arriving character by character wakes the program once, not per character.
// Reads stay non-blocking and take whatever is there. 0 and 1 both mean every byte.
bool SetReadMinimum(int fd, int count);

// Bytes received by the driver and not yet read from it.
int DriverBytesWaiting(int fd);

// Takes up to `size` bytes that wait in the driver, without waiting for more: a read minimum
// holds back readiness, not a non-blocking read. Returns how many it took.
int ReadWaiting(int fd, unsigned char* into, int size);

}  // namespace serial
