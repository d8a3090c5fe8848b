/*
 * Passes exchanges from add() through a queue and a zero-interval timer to flush(), which appends
 * them to the CSV file in arrival order. Recording is on exactly while that file is open, so a
 * failed write, which closes it, also makes add() ignore what follows.
 */
#include "record/recorder.h"

#include "words/record_words.h"

#include <QSignalBlocker>

#include "record/logging.h"

namespace record {

Recorder::Recorder(QObject* parent) : QObject(parent) {
    nextPass_.setSingleShot(true);
    nextPass_.setInterval(0);
    connect(&nextPass_, &QTimer::timeout, this, &Recorder::flush);
}

Recorder::~Recorder() {
    // Nobody listens any more: the rows are written without a word.
    const QSignalBlocker quiet(this);
    flush();
}

bool Recorder::start(const QString& path) {
    flush();
    // Opening closes the current file first, so a failed start also ends a running recording;
    // stateChanged() is emitted only in that case.
    const bool was = csv_.isOpen();
    if (!csv_.open(path)) {
        failure_ = csv_.failure();
        qCDebug(lcRecord).noquote() << "not recording to" << path << ":" << errorString();
        if (was)
            emit stateChanged();
        return false;
    }
    failure_ = {};
    qCDebug(lcRecord).noquote() << "recording to" << path;
    emit stateChanged();
    return true;
}

void Recorder::stop() {
    flush();
    // The flush may itself have failed, closed the file and reported it.
    if (!csv_.isOpen())
        return;
    // Rows written since the last look may have gone to a file that is gone.
    if (!csv_.stillNamed()) {
        stopFailed();
        return;
    }
    qCDebug(lcRecord).noquote() << "recorded" << csv_.rowsWritten() << "rows to" << csv_.path();
    csv_.close();
    emit stateChanged();
}

bool Recorder::recording() const {
    return csv_.isOpen();
}

QString Recorder::path() const {
    return csv_.path();
}

qint64 Recorder::rowsWritten() const {
    return csv_.rowsWritten();
}

QString Recorder::errorString() const {
    return words::RecordFailureText(failure_, words::Wording::Translated);
}

void Recorder::add(const exchange::Exchange& exchange) {
    if (!csv_.isOpen())
        return;
    waiting_.push_back(exchange);
    if (!nextPass_.isActive())
        nextPass_.start();
}

void Recorder::flush() {
    nextPass_.stop();
    if (waiting_.empty())
        return;
    std::vector<exchange::Exchange> rows;
    // Emptied before writing, so that a slot calling start() or stop() during a failure's signals
    // finds no rows to write again.
    rows.swap(waiting_);
    for (const exchange::Exchange& exchange : rows) {
        // The failing row and those after it are dropped: if the third of five fails, two are
        // written.
        if (!write(exchange))
            return;
    }
    emit stateChanged();
}

bool Recorder::write(const exchange::Exchange& exchange) {
    if (!csv_.isOpen())
        return false;
    if (csv_.append(exchange))
        return true;
    stopFailed();
    return false;
}

void Recorder::stopFailed() {
    // Recording stops at the first failure, so the message comes once.
    failure_ = csv_.failure();
    qCDebug(lcRecord).noquote() << "recording to" << csv_.path() << "stopped:" << errorString();
    // Closed before the signals, so that slots already see recording() as false.
    csv_.close();
    emit stateChanged();
    emit failed(errorString());
}

}  // namespace record
