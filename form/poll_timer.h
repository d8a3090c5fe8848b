#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

namespace measure {

// A periodic timer with an on/off switch and a period, where "on without a period" raises no
// ticks: the underlying QTimer runs only while both are given (a QTimer with interval 0
// would fire on every pass of the event loop).
class PollTimer : public QObject {
    Q_OBJECT

  public:
    explicit PollTimer(QObject* parent = nullptr);

    void setInterval(std::chrono::milliseconds period);
    std::chrono::milliseconds interval() const { return period_; }
    void setEnabled(bool on);
    bool enabled() const { return enabled_; }
    // True when ticks come.
    bool ticking() const { return timer_.isActive(); }

  signals:
    void Timer();

  private:
    void apply();

    QTimer timer_;
    std::chrono::milliseconds period_{0};
    bool enabled_ = false;
};

}  // namespace measure
