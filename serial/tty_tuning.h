#pragma once

namespace serial {

// Asks the driver to hand received bytes over at once (ASYNC_LOW_LATENCY). USB adapters
// otherwise hold replies back for their latency timer (16 ms by default on FTDI chips).
// Returns false where the device does not support it (pseudo-terminals); that is not a fault.
bool RequestLowLatency(int fd);

// Bytes received by the driver and not yet read from it.
int DriverBytesWaiting(int fd);

// Takes up to `size` bytes that wait in the driver, without waiting for more (the line may be
// unwatched while a frame is due, so they have not been read yet). Returns how many.
int ReadWaiting(int fd, unsigned char* into, int size);

// Hands up to `size` bytes to the driver without waiting for room. Returns how many it took:
// 0 when it takes none now, -1 on any other failure (errno tells which).
int WriteNow(int fd, const unsigned char* bytes, int size);

}  // namespace serial
