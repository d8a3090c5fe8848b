#pragma once

#include <termios.h>

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <vector>

namespace testing_support {

// The far end of a pseudo-terminal that the window opens as a serial port: a test sees
// exactly the bytes the window wrote and answers with the bytes it chooses.
class PtyPeer {
  public:
    PtyPeer();
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    QString devicePath() const { return path_; }

    // Bytes the window wrote, gathered while the event loop runs, until at least
    // `atLeast` have come or the time is up; then whatever else is already there.
    QByteArray read(std::size_t atLeast,
                    std::chrono::milliseconds timeout = std::chrono::seconds(2));
    // Bytes the window wrote within `quiet`, running the event loop meanwhile.
    QByteArray drain(std::chrono::milliseconds quiet = std::chrono::milliseconds(100));
    void write(const std::vector<std::uint8_t>& bytes);
    // Closes the line: the window's side sees a hang-up.
    void hangUp();
    // The line's terminal settings as they are now, whoever set them.
    termios lineSettings() const;

  private:
    int master_ = -1;
    int slave_ = -1;
    QString path_;
};

}  // namespace testing_support
