#pragma once

namespace pmcli {

// The same for every command; --help and the man page list them.
enum ExitCode : int {
    kExitGood = 0,             // all good; check: passed
    kExitOutOfLimits = 1,      // check: a value outside its limits
    kExitUsage = 2,            // a bad option or value
    kExitCommunication = 3,    // no port, port held, no reply, an exchange not good
    kExitNotConfirmed = 4,     // set-address: the sensor does not answer at its new address
    kExitRecordFailed = 5,     // soak --record: the record could not be written to the end;
                               // --db: the results could be kept nowhere
    kExitTargetNotMet = 1,     // evaluate: a target is not met
    kExitUnreadableInput = 3,  // evaluate: a record, reference or targets file unreadable
    // Stopped by a signal before the work was done, as a shell reports it: 128 + the signal,
    // 130 for SIGINT (Ctrl+C), 143 for SIGTERM.
    kExitStoppedBySignal = 128,
};

constexpr int ExitForSignal(int signalNumber) {
    return kExitStoppedBySignal + signalNumber;
}

}  // namespace pmcli
