#pragma once

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <optional>

#include "serial/line_settings.h"

namespace serial {

// Watches a line once per frame. A line that is watched wakes its reader for every
// character that arrives (the driver wakes every waiter, whatever its read minimum), so once
// part of a frame is in, the line's read notifier is off until the rest of the frame is due
// at the line's speed; then everything that came meanwhile is read in one go. Bytes that
// come later than due are seen as soon as they arrive, since the line is watched again then.
// The same wait serves a whole reply whose time is known from the replies before it.
class FrameWait : public QObject {
    Q_OBJECT

  public:
    explicit FrameWait(QObject* parent = nullptr);

    // The read notifier of the open line, or null while no line is open. A wait under way
    // ends first, its line watched again.
    void watchLine(QSocketNotifier* notifier);

    // `missing` more bytes are expected: leaves the line unwatched until they are nearly due.
    void waitFor(int missing, const LineSettings& line);
    // A whole reply is expected after `due`: leaves the line unwatched until then. False when
    // the line cannot be left unwatched.
    bool waitForReply(std::chrono::milliseconds due);
    // Watches the line again at once (the threshold or the buffer changed, the port closes).
    void stop();
    bool waiting() const { return due_.isActive(); }
    // How long the line stays unwatched, counted from the start of the wait under way.
    std::chrono::milliseconds pendingWait() const { return due_.intervalAsDuration(); }

    // The time `count` characters take on the line.
    static std::chrono::microseconds TimeFor(int count, const LineSettings& line);
    // How long the line goes unwatched while `missing` more characters come, or nothing
    // when the rest of the frame is too short to be worth a wait.
    static std::optional<std::chrono::milliseconds> RestOfFrame(int missing,
                                                                const LineSettings& line);
    // Below this the rest of a frame is not worth leaving the line unwatched.
    static constexpr std::chrono::milliseconds kShortestWait{2};

  signals:
    // A wait has ended and the line is watched again; `driverBytes` wait in the driver. They
    // are to be read at once rather than on the loop's next look at the line: a timer due in
    // the same pass, such as the next request's, could take them first.
    void watchedAgain(int driverBytes);

  private:
    void watch(bool on);

    QTimer due_;
    QPointer<QSocketNotifier> notifier_;
};

}  // namespace serial
