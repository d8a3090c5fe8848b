#pragma once

#include <QString>

namespace words {

// Why a record could not be opened or written, as data: RecordFailureText words it.
enum class RecordFault {
    None,
    Open,           // the file could not be opened (reason: the system's)
    Lock,           // another program held it for longer than a header takes
    Read,           // its start could not be read (reason)
    RepairLastRow,  // its last line, cut short, could not be ended (reason)
    Write,          // a row or the header could not be written (reason)
    NotRegular,     // a FIFO, a device: only a regular file is recorded to
    OtherHeader,    // it holds another header and is left untouched
    NotOpen,        // a row came with no file open
    Deleted,        // the file was deleted while recorded to
    Moved,          // its path was renamed away or given to another file
};

struct RecordFailure {
    RecordFault fault = RecordFault::None;
    QString path;
    // The system's reason, in its own words, where the fault has one.
    QString reason;
};

}  // namespace words
