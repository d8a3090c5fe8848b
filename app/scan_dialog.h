#pragma once

#include <QDialog>
#include <memory>

#include "exchange/sensor_scanner.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace form {
class FormModel;
}
namespace exchange {
class ExchangeRunner;
}
namespace serial {
class PortDirectory;
class SerialPort;
}  // namespace serial

namespace app {

// "查找传感器…": scans a port for sensors, lists what it finds, and applies a find's address
// and baud rate to the form's model. It opens the port itself, so the form's own port must be
// closed while it scans; it closes the port again when the scan ends.
class ScanDialog : public QDialog {
    Q_OBJECT

  public:
    // form is the window's model, which "应用" hands the chosen find; without one (the rig's
    // scan) "应用" only accepts, and whoever opened the dialog takes finds().
    ScanDialog(int commPort, form::FormModel* form, QWidget* parent = nullptr);
    ~ScanDialog() override;

    // Opens the port and scans; false (with the reason shown) when the port does not open.
    bool startScan(const exchange::ScanPlan& plan = {});
    bool scanning() const;
    // The sensors found so far, each address once.
    const QList<exchange::ScanFind>& finds() const { return scanner_->finds(); }
    // Port numbers as the form's control has them (adapters keep theirs when replugged).
    void useNumbering(const serial::PortDirectory& numbering);
    // Stops a scan and frees the port before the dialog ends, so that whoever listens to
    // finished() may open it.
    void done(int result) override;

    QProgressBar* progressBar() const { return progress_; }
    QListWidget* findsList() const { return finds_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* applyButton() const { return apply_; }
    QLabel* statusLabel() const { return status_; }

  signals:
    void scanFinished();

  private:
    void addFind(const exchange::ScanFind& find);
    void onFinished(bool cancelled);
    void applySelected();

    form::FormModel* form_;
    int commPort_;
    std::unique_ptr<serial::SerialPort> port_;
    std::unique_ptr<exchange::ExchangeRunner> runner_;
    std::unique_ptr<exchange::SensorScanner> scanner_;
    QProgressBar* progress_;
    QLabel* status_;
    QListWidget* finds_;
    QPushButton* cancel_;
    QPushButton* apply_;
};

}  // namespace app
