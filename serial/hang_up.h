#pragma once

namespace serial {

// Whether the line behind an open descriptor has hung up or gone (a USB adapter pulled out,
// the far end of a pseudo-terminal closed). A read that found nothing (the buffer flushed
// between the wake-up and the read) fails much as a hung-up line does.
bool LineHungUp(int fd);

}  // namespace serial
