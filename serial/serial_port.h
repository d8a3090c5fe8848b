#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "serial/line_settings.h"
#include "serial/open_failure.h"
#include "serial/port_directory.h"
#include "serial/reply_due.h"
#include "serial/tty_line.h"

namespace serial {

class FrameWait;

// Codes that OnComm carries and CommEvent reports inside it.
enum CommEventCode : int {
    comEvReceive = 2,  // at least RThreshold bytes are buffered
    comEvCD = 5,       // the line hung up (device gone or far end closed); the port is closed
};

constexpr int kFirstPort = 1;
constexpr int kLastPort = 25;

// The serial communications control: every option can be set while the port is closed and
// takes effect at the next open. Events come through OnComm, always queued on the owner's
// thread, so an event never runs inside the call that armed it.
class SerialPort : public QObject {
    Q_OBJECT

  public:
    explicit SerialPort(QObject* parent = nullptr);
    ~SerialPort() override;

    // A port number from kFirstPort to kLastPort; refused while the port is open.
    bool setCommPort(int port);
    int CommPort() const { return commPort_; }

    // A settings text such as "9600,N,8,1"; applied at once when the port is open.
    bool setSettings(const QString& settings);
    QString Settings() const { return settingsText_; }
    // The rate of the settings text, in bits a second.
    qint32 baudRate() const { return settings_.baudRate; }

    bool PortOpen() const;
    // Opening fails when no device has the port number, the device is missing or another
    // program holds it; errorString() then says why.
    bool setPortOpen(bool open);
    QString errorString() const { return errorString_; }
    // Why the port is not open: set by a failed open and by a hang-up, cleared by an open
    // and by the program's close. words::PortFailureText words it for the user.
    const PortFailure& failure() const { return failure_; }
    // The device the open port uses.
    QString devicePath() const { return devicePath_; }
    // The stable identity of that device (PortEntry::identity): after a hang-up,
    // directory().find(identity()) tells whether the same adapter is back.
    QString identity() const { return identity_; }
    // The numbering of ports this control opens by.
    PortDirectory& directory() { return directory_; }

    void setInputMode(int mode) { inputMode_ = mode; }
    int InputMode() const { return inputMode_; }
    // 0: one read of Input takes every buffered byte; n: at most n bytes.
    void setInputLen(int len) { inputLen_ = len; }
    int InputLen() const { return inputLen_; }

    // 0 discards every received, unread byte.
    void setInBufferCount(int count);
    int InBufferCount() const;
    // 0 discards every unsent byte.
    void setOutBufferCount(int count);

    // n >= 1: a receive event once at least n bytes are buffered; 0: no receive events.
    void setRThreshold(int threshold);
    int RThreshold() const { return rThreshold_; }
    // Send events are never raised; the value is kept for completeness.
    void setSThreshold(int threshold) { sThreshold_ = threshold; }
    int SThreshold() const { return sThreshold_; }

    // Writes the bytes unchanged and in order. False when the port is closed or refuses.
    bool Output(std::span<const std::uint8_t> bytes);
    // The buffered bytes, removed from the buffer.
    std::vector<std::uint8_t> Input();

    // The code of the event being reported, inside OnComm.
    int CommEvent() const { return commEvent_; }

    // Whether the driver took the low-latency request at the last open.
    bool lowLatency() const { return lowLatency_; }

  signals:
    // One event of the control; `event` is a CommEventCode, the same code CommEvent reports.
    void OnComm(int event);
    // The line has just hung up: PortOpen() is false from now on, and OnComm(comEvCD)
    // follows on a later pass of the event loop, maybe after a timer tick. Emitted from
    // wherever the fault showed, so a slot must not open or close the port.
    void lineLost();
    // PortOpen(), devicePath() or baudRate() may have changed: an open, a close, a hang-up or
    // new settings.
    void portStateChanged();

  private:
    void scheduleReceiveCheck();
    void deliverReceive();
    // Takes what the driver holds into the receive buffer; a receive check follows new bytes.
    void readLine();
    void writeRest();
    // The line failed (`systemError`, or a hang-up seen by poll()): the first failure counts.
    void fault(int systemError);
    void closeLine();
    void hangUp();
    void raise(int code);
    void requestWritten();

    // The line is the program's own descriptor, watched by notifiers of its own: the read
    // notifier goes off while a frame or a reply is due (FrameWait), the write notifier is
    // on only while bytes the driver had no room for wait.
    TtyLine line_;
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
    QByteArray received_;
    QByteArray unsent_;
    int commPort_ = kFirstPort;
    QString settingsText_ = SettingsTextFor(9600);
    LineSettings settings_;
    PortDirectory directory_;
    PortFailure failure_;
    QString identity_;
    int inputMode_ = 0;
    int inputLen_ = 0;
    int rThreshold_ = 0;
    int sThreshold_ = 0;
    int commEvent_ = 0;
    bool receiveCheckPending_ = false;
    // Set from the first fault until the port is closed: a hung-up line keeps reporting
    // errors, and only the first one counts.
    bool faulted_ = false;
    bool lowLatency_ = false;
    QString errorString_;
    QString faultText_;
    QString devicePath_;
    std::unique_ptr<FrameWait> frameWait_;
    ReplyDue replyDue_;
};

}  // namespace serial
