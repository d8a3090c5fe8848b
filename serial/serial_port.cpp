#include "serial/serial_port.h"

#include "serial/frame_wait.h"
#include "serial/hang_up.h"
#include "serial/logging.h"
#include "serial/port_directory.h"
#include "serial/tty_tuning.h"

#include <algorithm>
#include <chrono>

namespace serial {
namespace {

ReplyDue::Time Now() {
    return std::chrono::duration_cast<ReplyDue::Time>(
        std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace

SerialPort::SerialPort(QObject* parent)
    : QObject(parent), frameWait_(std::make_unique<FrameWait>(port_)) {
    // readyRead comes from the event loop, never from inside a caller: the event can be
    // raised at once.
    connect(&port_, &QSerialPort::readyRead, this, &SerialPort::deliverReceive);
    connect(&port_, &QSerialPort::errorOccurred, this, &SerialPort::onError);
    connect(frameWait_.get(), &FrameWait::watchedAgain, this, [this](int driverBytes) {
        const qint64 buffered = port_.bytesAvailable() + driverBytes;
        replyDue_.looked(Now(), rThreshold_ > 0 && buffered >= rThreshold_);
    });
}

SerialPort::~SerialPort() = default;

bool SerialPort::setCommPort(int port) {
    if (port_.isOpen()) {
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
    if (!port_.isOpen())
        return true;
    return port_.setBaudRate(settings_.baudRate) && port_.setParity(settings_.parity) &&
           port_.setDataBits(settings_.dataBits) && port_.setStopBits(settings_.stopBits);
}

bool SerialPort::PortOpen() const {
    return port_.isOpen() && !faulted_;
}

bool SerialPort::setPortOpen(bool open) {
    if (!open) {
        if (port_.isOpen())
            qCDebug(lcSerial).noquote() << "closed" << devicePath_;
        frameWait_->stop();
        replyDue_.forget();
        port_.close();
        faulted_ = false;
        failure_ = {};
        return true;
    }
    if (port_.isOpen()) {
        errorString_ = tr("the port is already open");
        return false;
    }
    const std::optional<PortEntry> device = directory_.deviceForPort(commPort_);
    failure_ = CheckBeforeOpen(device, commPort_);
    if (failure_.kind != FailureKind::None) {
        errorString_ = FailureLine(failure_);
        qCDebug(lcSerial).noquote()
            << QStringLiteral("COM%1").arg(commPort_) << "not opened:" << errorString_;
        return false;
    }
    port_.setPortName(device->path);
    port_.setBaudRate(settings_.baudRate);
    port_.setParity(settings_.parity);
    port_.setDataBits(settings_.dataBits);
    port_.setStopBits(settings_.stopBits);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    // QSerialPort opens exclusively (a lock file and TIOCEXCL), so a port that another
    // program holds that way fails here, also where its holder could not be seen.
    if (!port_.open(QIODevice::ReadWrite)) {
        errorString_ = port_.errorString();
        failure_ = ClassifyFailedOpen(device->path, port_.error(), errorString_);
        failure_.commPort = commPort_;
        port_.clearError();
        qCDebug(lcSerial).noquote()
            << QStringLiteral("COM%1").arg(commPort_) << "not opened:" << errorString_;
        return false;
    }
    faulted_ = false;
    devicePath_ = device->path;
    identity_ = device->identity;
    lowLatency_ = RequestLowLatency(static_cast<int>(port_.handle()));
    qCDebug(lcSerial).noquote() << "opened" << devicePath_ << "as"
                                << QStringLiteral("COM%1").arg(commPort_) << "at"
                                << settingsText_ + (lowLatency_ ? ", low latency" : "");
    return true;
}

void SerialPort::setInBufferCount(int count) {
    if (count != 0 || !port_.isOpen())
        return;
    frameWait_->stop();
    port_.clear(QSerialPort::Input);
}

int SerialPort::InBufferCount() const {
    if (!port_.isOpen())
        return 0;
    // While the rest of a frame is due, its bytes wait in the driver rather than in QSerialPort.
    return static_cast<int>(port_.bytesAvailable()) +
           DriverBytesWaiting(static_cast<int>(port_.handle()));
}

void SerialPort::setOutBufferCount(int count) {
    if (count != 0 || !port_.isOpen())
        return;
    port_.clear(QSerialPort::Output);
}

void SerialPort::setRThreshold(int threshold) {
    rThreshold_ = threshold;
    frameWait_->stop();
    // Bytes may already wait in the port's buffer, where no notification will announce them;
    // the check is queued, so the event never nests in this call. Bytes still in the driver
    // are announced by the read notifier, watched again by stop().
    if (threshold > 0 && port_.bytesAvailable() > 0)
        scheduleReceiveCheck();
}

bool SerialPort::Output(std::span<const std::uint8_t> bytes) {
    if (!PortOpen())
        return false;
    // A frame fits the driver's room at once: written straight to it, QSerialPort's write
    // notifier is never armed, which would cost the event loop two more passes a request.
    // Whatever the driver does not take, and any failure, goes the usual way.
    std::span<const std::uint8_t> rest = bytes;
    if (port_.bytesToWrite() == 0) {
        const int taken = WriteNow(static_cast<int>(port_.handle()), bytes.data(),
                                   static_cast<int>(bytes.size()));
        if (taken > 0)
            rest = bytes.subspan(static_cast<std::size_t>(taken));
    }
    if (!rest.empty()) {
        const auto size = static_cast<qint64>(rest.size());
        if (port_.write(reinterpret_cast<const char*>(rest.data()), size) != size)
            return false;
        // Hands the bytes to the driver now instead of on the next pass of the event loop.
        port_.flush();
    }
    requestWritten();
    return true;
}

void SerialPort::requestWritten() {
    const std::optional<ReplyDue::Wait> wait =
        replyDue_.requestWritten(Now(), rThreshold_, settings_.baudRate);
    if (wait && !frameWait_->waitForReply(*wait))
        replyDue_.looked(Now(), false);  // the line stays watched
}

std::vector<std::uint8_t> SerialPort::Input() {
    if (!port_.isOpen())
        return {};
    const QByteArray data = inputLen_ > 0 ? port_.read(inputLen_) : port_.readAll();
    std::vector<std::uint8_t> bytes(data.begin(), data.end());
    // Below the read minimum, bytes wait in the driver, where QSerialPort does not look.
    const int fd = static_cast<int>(port_.handle());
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
    const qint64 buffered = port_.bytesAvailable();
    replyDue_.looked(Now(), buffered >= rThreshold_);
    if (buffered >= rThreshold_) {
        raise(comEvReceive);
    } else if (buffered > 0) {
        // Part of a frame: read the rest once it is due, not character by character.
        frameWait_->waitFor(rThreshold_ - static_cast<int>(buffered), settings_);
    }
}

void SerialPort::onError(QSerialPort::SerialPortError error) {
    switch (error) {
        case QSerialPort::NoError:
        case QSerialPort::TimeoutError:
        case QSerialPort::UnsupportedOperationError:
            return;
        default:
            break;
    }
    // Errors of a failed open are reported by setPortOpen itself.
    if (!port_.isOpen() || faulted_)
        return;
    if (error == QSerialPort::ReadError && !LineHungUp(static_cast<int>(port_.handle()))) {
        port_.clearError();  // a read that found nothing: the line is still there
        return;
    }
    faulted_ = true;
    qCDebug(lcSerial).noquote() << "line lost on" << devicePath_ << "with error" << error;
    failure_ = HungUpFailure(commPort_, devicePath_);  // the reason from the first moment on
    emit lineLost();
    // Closing inside QSerialPort's own notification is unsafe; close on the next pass.
    QMetaObject::invokeMethod(this, &SerialPort::hangUp, Qt::QueuedConnection);
}

void SerialPort::hangUp() {
    if (!faulted_)
        return;  // closed by the program meanwhile; maybe another port is open now
    errorString_ = port_.errorString();
    frameWait_->stop();
    replyDue_.forget();
    port_.close();
    port_.clearError();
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
