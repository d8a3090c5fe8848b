#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

namespace app {

// Stops the text cursor's blinking after a while without input, as GNOME does after ten
// seconds: a window left alone then does no work at all. Any key or mouse input brings the
// blinking back.
class CaretBlinkTimeout : public QObject {
    Q_OBJECT

  public:
    explicit CaretBlinkTimeout(std::chrono::milliseconds timeout, QObject* parent = nullptr);
    ~CaretBlinkTimeout() override;

    bool blinking() const { return !stopped_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void stop();
    void resume();

    QTimer timer_;
    int flashTime_;
    bool stopped_ = false;
};

}  // namespace app
