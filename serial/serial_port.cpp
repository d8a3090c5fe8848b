#include "serial/serial_port.h"

#include "serial/frame_wait.h"
#include "serial/hang_up.h"
#include "serial/logging.h"
#include "serial/port_directory.h"
#include "serial/tty_tuning.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace serial {
namespace {

ReplyDue::Time Now() {
    return std::chrono::duration_cast<ReplyDue::Time>(
        std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace

SerialPort::SerialPort(QObject* parent)
    : QObject(parent), frameWait_(std::make_unique<FrameWait>()) {
    connect(frameWait_.get(), &FrameWait::watchedAgain, this, [this](int driverBytes) {
        const qint64 buffered = received_.size() + driverBytes;
        replyDue_.looked(Now(), rThreshold_ > 0 && buffered >= rThreshold_);
        if (driverBytes > 0)
            readLine();
    });
}

SerialPort::~SerialPort() = default;

bool SerialPort::setCommPort(int port) {
    if (line_.isOpen()) {
        errorString_ = tr("the port is open");
        return false;
    }
    if (port < kFirstPort || port > kLastPort) {
        errorString_ = tr("invalid port number %1").arg(port);
        return false;
    }
    commPort_ = port;
    return true;
}

bool SerialPort::setSettings(const QString& settings) {
    const std::optional<LineSettings> parsed = ParseLineSettings(settings);
    if (!parsed) {
        errorString_ = tr("invalid settings \"%1\"").arg(settings);
        return false;
    }
    settingsText_ = settings;
    settings_ = *parsed;
    emit portStateChanged();
    if (!line_.isOpen())
        return true;
    return line_.apply(settings_);
}

bool SerialPort::PortOpen() const {
    return line_.isOpen() && !faulted_;
}

bool SerialPort::setPortOpen(bool open) {
    if (!open) {
        const bool wasOpen = line_.isOpen();
        if (wasOpen)
            qCDebug(lcSerial).noquote() << "closed" << devicePath_;
        closeLine();
        faulted_ = false;
        failure_ = {};
        if (wasOpen)
            emit portStateChanged();
        return true;
    }
    if (line_.isOpen()) {
        errorString_ = tr("the port is already open");
        return false;
    }
    const std::optional<PortEntry> device = directory_.deviceForPort(commPort_);
    failure_ = CheckBeforeOpen(device, commPort_);
    if (failure_.kind != FailureKind::None) {
        // The failure is the reason; the front end words it.
        errorString_ = tr("the port cannot be opened");
        qCDebug(lcSerial).noquote()
            << QStringLiteral("COM%1").arg(commPort_) << "not opened:" << errorString_;
        return false;
    }
    // The line is opened exclusively (a lock file and TIOCEXCL), so a port that another
    // program holds that way fails here, also where its holder could not be seen.
    if (!line_.open(device->path, settings_)) {
        errorString_ = line_.errorString();
        failure_ = ClassifyFailedOpen(device->path, line_.error(), errorString_);
        failure_.commPort = commPort_;
        qCDebug(lcSerial).noquote()
            << QStringLiteral("COM%1").arg(commPort_) << "not opened:" << errorString_;
        return false;
    }
    const int fd = line_.fd();
    readNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(readNotifier_.get(), &QSocketNotifier::activated, this, &SerialPort::readLine);
    writeNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_.get(), &QSocketNotifier::activated, this, &SerialPort::writeRest);
    frameWait_->watchLine(readNotifier_.get());
    faulted_ = false;
    devicePath_ = device->path;
    identity_ = device->identity;
    lowLatency_ = RequestLowLatency(fd);
    qCDebug(lcSerial).noquote() << "opened" << devicePath_ << "as"
                                << QStringLiteral("COM%1").arg(commPort_) << "at"
                                << settingsText_ + (lowLatency_ ? ", low latency" : "");
    emit portStateChanged();
    return true;
}

void SerialPort::setInBufferCount(int count) {
    if (count != 0 || !line_.isOpen())
        return;
    frameWait_->stop();
    received_.clear();
    line_.discard(TCIFLUSH);
}

int SerialPort::InBufferCount() const {
    if (!line_.isOpen())
        return 0;
    // While the rest of a frame is due, its bytes wait in the driver rather than in the buffer.
    return static_cast<int>(received_.size()) + DriverBytesWaiting(line_.fd());
}

void SerialPort::setOutBufferCount(int count) {
    if (count != 0 || !line_.isOpen())
        return;
    unsent_.clear();
    writeNotifier_->setEnabled(false);
    line_.discard(TCOFLUSH);
}

void SerialPort::setRThreshold(int threshold) {
    rThreshold_ = threshold;
    frameWait_->stop();
    // Bytes may already wait in the receive buffer, where no notification will announce
    // them; the check is queued, so the event never nests in this call. Bytes still in the
    // driver are announced by the read notifier, watched again by stop().
    if (threshold > 0 && !received_.isEmpty())
        scheduleReceiveCheck();
}

bool SerialPort::Output(std::span<const std::uint8_t> bytes) {
    if (!PortOpen())
        return false;
    // A frame fits the driver's room at once; only what it does not take waits for the
    // write notifier.
    std::span<const std::uint8_t> rest = bytes;
    if (unsent_.isEmpty()) {
        const int taken = WriteNow(line_.fd(), bytes.data(), static_cast<int>(bytes.size()));
        if (taken < 0) {
            fault(errno);
            return true;
        }
        rest = bytes.subspan(static_cast<std::size_t>(taken));
    }
    if (!rest.empty()) {
        unsent_.append(reinterpret_cast<const char*>(rest.data()),
                       static_cast<qsizetype>(rest.size()));
        writeNotifier_->setEnabled(true);
    }
    requestWritten();
    return true;
}

void SerialPort::writeRest() {
    const int taken = WriteNow(line_.fd(), reinterpret_cast<const std::uint8_t*>(unsent_.data()),
                               static_cast<int>(unsent_.size()));
    if (taken < 0) {
        writeNotifier_->setEnabled(false);
        fault(errno);
        return;
    }
    unsent_.remove(0, taken);
    if (unsent_.isEmpty())
        writeNotifier_->setEnabled(false);
}

void SerialPort::requestWritten() {
    const std::optional<ReplyDue::Wait> wait =
        replyDue_.requestWritten(Now(), rThreshold_, settings_.baudRate);
    if (wait && !frameWait_->waitForReply(*wait))
        replyDue_.looked(Now(), false);  // the line stays watched
}

std::vector<std::uint8_t> SerialPort::Input() {
    if (!line_.isOpen())
        return {};
    const qsizetype taken =
        inputLen_ > 0 ? std::min<qsizetype>(inputLen_, received_.size()) : received_.size();
    std::vector<std::uint8_t> bytes(received_.begin(), received_.begin() + taken);
    received_.remove(0, taken);
    // While a frame or a reply is due, its bytes wait in the driver, unread.
    const int fd = line_.fd();
    int room = DriverBytesWaiting(fd);
    if (inputLen_ > 0)
        room = std::min(room, inputLen_ - static_cast<int>(bytes.size()));
    if (room > 0) {
        const std::size_t had = bytes.size();
        bytes.resize(had + static_cast<std::size_t>(room));
        bytes.resize(had + static_cast<std::size_t>(ReadWaiting(fd, bytes.data() + had, room)));
    }
    return bytes;
}

void SerialPort::scheduleReceiveCheck() {
    if (receiveCheckPending_)
        return;
    receiveCheckPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            receiveCheckPending_ = false;
            deliverReceive();
        },
        Qt::QueuedConnection);
}

void SerialPort::deliverReceive() {
    // Checked again at delivery: a sender may have emptied the buffer or disarmed the
    // threshold since the bytes arrived.
    if (!PortOpen() || rThreshold_ < 1)
        return;
    const qint64 buffered = received_.size();
    replyDue_.looked(Now(), buffered >= rThreshold_);
    if (buffered >= rThreshold_) {
        raise(comEvReceive);
    } else if (buffered > 0) {
        // Part of a frame: read the rest once it is due, not character by character.
        frameWait_->waitFor(rThreshold_ - static_cast<int>(buffered), settings_);
    }
}

void SerialPort::readLine() {
    if (!PortOpen())
        return;
    const qsizetype had = received_.size();
    const int fd = line_.fd();
    char chunk[4096];
    for (;;) {
        ssize_t n;
        do {
            n = ::read(fd, chunk, sizeof chunk);
        } while (n < 0 && errno == EINTR);
        if (n > 0) {
            received_.append(chunk, n);
            if (n == static_cast<ssize_t>(sizeof chunk))
                continue;  // more may wait
            break;
        }
        // Nothing read: the buffer emptied between the wake-up and the read, or the line hung
        // up (a far end that closed gives EIO); only poll() tells a hang-up apart.
        const int e = n < 0 ? errno : 0;
        if (e == EIO || LineHungUp(fd)) {
            fault(e != 0 ? e : EIO);
            return;
        }
        break;
    }
    if (received_.size() > had)
        deliverReceive();
}

void SerialPort::fault(int systemError) {
    if (faulted_)
        return;
    faulted_ = true;
    faultText_ = QString::fromLocal8Bit(std::strerror(systemError));
    qCDebug(lcSerial).noquote() << "line lost on" << devicePath_ << "with error" << faultText_;
    // A hung-up line stays readable; it is not watched until it is closed.
    frameWait_->watchLine(nullptr);
    readNotifier_->setEnabled(false);
    writeNotifier_->setEnabled(false);
    failure_ = HungUpFailure(commPort_, devicePath_);  // the reason from the first moment on
    emit lineLost();
    emit portStateChanged();
    // Closing inside a notification of the line is unsafe; close on the next pass.
    QMetaObject::invokeMethod(this, &SerialPort::hangUp, Qt::QueuedConnection);
}

void SerialPort::closeLine() {
    frameWait_->watchLine(nullptr);
    replyDue_.forget();
    readNotifier_.reset();
    writeNotifier_.reset();
    line_.close();
    received_.clear();
    unsent_.clear();
}

void SerialPort::hangUp() {
    if (!faulted_)
        return;  // closed by the program meanwhile; maybe another port is open now
    errorString_ = faultText_;
    closeLine();
    faulted_ = false;
    failure_ = HungUpFailure(commPort_, devicePath_);
    qCDebug(lcSerial).noquote() << "closed after the hang-up of" << devicePath_;
    raise(comEvCD);
}

void SerialPort::raise(int code) {
    commEvent_ = code;
    emit OnComm(code);
}

}  // namespace serial
