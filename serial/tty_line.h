#pragma once

#include <termios.h>

#include <QLockFile>
#include <QSerialPort>
#include <QString>
#include <memory>

#include "serial/line_settings.h"

namespace serial {

// A serial line opened by the program itself: a non-blocking descriptor in raw mode at the
// given settings, held exclusively the way other serial programs hold one (a UUCP lock file
// and the terminal's exclusive mode), its earlier terminal settings put back when it closes.
// Reading, writing and watching the descriptor are the owner's.
class TtyLine {
  public:
    TtyLine() = default;
    ~TtyLine();
    TtyLine(const TtyLine&) = delete;
    TtyLine& operator=(const TtyLine&) = delete;

    // False when the line cannot be had; error() and errorString() then say why.
    bool open(const QString& device, const LineSettings& settings);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Takes effect at once. False when the driver refuses them or the rate has no speed code.
    bool apply(const LineSettings& settings);
    // Discards what the driver holds received (TCIFLUSH) or unsent (TCOFLUSH).
    void discard(int queue);

    // Classed as QSerialPort classes its own, so that the reasons read the same.
    QSerialPort::SerialPortError error() const { return error_; }
    QString errorString() const { return errorString_; }

  private:
    bool fail(QSerialPort::SerialPortError error, const QString& text);
    bool failWithErrno(int systemError);

    int fd_ = -1;
    termios restore_{};
    std::unique_ptr<QLockFile> lock_;
    QSerialPort::SerialPortError error_ = QSerialPort::NoError;
    QString errorString_;
};

}  // namespace serial
