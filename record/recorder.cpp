#include "record/recorder.h"

namespace record {

Recorder::Recorder(QObject* parent) : QObject(parent) {}

bool Recorder::start(const QString& path) {
    const bool was = csv_.isOpen();
    if (!csv_.open(path)) {
        errorString_ = csv_.errorString();
        if (was)
            emit stateChanged();
        return false;
    }
    errorString_.clear();
    emit stateChanged();
    return true;
}

void Recorder::stop() {
    if (!csv_.isOpen())
        return;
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
    return errorString_;
}

void Recorder::add(const record::Exchange& exchange) {
    if (!csv_.isOpen())
        return;
    if (csv_.append(exchange)) {
        emit stateChanged();
        return;
    }
    // Recording stops at the first failure, so the message comes once.
    errorString_ = csv_.errorString();
    csv_.close();
    emit stateChanged();
    emit failed(errorString_);
}

}  // namespace record
