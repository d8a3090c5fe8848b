#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>

namespace record {
class ExchangeRunner;
struct Exchange;
}  // namespace record
namespace serial {
class SerialPort;
}

namespace app {

// A sensor of the rig: where it answers and how often it is asked.
struct RigSensor {
    QString label;
    QString port;  // a device path, or COMn as the window numbers its ports
    int address = 1;
    int baud = 9600;
    int intervalMs = 0;  // 0: asked again as soon as its port's round comes back to it
    int timeoutMs = 1000;
};

// The rig's lines: every port opened once, its sensors asked in turn, one request on the
// line at a time; the ports side by side on the one event loop. A port that hangs up marks
// its sensors gone and the others go on; with reconnecting on, it is opened again when its
// device is back.
class RigLines : public QObject {
    Q_OBJECT

  public:
    explicit RigLines(QObject* parent = nullptr);
    ~RigLines() override;

    // Returns the sensor's number, in the order added.
    int add(const RigSensor& sensor);
    void clear();
    const std::vector<RigSensor>& sensors() const { return sensors_; }
    // The devices the sensors' ports name, each once, in the order first named.
    QStringList devices() const;
    // The device a port names (COMn through the window's numbering), empty when none.
    static QString DeviceOf(const QString& port);

    // Opens every port and starts asking; a port that does not open is reported by
    // portFailed and the others start. False when none opened.
    bool start();
    void stop();
    bool running() const { return running_; }
    void setReconnect(bool on) { reconnect_ = on; }
    bool reconnect() const { return reconnect_; }

  signals:
    // Each exchange of a sensor, and each hang-up and reconnection of its port (once for
    // every sensor on it).
    void exchangeFinished(int sensor, const record::Exchange& exchange);
    // A hang-up or reconnection, once for its line.
    void lineEntry(const record::Exchange& entry);
    void portFailed(const QString& device, const QString& reason);

  private:
    struct Line;

    void sendNext(Line& line);
    void onFinished(Line& line, const record::Exchange& exchange);
    void onHungUp(Line& line);
    bool open(Line& line);
    void tryReopen();

    std::vector<RigSensor> sensors_;
    std::vector<std::unique_ptr<Line>> lines_;
    QTimer reopen_;
    bool running_ = false;
    bool reconnect_ = false;
};

}  // namespace app
