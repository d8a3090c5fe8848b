#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "exchange/rig.h"

namespace exchange {
class RigScheduler;
struct Exchange;
}  // namespace exchange

namespace app {

// A sensor as the window adds it: where it answers and how often it is asked.
struct RigSensor {
    QString label;
    QString port;  // a device path, or COMn as the window numbers its ports
    int address = 1;
    int baud = 9600;
    int intervalMs = 0;  // from one round over its port's sensors to the next
    int timeoutMs = 1000;
};

// The window's hold on the rig's scheduler: the rig described (sensors added one by one or
// from a rig file), run from start() to stop(), its exchanges numbered by the sensor's row,
// port by port as the scheduler polls them. A scheduler is made for each start, so that a
// sensor added meanwhile is asked from the next.
class RigLines : public QObject {
    Q_OBJECT

  public:
    explicit RigLines(QObject* parent = nullptr);
    ~RigLines() override;

    // False when the rig has that sensor already.
    bool add(const RigSensor& sensor);
    void setRig(const exchange::Rig& rig);
    void clear();
    const exchange::Rig& rig() const { return rig_; }
    // The sensors, a row each, in the order of their rows.
    QList<exchange::SensorKey> sensors() const { return rig_.keys(); }
    // The devices the ports name, each once.
    QStringList devices() const;
    // The device a port names (COMn through the window's numbering), empty when none.
    static QString DeviceOf(const QString& port);

    // Opens every port and starts asking; a port that does not open is reported by
    // portFailed and the others start. False when none opened.
    bool start();
    void stop();
    bool running() const;
    void setReconnect(bool on);
    bool reconnect() const { return reconnect_; }

  signals:
    // Each exchange of a sensor, and each hang-up and reconnection of its port (once for
    // every sensor on it).
    void exchangeFinished(int sensor, const exchange::Exchange& exchange);
    // A hang-up or reconnection, once for its line.
    void lineEntry(const exchange::Exchange& entry);
    void portFailed(const QString& device, const QString& reason);
    // Every port is gone for good or the rig was stopped.
    void stopped();

  private:
    exchange::Rig rig_;
    std::unique_ptr<exchange::RigScheduler> scheduler_;
    // The one stopped last, kept until the next start: stop() may come from its own signal.
    std::unique_ptr<exchange::RigScheduler> retired_;
    bool reconnect_ = false;
};

}  // namespace app
