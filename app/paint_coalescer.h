#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <vector>

#include "widgets/settling.h"

class QWidget;

namespace app {

// Paints a window once per exchange. The window's state changes at once, as always; only
// the painting of it waits: from a request until its reply (or for at most kLatest), so that
// both halves of an exchange are painted in one pass, and after an exchange's frame for
// kFrameInterval, so that polling faster than the eye follows paints a few frames a second.
// No change waits longer than kLatest. Qt paints a window in one pass for every update
// request it posts to it, and posts no other while one is outstanding: holding that request
// back holds every change since, which the next pass paints together, each widget once.
// Widgets that settle (widgets::Settling) are asked, once the reply has been handled or just
// before a pass, whether they changed at all, so that what an exchange changes and changes
// back is not painted.
class PaintCoalescer : public QObject, public widgets::SettlingFrame {
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds kFrameInterval{200};
    static constexpr std::chrono::milliseconds kLatest{200};

    // Milliseconds on a steady clock.
    using Clock = std::function<qint64()>;

    explicit PaintCoalescer(QWidget& window);
    // The same on a clock of the caller's, as the tests drive time.
    PaintCoalescer(QWidget& window, Clock clock);

    // A request goes out: its reply is due soon.
    void requestSent();
    // The reply, or any other event of the line, has been handled.
    void replyHandled();
    // Changes wait to be painted.
    bool pending() const { return holding_ || !settling_.empty(); }

    void changed(widgets::Settling& widget) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    qint64 now() const { return clock_(); }
    bool mayPaint(qint64 at) const;
    // When mayPaint() may next be true.
    qint64 nextChance(qint64 at) const;
    // When the frame after lastFrame_ may be painted: kFrameInterval after it, or, while
    // replies come faster than frames, with the reply that falls nearest that time.
    qint64 frameChance() const;
    // Whether the reply handled at `at` is the one nearest the end of the frame interval.
    bool frameWithReply(qint64 at) const;
    void paintOrWait();
    void schedule(qint64 at);
    // A frame starts: the settling widgets ask for their repaints; true when one did.
    bool startFrame(qint64 at);
    // The settling widgets ask for their repaints now; true when one did.
    bool settleAll();

    QWidget& window_;
    Clock clock_;
    QTimer due_;
    bool holding_ = false;  // an update request is held back
    bool passing_ = false;
    bool passNext_ = false;  // the update request a frame's settling made is let through
    std::vector<widgets::Settling*> settling_;
    std::vector<widgets::Settling*> hidden_;  // changed while the window was not shown
    qint64 settlingSince_ = 0;
    qint64 firstPending_ = 0;
    bool awaitingReply_ = false;
    qint64 replyDueBy_ = 0;
    qint64 lastReply_ = -1;
    qint64 replyPeriod_ = 0;   // between the last two replies: how fast the line is polled
    bool replyFrame_ = false;  // the reply just handled is painted at once
    bool exchangeSinceFrame_ = false;
    bool exchangeFrame_ = false;
    qint64 lastFrame_ = -1'000'000;
};

}  // namespace app
