#pragma once

namespace serial {

// Call before the application object is made. The frame wait turns the line's read notifier
// off and on once a reply; under glib's event loop each turn also writes the loop's wake-up
// descriptor, which costs the reply two more passes of the loop and six system calls. Qt's own
// loop for Unix takes the change without a wake-up. Nothing here needs glib's loop; a user who
// sets QT_NO_GLIB keeps the choice (set but empty, Qt uses glib's loop).
void PreferQtsOwnEventLoop();

}  // namespace serial
