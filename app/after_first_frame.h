#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <functional>

class QWidget;

namespace app {

// Runs one step right after a window's first frame: inside the handling of the event that
// paints that frame, so that the user sees the window first and no input can be handled
// between the frame and the step. A window that is not shown runs the step at the first pass
// of the event loop; one that is shown but never exposed (started minimised) after a second.
class AfterFirstFrame : public QObject {
    Q_OBJECT

  public:
    AfterFirstFrame(QWidget& window, std::function<void()> step);

    bool done() const { return !step_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void run();

    QWidget& window_;
    std::function<void()> step_;
    QPointer<QWindow> handle_;
};

}  // namespace app
