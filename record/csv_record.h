#pragma once

#include <sys/types.h>
#include <QString>
#include <chrono>

#include "exchange/exchange.h"
#include "exchange/last_words.h"
#include "words/record_failure.h"

namespace record {

// Why a record could not be opened or written, as data (words::RecordFailureText words it).
using words::RecordFailure;
using words::RecordFault;

// The CSV record of exchanges: UTF-8 with a byte-order mark at the start of a new file, one
// header row, one row per exchange, appended and flushed row by row so that a crash loses at
// most the row being written.
class CsvRecord {
  public:
    CsvRecord() = default;
    ~CsvRecord();
    CsvRecord(const CsvRecord&) = delete;
    CsvRecord& operator=(const CsvRecord&) = delete;

    // time,port,baud,address,function,request,reply,verdict,latency_ms,pm25,pm10,temperature,humidity,detail
    static QString header();
    // One row, without its line end; fields quoted where CSV needs it.
    static QString row(const exchange::Exchange& exchange);
    // The same with the exchange's detail given, as made already.
    static QString row(const exchange::Exchange& exchange, const QString& detail);
    // The same with a last column, label: the sensor's label in a rig. A rig whose sensors
    // have labels records in this form; the columns before it are the same.
    static QString labelledHeader();
    static QString labelledRow(const exchange::Exchange& exchange);
    // Whether the file opened next has the label column; off unless set.
    void setLabelled(bool on) { labelled_ = on; }
    QString headerText() const;

    // Opens for appending. A new or empty file gets the byte-order mark and the header; an
    // existing file with the same header is appended to; a file with another header is
    // refused and left untouched, and so is whatever is not a regular file (a FIFO, a device).
    bool open(const QString& path);
    void close();
    bool isOpen() const;
    // Writes one row with a single write of the operating system, so that a process killed
    // at any moment leaves whole rows. False when the write failed (the file stays open), and
    // when the path no longer names the file, looked at once a second (see stillNamed()).
    bool append(const exchange::Exchange& exchange);
    // False, with errorString(), when the file was deleted, or its path renamed away or given
    // to another file: rows written on would reach nobody.
    bool stillNamed();

    QString path() const;
    qint64 rowsWritten() const;
    // Why the last open or append failed.
    const RecordFailure& failure() const { return failure_; }
    // The same in the window's words, with the path.
    QString errorString() const;

  private:
    bool fail(RecordFault fault, int error);
    bool fail(RecordFault fault, const QString& reason = {});
    bool refuseNotRegular(bool directory);
    bool lock();
    // The start of the file looked at and the header written, under the lock.
    bool startLocked();

    int fd_ = -1;
    QString path_;
    // The open file, to tell it from whatever the path names later.
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::chrono::steady_clock::time_point nextNameCheck_;
    qint64 rowsWritten_ = 0;
    bool labelled_ = false;
    RecordFailure failure_;
    exchange::LastWords detail_{&exchange::Exchange::detail};
};

}  // namespace record
