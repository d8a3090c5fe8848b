#pragma once

#include <QObject>
#include <QSocketNotifier>

namespace pmcli {

// SIGINT and SIGTERM as a Qt signal on the event loop: the handler only writes to a pipe.
class StopSignals : public QObject {
    Q_OBJECT

  public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

  signals:
    void stopRequested(int signalNumber);

  private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace pmcli
