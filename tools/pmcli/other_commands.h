#pragma once

#include "command.h"
#include "record/sensor_scanner.h"

namespace pmcli {

// ports: COM n, device, description and serial number of each port.
class PortsCommand : public Command {
    Q_OBJECT

  public:
    explicit PortsCommand(Format format, QObject* parent = nullptr)
        : Command(parent), format_(format) {}
    void start() override;
    void stop() override {}

  private:
    Format format_;
};

// scan: every sensor that answers, at each baud rate.
class ScanCommand : public Command {
    Q_OBJECT

  public:
    ScanCommand(const CommonOptions& options, const record::ScanPlan& plan,
                QObject* parent = nullptr);
    void start() override;
    void stop() override;

  private:
    void print(const record::ScanFind& find);
    void end(bool stopped);

    CommonOptions options_;
    record::ScanPlan plan_;
    Line line_;
    record::SensorScanner scanner_;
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
    void stop() override;

  private:
    void onFinished(const record::Exchange& exchange);
    void end(int code, const QString& outcome);

    CommonOptions options_;
    int newAddress_;
    Line line_;
    bool writing_ = true;
    QString writeVerdict_;
    bool ended_ = false;
};

}  // namespace pmcli
