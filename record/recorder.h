#pragma once

#include <QObject>
#include <QString>

#include "record/csv_record.h"
#include "record/exchange.h"

namespace record {

// Recording on and off, for the window and the command line: connect add() to
// ExchangeTracker::finished. A failed write stops recording and reports once.
class Recorder : public QObject {
    Q_OBJECT

  public:
    explicit Recorder(QObject* parent = nullptr);

    // False, with errorString(), when the file cannot be opened or has another header.
    bool start(const QString& path);
    void stop();

    bool recording() const;
    QString path() const;
    qint64 rowsWritten() const;
    QString errorString() const;

    void add(const record::Exchange& exchange);

  signals:
    // Recording started or stopped, or a row was written.
    void stateChanged();
    // A write failed; recording has stopped. The message names the path and the reason.
    void failed(const QString& message);

  private:
    CsvRecord csv_;
    QString errorString_;
};

}  // namespace record
