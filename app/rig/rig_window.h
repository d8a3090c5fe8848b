#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/rig/rig_lines.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMessageBox;
class QPushButton;
class QTableView;

namespace exchange {
struct Exchange;
}
namespace record {
class Recorder;
}

namespace app {

class RigMonitor;
class RigTableModel;
class ScanDialog;

// What the rig needs of the main window: the device its port holds (empty when closed),
// and a way to let it go when the user gives it to the rig.
struct MainPortHold {
    std::function<QString()> device;
    std::function<void()> release;
};

// 多路测试: many sensors at once, a row each, on one line or on several. Its ports are its
// own; one that the main window holds is taken only when the user says so.
class RigWindow : public QWidget {
    Q_OBJECT

  public:
    // Asks for a file to open or to record to, starting in folder; empty when cancelled.
    using FileChooser = std::function<QString(QWidget* parent, const QString& folder)>;

    explicit RigWindow(MainPortHold mainPort = {}, QWidget* parent = nullptr);
    ~RigWindow() override;

    RigTableModel& model() { return *model_; }
    RigLines& lines() { return lines_; }
    record::Recorder& recorder() { return *recorder_; }
    QTableView& table() { return *table_; }
    // What the monitor follows: a sensor's trend, table and statistics, or every PM2.5.
    RigMonitor& monitor() { return *monitor_; }
    // "监视窗口…": the monitor of the sensor chosen beside it (row + 1), or of every PM2.5 (0).
    void openMonitor(int choice);

    // The sensors of a rig file in place of those shown; false (the reason shown) when the
    // file cannot be read.
    bool loadRigFile(const QString& path);
    // One more sensor, shown at once; a running rig starts again with it. False when the rig
    // has it already.
    bool addSensor(const RigSensor& sensor);
    // Several at once, the table and the overlay made again once; how many were added.
    int addSensors(const QList<RigSensor>& sensors);
    void clearSensors();
    // 开始: the held-port question first when the main window holds one of the ports.
    void start();
    void stop();
    bool running() const { return lines_.running(); }
    // "开始记录…" / "停止记录".
    void toggleRecording();
    bool startRecording(const QString& path);
    // The question open while the main window holds a port the rig needs, or null.
    QMessageBox* heldPortQuestion() const;
    QString statusText() const;
    // The file dialogs, unless tests give their own choosers.
    void setRigFileChooser(FileChooser chooser) { rigChooser_ = std::move(chooser); }
    void setRecordFileChooser(FileChooser chooser) { recordChooser_ = std::move(chooser); }

  signals:
    // Every exchange of the rig, with the sensor's row.
    void exchangeFinished(int sensor, const exchange::Exchange& exchange);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void startNow();
    void showStatus(const QString& text);
    void showRecordState();
    void updateButtons();
    void findSensors();
    void onExchange(int sensor, const exchange::Exchange& exchange);
    void sensorsChanged();

    MainPortHold mainPort_;
    RigLines lines_;
    RigTableModel* model_;
    std::unique_ptr<record::Recorder> recorder_;
    QTableView* table_;
    QPushButton* openButton_;
    QPushButton* findButton_;
    QComboBox* findPort_;
    QPushButton* startButton_;
    QPushButton* stopButton_;
    QPushButton* recordButton_;
    QLabel* recordState_;
    QCheckBox* reconnect_;
    QLabel* status_;
    QComboBox* follow_;
    QPushButton* monitorButton_;
    // After the recorder: its monitor window records through it.
    std::unique_ptr<RigMonitor> monitor_;
    QPointer<QMessageBox> question_;
    QPointer<ScanDialog> scan_;
    QTimer recordStateTimer_;
    FileChooser rigChooser_;
    FileChooser recordChooser_;
};

}  // namespace app
