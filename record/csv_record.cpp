#include "record/csv_record.h"

#include "words/record_words.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>
#include <cstring>

#include "record/record_fields.h"

namespace record {
namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr qint64 kLongestHeaderLine = 4096;
constexpr int kLockAttempts = 500;
constexpr useconds_t kLockPauseUs = 2000;
constexpr std::chrono::seconds kNameCheckInterval{1};

// Quoted only where CSV needs it: a comma, a quote or a line break.
QString Field(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString Number(int n) {
    return n < 0 ? QString() : QString::number(n);
}

enum class Existing { Empty, SameHeader, OtherHeader, Unreadable };

// What the open file starts with.
Existing Inspect(int fd, const QString& header, QString& reason) {
    char buffer[kLongestHeaderLine];
    ssize_t n;
    do {
        n = ::pread(fd, buffer, sizeof buffer, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return Existing::Unreadable;
    }
    if (n == 0)
        return Existing::Empty;
    QByteArray first(buffer, n);
    first.truncate(first.indexOf('\n') < 0 ? first.size() : first.indexOf('\n'));
    if (first.startsWith(kByteOrderMark))
        first.remove(0, 3);
    if (first.endsWith('\r'))
        first.chop(1);
    return first == header.toUtf8() ? Existing::SameHeader : Existing::OtherHeader;
}

// A kill or a crash during a write can leave the last row cut short (the kernel may stop a
// write at a page boundary). Cutting it off before appending keeps the file to whole rows; a
// file that holds the header alone without its line end gets the line end, so that the first
// row starts a line of its own.
bool EndWithWholeRow(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    off_t end = st.st_size;
    char tail[512];
    while (end > 0) {
        const off_t from =
            end > static_cast<off_t>(sizeof tail) ? end - static_cast<off_t>(sizeof tail) : 0;
        const ssize_t n = ::pread(fd, tail, static_cast<std::size_t>(end - from), from);
        if (n <= 0)
            return false;
        for (ssize_t i = n; i > 0; --i) {
            if (tail[i - 1] == '\n') {
                const off_t wholeRows = from + i;
                return wholeRows == st.st_size || ::ftruncate(fd, wholeRows) == 0;
            }
        }
        end = from;
    }
    return st.st_size == 0 || ::write(fd, "\n", 1) == 1;
}

}  // namespace

CsvRecord::~CsvRecord() {
    close();
}

QString CsvRecord::header() {
    return QStringLiteral(
        "time,port,baud,address,function,request,reply,verdict,latency_ms,pm25,pm10,temperature,"
        "humidity,detail");
}

QString CsvRecord::labelledHeader() {
    return header() + QStringLiteral(",label");
}

QString CsvRecord::labelledRow(const exchange::Exchange& exchange) {
    return row(exchange) + QLatin1Char(',') + Field(exchange.label);
}

QString CsvRecord::headerText() const {
    return labelled_ ? labelledHeader() : header();
}

QString CsvRecord::row(const exchange::Exchange& e) {
    return row(e, e.detail());
}

QString CsvRecord::row(const exchange::Exchange& e, const QString& detail) {
    const QString fields[] = {
        TimeText(e.time),
        Field(e.port),
        e.baud > 0 ? QString::number(e.baud) : QString(),
        Number(e.address()),
        Number(e.function()),
        HexText(e.request),
        HexText(e.reply),
        e.key(),
        LatencyText(e.latencyMs),
        ValueText(e, modbus::Quantity::Pm25),
        ValueText(e, modbus::Quantity::Pm10),
        ValueText(e, modbus::Quantity::Temperature),
        ValueText(e, modbus::Quantity::Humidity),
        Field(detail),
    };
    QString row;
    row.reserve(200);
    for (const QString& field : fields) {
        row.append(field);
        row.append(QLatin1Char(','));
    }
    row.chop(1);
    return row;
}

bool CsvRecord::open(const QString& path) {
    close();
    failure_ = {};
    path_ = path;
    rowsWritten_ = 0;
    const QByteArray name = QFile::encodeName(path);
    // A FIFO would block the open until a reader came, and a device may act on being opened:
    // only a regular file is opened at all.
    struct stat st {};
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return refuseNotRegular(S_ISDIR(st.st_mode));
    // Without blocking, and looked at again once open: the path may name another file by now.
    fd_ = ::open(name.constData(), O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                 0644);
    if (fd_ < 0)
        return fail(RecordFault::Open, errno);
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        close();
        return refuseNotRegular(S_ISDIR(st.st_mode));
    }
    device_ = st.st_dev;
    inode_ = st.st_ino;
    nextNameCheck_ = std::chrono::steady_clock::now() + kNameCheckInterval;
    // One program at a time looks at the start and writes the header: two that start on the
    // same new file at once would both find it empty. Closing lets go of the lock.
    if (!lock()) {
        const int error = errno;
        close();
        return fail(RecordFault::Lock, error);
    }
    if (!startLocked()) {
        close();
        return false;
    }
    ::flock(fd_, LOCK_UN);
    return true;
}

bool CsvRecord::lock() {
    // Held only for a header's check and write; a program that keeps it longer is waited
    // for a second at most.
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        ::usleep(kLockPauseUs);
    }
    errno = EWOULDBLOCK;
    return false;
}

bool CsvRecord::startLocked() {
    QString reason;
    const Existing existing = Inspect(fd_, headerText(), reason);
    if (existing == Existing::Unreadable) {
        return fail(RecordFault::Read, reason);
    }
    if (existing == Existing::OtherHeader) {
        return fail(RecordFault::OtherHeader);
    }
    if (existing == Existing::SameHeader) {
        return EndWithWholeRow(fd_) || fail(RecordFault::RepairLastRow, errno);
    }
    const QByteArray start = QByteArray(kByteOrderMark) + headerText().toUtf8() + '\n';
    const ssize_t written = ::write(fd_, start.constData(), static_cast<std::size_t>(start.size()));
    if (written == start.size())
        return true;
    const int error = written < 0 ? errno : ENOSPC;
    // A header cut short would read as another header next time.
    if (written > 0)
        (void)!::ftruncate(fd_, 0);
    return fail(RecordFault::Write, error);
}

bool CsvRecord::refuseNotRegular(bool directory) {
    if (directory)
        return fail(RecordFault::Open, EISDIR);
    return fail(RecordFault::NotRegular);
}

void CsvRecord::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool CsvRecord::isOpen() const {
    return fd_ >= 0;
}

bool CsvRecord::append(const exchange::Exchange& exchange) {
    if (fd_ < 0) {
        return fail(RecordFault::NotOpen);
    }
    // A stat a second rather than one a row: at most a second of rows goes to a deleted file.
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextNameCheck_) {
        nextNameCheck_ = now + kNameCheckInterval;
        if (!stillNamed())
            return false;
    }
    // Polling a steady sensor records the same detail row after row: it is worded once.
    detail_.take(exchange);
    QString text = row(exchange, detail_.text());
    if (labelled_)
        text += QLatin1Char(',') + Field(exchange.label);
    const QByteArray line = (text + QLatin1Char('\n')).toUtf8();
    ssize_t written;
    do {
        written = ::write(fd_, line.constData(), static_cast<std::size_t>(line.size()));
    } while (written < 0 && errno == EINTR);
    if (written != line.size()) {
        const int error = written < 0 ? errno : ENOSPC;
        // A full disk can take part of a row: take it back, so that only whole rows remain.
        struct stat st {};
        if (written > 0 && ::fstat(fd_, &st) == 0)
            (void)!::ftruncate(fd_, st.st_size - written);
        return fail(RecordFault::Write, error);
    }
    ++rowsWritten_;
    return true;
}

bool CsvRecord::stillNamed() {
    if (fd_ < 0)
        return false;
    struct stat file {};
    if (::fstat(fd_, &file) == 0 && file.st_nlink == 0) {
        return fail(RecordFault::Deleted);
    }
    struct stat named {};
    if (::stat(QFile::encodeName(path_).constData(), &named) != 0 || named.st_dev != device_ ||
        named.st_ino != inode_) {
        return fail(RecordFault::Moved);
    }
    return true;
}

bool CsvRecord::fail(RecordFault fault, int error) {
    return fail(fault, QString::fromLocal8Bit(std::strerror(error)));
}

bool CsvRecord::fail(RecordFault fault, const QString& reason) {
    failure_ = {fault, path_, reason};
    return false;
}

QString CsvRecord::errorString() const {
    return words::RecordFailureText(failure_, words::Wording::Translated);
}

QString CsvRecord::path() const {
    return path_;
}

qint64 CsvRecord::rowsWritten() const {
    return rowsWritten_;
}

}  // namespace record
