#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <vector>

#include "exchange/exchange.h"
#include "record/csv_record.h"

namespace record {

// Recording on and off, for the window and the command line: connect add() to
// ExchangeTracker::finished. A failed write stops recording and reports once, and so does a
// file deleted or moved away while recording (noticed within a second, or on stop()).
//
// A row is taken while recording is on and written on the next pass of the event loop, so
// that writing it is not part of handling the reply; stop(), start() and the destructor
// write what is still waiting first.
class Recorder : public QObject {
    Q_OBJECT

  public:
    explicit Recorder(QObject* parent = nullptr);
    ~Recorder() override;

    // False, with errorString(), when the file cannot be opened or has another header.
    bool start(const QString& path);
    // The next start() records with the label column (CsvRecord::labelledHeader).
    void setLabelled(bool on) { csv_.setLabelled(on); }
    void stop();

    bool recording() const;
    QString path() const;
    qint64 rowsWritten() const;
    // Why recording failed to start or stopped by itself; errorString() in the window's words.
    const RecordFailure& failure() const { return failure_; }
    QString errorString() const;

    // Takes the exchange when recording is on; it is written by the next flush().
    void add(const exchange::Exchange& exchange);
    // Writes the rows taken so far.
    void flush();

  signals:
    // Recording started or stopped, or the rows taken were written.
    void stateChanged();
    // A write failed; recording has stopped. The message names the path and the reason.
    void failed(const QString& message);

  private:
    bool write(const exchange::Exchange& exchange);
    void stopFailed();

    CsvRecord csv_;
    RecordFailure failure_;
    std::vector<exchange::Exchange> waiting_;
    // Fires once on the next pass of the event loop: a timer, unlike a posted call, does not
    // wake the loop through its wake-up pipe.
    QTimer nextPass_;
};

}  // namespace record
