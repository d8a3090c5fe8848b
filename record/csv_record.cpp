#include "record/csv_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstring>

#include "record/record_fields.h"

namespace record {
namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr qint64 kLongestHeaderLine = 4096;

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

enum class Existing { Missing, Empty, SameHeader, OtherHeader, Unreadable };

Existing Inspect(const QByteArray& name, QString& reason) {
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        return Existing::Missing;
    char buffer[kLongestHeaderLine];
    const ssize_t n = fd < 0 ? -1 : ::read(fd, buffer, sizeof buffer);
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (n < 0) {
        reason = QString::fromLocal8Bit(std::strerror(error));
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
    return first == CsvRecord::header().toUtf8() ? Existing::SameHeader : Existing::OtherHeader;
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

QString CsvRecord::row(const Exchange& e) {
    const QStringList fields{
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
        Field(e.detail()),
    };
    return fields.join(QLatin1Char(','));
}

bool CsvRecord::open(const QString& path) {
    close();
    errorString_.clear();
    path_ = path;
    rowsWritten_ = 0;
    QString reason;
    const QByteArray name = QFile::encodeName(path);
    const Existing existing = Inspect(name, reason);
    if (existing == Existing::Unreadable) {
        errorString_ = QStringLiteral("无法读取记录文件 %1：%2").arg(path, reason);
        return false;
    }
    if (existing == Existing::OtherHeader) {
        errorString_ = QStringLiteral("记录文件 %1 已有另一种表头，不会改动它，也不记录").arg(path);
        return false;
    }
    fd_ = ::open(name.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0)
        return fail(QStringLiteral("无法打开记录文件 %1：%2"), errno);
    if (existing == Existing::SameHeader) {
        // A row cut short by a power loss or another program: ours start on a line of their own.
        char last = '\n';
        const off_t size = ::lseek(fd_, 0, SEEK_END);
        if (size > 0 && ::pread(fd_, &last, 1, size - 1) != 1)
            last = '\n';
        if (last != '\n' && ::write(fd_, "\n", 1) != 1) {
            const int error = errno;
            close();
            return fail(QStringLiteral("无法写入记录文件 %1：%2"), error);
        }
        return true;
    }
    const QByteArray start = QByteArray(kByteOrderMark) + header().toUtf8() + '\n';
    if (::write(fd_, start.constData(), static_cast<std::size_t>(start.size())) != start.size()) {
        const int error = errno;
        close();
        return fail(QStringLiteral("无法写入记录文件 %1：%2"), error);
    }
    return true;
}

void CsvRecord::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool CsvRecord::isOpen() const {
    return fd_ >= 0;
}

bool CsvRecord::append(const Exchange& exchange) {
    if (fd_ < 0) {
        errorString_ = QStringLiteral("记录文件 %1 没有打开").arg(path_);
        return false;
    }
    const QByteArray line = (row(exchange) + QLatin1Char('\n')).toUtf8();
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
        return fail(QStringLiteral("无法写入记录文件 %1：%2"), error);
    }
    ++rowsWritten_;
    return true;
}

bool CsvRecord::fail(const QString& what, int error) {
    errorString_ = what.arg(path_, QString::fromLocal8Bit(std::strerror(error)));
    return false;
}

QString CsvRecord::path() const {
    return path_;
}

qint64 CsvRecord::rowsWritten() const {
    return rowsWritten_;
}

QString CsvRecord::errorString() const {
    return errorString_;
}

}  // namespace record
