#pragma once

#include "command.h"
#include "exchange/sensor_scanner.h"

namespace pmcli {

// ports: COM n, device, description and serial number of each port.
class PortsCommand : public Command {
    Q_OBJECT

  public:
    explicit PortsCommand(Format format, QObject* parent = nullptr)
        : Command(parent), format_(format) {}
    void start() override;
    void stop(int) override {}

  private:
    Format format_;
};

// scan: every sensor that answers, once, with the baud rates it answered at. A line that
// carries every rate (a pseudo-terminal, some USB-CDC adapters) shows one sensor at each.
class ScanCommand : public Command {
    Q_OBJECT

  public:
    ScanCommand(const CommonOptions& options, const exchange::ScanPlan& plan,
                QObject* parent = nullptr);
    void start() override;
    void stop(int signalNumber) override;

  private:
    struct Sensor {
        exchange::ScanFind find;  // the first find: its address and values
        QList<int> bauds;
    };
    void print(const Sensor& sensor);
    void end(int stopSignal);

    CommonOptions options_;
    exchange::ScanPlan plan_;
    Line line_;
    exchange::SensorScanner scanner_;
    bool progressDrawn_ = false;
    bool failed_ = false;
    bool ended_ = false;
};

// set-address: writes the new address, then asks for it at the new address.
class SetAddressCommand : public Command {
    Q_OBJECT

  public:
    SetAddressCommand(const CommonOptions& options, int newAddress, QObject* parent = nullptr);
    void start() override;
    void stop(int signalNumber) override;

  private:
    void onFinished(const exchange::Exchange& exchange);
    void end(int code, const QString& outcome);

    CommonOptions options_;
    int newAddress_;
    Line line_;
    bool writing_ = true;
    QString writeVerdict_;
    bool ended_ = false;
};

}  // namespace pmcli
