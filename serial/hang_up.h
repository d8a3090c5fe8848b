#pragma once

namespace serial {

// Whether the line behind an open descriptor has hung up or gone (a USB adapter pulled out,
// the far end of a pseudo-terminal closed). Qt 6.4 reports both that and a read that found
// nothing (the buffer flushed between the wake-up and the read) as the same read error.
bool LineHungUp(int fd);

}  // namespace serial
