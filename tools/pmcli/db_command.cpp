/*
 * Sends the runs waiting in the spool to the chosen database and prints how many went. All the
 * work happens inside start(), which opens the spool before the database and ends each path with
 * one queued done().
 */
#include "db_command.h"

#include "exit_codes.h"
#include "results/results_spool.h"
#include "results/results_store.h"

namespace pmcli {

DbSyncCommand::DbSyncCommand(results::DatabaseUrl url, QObject* parent)
    : Command(parent), url_(std::move(url)) {}

void DbSyncCommand::start() {
    // Queued, so that done() is emitted after start() has returned. With this as the context
    // object, the call is dropped if the command is destroyed first.
    const auto finish = [this](int code) {
        QMetaObject::invokeMethod(
            this, [this, code] { emit done(code); }, Qt::QueuedConnection);
    };
    results::ResultsSpool spool;
    // A spool that does not exist is a good result, and the database is then not contacted at all.
    if (!spool.exists()) {
        PrintResult(QStringLiteral("0 runs sent; the spool %1 is empty").arg(spool.path()));
        finish(kExitGood);
        return;
    }
    if (!spool.open()) {
        PrintMessage(QStringLiteral("cannot open the spool %1: %2")
                         .arg(spool.path(), spool.store().errorString()));
        finish(kExitCommunication);
        return;
    }
    results::ResultsStore target;
    if (!target.open(url_)) {
        PrintMessage(QStringLiteral("cannot reach %1: %2; the runs stay in %3")
                         .arg(url_.text, target.errorString().simplified(), spool.path()));
        finish(kExitCommunication);
        return;
    }
    const results::SyncResult sent = spool.sendTo(url_, target);
    // Printed before sent.ok is looked at, so the count appears even when sending stopped partway.
    PrintResult(
        QStringLiteral("%1 runs sent to %2%3")
            .arg(sent.sent)
            .arg(
                url_.text,
                sent.waiting > 0
                    ? QStringLiteral(", %1 still being written left in the spool").arg(sent.waiting)
                    : QString()));
    if (!sent.ok) {
        PrintMessage(QStringLiteral("sending stopped: %1; the rest stays in %2")
                         .arg(sent.error.simplified(), spool.path()));
        finish(kExitCommunication);
        return;
    }
    finish(kExitGood);
}

void DbSyncCommand::stop(int signalNumber) {
    // Sending is one step on the loop: a signal arrives after it.
    emit done(ExitForSignal(signalNumber));
}

}  // namespace pmcli
