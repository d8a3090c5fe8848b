#pragma once

#include <QObject>
#include <QString>

#include "cli_options.h"
#include "exchange/exchange_runner.h"
#include "serial/serial_port.h"

namespace pmcli {

// Results go to standard output, one line each and flushed, so that a script reads them
// as they come; messages and progress go to standard error.
void PrintResult(const QString& line);
void PrintMessage(const QString& line);
// Whether standard error is a terminal, where a progress line may be drawn.
bool ProgressShown();

// The port and the exchanges on it, for one command.
struct Line {
    serial::SerialPort port;
    exchange::ExchangeRunner runner{port};

    // Opens PORT at the options' baud rate; false with the reason in error.
    bool open(const CommonOptions& options, QString& error);
};

// A command runs on the event loop from start() to done(); stop() ends it at once (Ctrl+C,
// SIGTERM) with the summary of what was done, and done() then carries ExitForSignal: work
// cut short never passes. A command that has ended already ignores stop().
class Command : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;
    virtual void start() = 0;
    virtual void stop(int signalNumber) = 0;

  signals:
    void done(int exitCode);
};

}  // namespace pmcli
