/*
 * Opens a serial device in stages (lock file, descriptor, exclusive mode, saved terminal settings,
 * line settings) and takes them back on close. The descriptor, the saved settings and the lock
 * become members together, before the settings are applied, because applying and closing both work
 * on the members. A descriptor of -1 means closed and turns closing and discarding into no-ops. A
 * failed open records an error class and a text and returns false.
 */
#include "serial/tty_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace serial {
namespace {

// The match is exact: 9600 gives B9600, while 9601 gives B0, which apply() takes as no such rate.
// B0 must not reach cfsetospeed(), where it means hang up.
speed_t SpeedCode(qint32 baud) {
    struct Rate {
        qint32 baud;
        speed_t code;
    };
    static constexpr Rate kRates[] = {
        {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
        {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
        {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
    };
    for (const Rate& r : kRates)
        if (r.baud == baud)
            return r.code;
    return B0;
}

// Where Qt, minicom and lockdev look for a UUCP lock file: the first of these folders that
// holds the device's lock already or lets this user make one.
QString LockFilePath(const QString& device) {
    // "/dev/ttyUSB0" becomes "/LCK..ttyUSB0" and "/dev/pts/3" becomes "/LCK..pts_3"; a slash left
    // inside would point into a subfolder.
    QString name = device.startsWith(QStringLiteral("/dev/")) ? device.mid(5) : device;
    name = QStringLiteral("/LCK..") + name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const char* dir : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp",
                            "/tmp", "/var/tmp", "/var/lock/lockdev", "/run/lock"}) {
        const QString folder = QString::fromLatin1(dir);
        const QFileInfo info(folder);
        // A folder that already holds the lock counts even when this user cannot write there, so
        // the search does not move on and make a second lock in a later folder.
        if (info.isReadable() && (QFile::exists(folder + name) || info.isWritable()))
            return folder + name;
    }
    return {};
}

// EBUSY, which a device in exclusive mode gives, falls in the same class open() uses for a lock
// file it cannot take.
QSerialPort::SerialPortError ErrorFor(int systemError) {
    switch (systemError) {
        case ENOENT:
        case ENODEV:
            return QSerialPort::DeviceNotFoundError;
        case EACCES:
        case EPERM:
        case EBUSY:
            return QSerialPort::PermissionError;
        case EIO:
        case EAGAIN:
        case EBADF:
            return QSerialPort::ResourceError;
        default:
            return QSerialPort::OpenError;
    }
}

}  // namespace

TtyLine::~TtyLine() {
    close();
}

bool TtyLine::open(const QString& device, const LineSettings& settings) {
    close();
    error_ = QSerialPort::NoError;
    errorString_.clear();
    const QString lockPath = LockFilePath(device);
    if (lockPath.isEmpty())
        return fail(QSerialPort::PermissionError,
                    QStringLiteral("Permission error while creating lock file for device"));
    // Held locally until the descriptor is ready, so each early return below also gives the lock
    // up.
    auto lock = std::make_unique<QLockFile>(lockPath);
    if (!lock->tryLock())
        return fail(QSerialPort::PermissionError,
                    QStringLiteral("Permission error while locking the device"));
    // O_NONBLOCK also keeps the open itself from waiting for a carrier, and O_NOCTTY keeps the
    // device from becoming the program's controlling terminal.
    const int fd =
        ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failWithErrno(errno);
    termios tio{};
    // Exclusive: a later open by anyone but root fails with EBUSY until this line closes.
    if (::ioctl(fd, TIOCEXCL) != 0 || ::tcgetattr(fd, &tio) != 0) {
        // Saved first, because close() may overwrite errno.
        const int e = errno;
        ::close(fd);
        return failWithErrno(e);
    }
    fd_ = fd;
    restore_ = tio;
    lock_ = std::move(lock);
    if (!apply(settings)) {
        // Both reasons are copied before close(), whose calls may change errno. A text means the
        // rate has no speed code; an empty one means a system call failed and errno tells why.
        const int e = errno;
        const QString why = errorString_;
        close();
        if (why.isEmpty())
            return failWithErrno(e);
        return fail(QSerialPort::UnsupportedOperationError, why);
    }
    return true;
}

bool TtyLine::apply(const LineSettings& settings) {
    termios tio{};
    if (fd_ < 0 || ::tcgetattr(fd_, &tio) != 0)
        return false;
    const speed_t speed = SpeedCode(settings.baudRate);
    if (speed == B0) {
        errorString_ = QStringLiteral("Unsupported baud rate %1").arg(settings.baudRate);
        return false;
    }
    ::cfmakeraw(&tio);
    // No modem control, no flow control; reads return what is there, at once.
    tio.c_cflag |= CLOCAL | CREAD;
    // cfmakeraw() leaves CS8 in the size field, and CS7 ORed onto that would still read as CS8, so
    // the field is emptied first.
    tio.c_cflag &= ~(CRTSCTS | CSIZE | PARENB | PARODD | CSTOPB);
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | PARMRK | INPCK);
    tio.c_iflag |= IGNPAR;
    switch (settings.dataBits) {
        case QSerialPort::Data5:
            tio.c_cflag |= CS5;
            break;
        case QSerialPort::Data6:
            tio.c_cflag |= CS6;
            break;
        case QSerialPort::Data7:
            tio.c_cflag |= CS7;
            break;
        default:
            tio.c_cflag |= CS8;
            break;
    }
    if (settings.parity == QSerialPort::EvenParity)
        tio.c_cflag |= PARENB;
    else if (settings.parity == QSerialPort::OddParity)
        tio.c_cflag |= PARENB | PARODD;
    if (settings.stopBits == QSerialPort::TwoStop)
        tio.c_cflag |= CSTOPB;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    return ::tcsetattr(fd_, TCSANOW, &tio) == 0;
}

void TtyLine::discard(int queue) {
    if (fd_ >= 0)
        ::tcflush(fd_, queue);
}

// The settings go back while the descriptor is still open, and the lock file goes last, so another
// program that gets the lock finds the device already released. A second call does nothing.
void TtyLine::close() {
    if (fd_ < 0)
        return;
    ::tcsetattr(fd_, TCSANOW, &restore_);
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
    lock_.reset();
}

bool TtyLine::fail(QSerialPort::SerialPortError error, const QString& text) {
    error_ = error;
    errorString_ = text;
    return false;
}

bool TtyLine::failWithErrno(int systemError) {
    return fail(ErrorFor(systemError), QString::fromLocal8Bit(std::strerror(systemError)));
}

}  // namespace serial
