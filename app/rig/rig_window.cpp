/*
 * Runs a rig of sensors from one window: it loads or scans for them, starts and stops their lines,
 * and shows, records and monitors what they answer. Each change of the sensors ends in
 * sensorsChanged(), which renumbers the table, the monitor and the follow list alike. start()
 * settles who has the main window's port before startNow() opens the lines. From then on
 * onExchange() spreads each exchange to the model, the monitor, the recorder and outside listeners
 * by that shared number.
 */
#include "app/rig/rig_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QVBoxLayout>

#include "app/app_icon.h"
#include "app/control_names.h"
#include "app/file_dialog_options.h"
#include "app/keyboard_use.h"
#include "app/rig/rig_cell_delegate.h"
#include "app/rig/rig_monitor.h"
#include "app/rig/rig_table_model.h"
#include "app/scan_dialog.h"
#include "exchange/exchange.h"
#include "exchange/rig_file.h"
#include "record/recorder.h"
#include "serial/serial_port.h"

namespace app {
namespace {

constexpr int kRecordStateIntervalMs = 200;
// Both file dialogs open in this folder; only a rig file read with success changes it.
const char kFolderKey[] = "rig/folder";
const char kReconnectKey[] = "rig/reconnect";
// The scan looks at the first addresses only: a rig's line seldom holds more.
constexpr int kScannedAddresses = 16;
constexpr int kScanTimeoutMs = 100;

// Resolves symbolic links, so that two names of one device compare equal. A path that does not
// exist has no canonical form and is compared as written.
QString SameFile(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

QString AskForRigFile(QWidget* parent, const QString& folder) {
    return QFileDialog::getOpenFileName(
        parent, RigWindow::tr("打开测试配置"), folder,
        RigWindow::tr("测试配置 (*.ini *.json *.rig);;所有文件 (*)"), nullptr, FileDialogOptions());
}

// Offers a name made from the present time, so that each recording gets a file of its own by
// default. An empty result means the user cancelled.
QString AskForCsvFile(QWidget* parent, const QString& folder) {
    const QString name =
        QStringLiteral("pmtest-rig-%1.csv")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString path =
        QFileDialog::getSaveFileName(parent, RigWindow::tr("开始记录"), QDir(folder).filePath(name),
                                     QStringLiteral("CSV (*.csv)"), nullptr,
                                     FileDialogOptions(QFileDialog::DontConfirmOverwrite));
    // Only a name without a suffix is completed: "run" becomes "run.csv", while "run.txt" stays.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    return path;
}

}  // namespace

// monitor_ is built on a reference to *recorder_, so the recorder must be declared before it, to
// be made first and destroyed last. The file dialogs are called through rigChooser_ and
// recordChooser_, which start out as the two functions above.
RigWindow::RigWindow(MainPortHold mainPort, QWidget* parent)
    : QWidget(parent, Qt::Window),
      mainPort_(std::move(mainPort)),
      model_(new RigTableModel(this)),
      recorder_(std::make_unique<record::Recorder>()),
      table_(new QTableView(this)),
      openButton_(new QPushButton(tr("打开配置…"), this)),
      findButton_(new QPushButton(tr("查找传感器…"), this)),
      findPort_(new QComboBox(this)),
      startButton_(new QPushButton(tr("开始"), this)),
      stopButton_(new QPushButton(tr("停止"), this)),
      recordButton_(new QPushButton(this)),
      recordState_(new QLabel(this)),
      reconnect_(new QCheckBox(tr("断线后自动重连"), this)),
      status_(new QLabel(this)),
      follow_(new QComboBox(this)),
      monitorButton_(new QPushButton(tr("监视窗口…"), this)),
      monitor_(std::make_unique<RigMonitor>(*recorder_)),
      rigChooser_(AskForRigFile),
      recordChooser_(AskForCsvFile) {
    setObjectName(QStringLiteral("rigWindow"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("多路测试"));
    setWindowIcon(AppIcon());
    openButton_->setObjectName(QStringLiteral("rigOpen"));
    findButton_->setObjectName(QStringLiteral("rigFind"));
    findPort_->setObjectName(QStringLiteral("rigFindPort"));
    startButton_->setObjectName(QStringLiteral("rigStart"));
    stopButton_->setObjectName(QStringLiteral("rigStop"));
    recordButton_->setObjectName(QStringLiteral("rigRecord"));
    recordState_->setObjectName(QStringLiteral("rigRecordState"));
    reconnect_->setObjectName(QStringLiteral("rigReconnect"));
    status_->setObjectName(QStringLiteral("rigStatus"));
    table_->setObjectName(QStringLiteral("rigTable"));
    follow_->setObjectName(QStringLiteral("rigFollow"));
    monitorButton_->setObjectName(QStringLiteral("rigMonitorButton"));
    // This entry stays at index 0, so a choice less one is the sensor's row: choice 3 follows row
    // 2, and choice 0 gives -1, which is kAllPm25.
    follow_->addItem(tr("全部 PM2.5"));
    // The index in this list plus kFirstPort is the port's number; findSensors() counts on it.
    for (int n = serial::kFirstPort; n <= serial::kLastPort; ++n)
        findPort_->addItem(QStringLiteral("COM%1").arg(n));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The text holds a whole path. With its width ignored, a long one cannot force the window
    // wider.
    recordState_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    table_->setModel(model_);
    // One line a cell, each distinct text laid out once.
    table_->setWordWrap(false);
    table_->setItemDelegate(new RigCellDelegate(table_));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    // A row a line of text: 64 sensors fit on a screen.
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(false);

    // The lists are read by the labels before them; the table by what it holds.
    auto* findPortLabel = new QLabel(tr("串口："), this);
    NameByLabel(*findPortLabel, *findPort_);
    auto* followLabel = new QLabel(tr("监视："), this);
    NameByLabel(*followLabel, *follow_);
    table_->setAccessibleName(tr("传感器读数"));
    // Tab leaves the table; arrows move through its rows.
    table_->setTabKeyNavigation(false);

    auto* sensors = new QHBoxLayout;
    sensors->addWidget(openButton_);
    sensors->addWidget(findPortLabel);
    sensors->addWidget(findPort_);
    sensors->addWidget(findButton_);
    sensors->addStretch(1);
    sensors->addWidget(reconnect_);
    sensors->addWidget(startButton_);
    sensors->addWidget(stopButton_);
    auto* record = new QHBoxLayout;
    record->addWidget(recordButton_);
    record->addWidget(recordState_, 1);
    record->addWidget(followLabel);
    record->addWidget(follow_);
    record->addWidget(monitorButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sensors);
    layout->addWidget(table_, 1);
    layout->addWidget(status_);
    layout->addLayout(record);
    resize(900, 420);
    // Tab reads as the window does: the sensors' row, the table, the recording's row.
    const QList<QWidget*> order = {openButton_,  findPort_,     findButton_, reconnect_,
                                   startButton_, stopButton_,   table_,      recordButton_,
                                   follow_,      monitorButton_};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    PressButtonsWithEnter(*this);

    QSettings settings;
    // Set before the signal is connected, so restoring the choice does not write it back; the
    // lines therefore have to be told directly.
    reconnect_->setChecked(settings.value(QLatin1String(kReconnectKey), false).toBool());
    lines_.setReconnect(reconnect_->isChecked());
    connect(reconnect_, &QCheckBox::toggled, this, [this](bool on) {
        lines_.setReconnect(on);
        QSettings().setValue(QLatin1String(kReconnectKey), on);
    });
    connect(&lines_, &RigLines::exchangeFinished, this, &RigWindow::onExchange);
    // Line entries reach the recorder by this connection, while a sensor's exchanges go through
    // onExchange(), which passes on only that kind.
    connect(&lines_, &RigLines::lineEntry, recorder_.get(), &record::Recorder::add);
    connect(&lines_, &RigLines::stopped, this, &RigWindow::updateButtons);
    connect(&lines_, &RigLines::portFailed, this,
            [this](const QString& device, const QString& reason) {
                // Every port that did not open, under the message's one first line.
                const QString line = reason.isEmpty() ? device : reason;
                // The first failure writes the heading and later ones add a line each. This relies
                // on startNow() having emptied the status, or a port's failure would land under an
                // older message.
                showStatus(statusText().isEmpty()
                               ? tr("串口已打开或被占用！") + QLatin1Char('\n') + line
                               : statusText() + QLatin1Char('\n') + line);
            });
    connect(openButton_, &QPushButton::clicked, this, [this] {
        const QString path =
            rigChooser_(this, QSettings().value(QLatin1String(kFolderKey)).toString());
        if (!path.isEmpty())
            loadRigFile(path);
    });
    connect(findButton_, &QPushButton::clicked, this, &RigWindow::findSensors);
    connect(monitorButton_, &QPushButton::clicked, this,
            [this] { openMonitor(follow_->currentIndex()); });
    // activated comes from the user's choice only, so the calls to setCurrentIndex() elsewhere do
    // not come back here.
    connect(follow_, &QComboBox::activated, this,
            [this](int choice) { monitor_->follow(choice - 1); });
    connect(startButton_, &QPushButton::clicked, this, &RigWindow::start);
    connect(stopButton_, &QPushButton::clicked, this, &RigWindow::stop);
    connect(recordButton_, &QPushButton::clicked, this, &RigWindow::toggleRecording);
    connect(recorder_.get(), &record::Recorder::stateChanged, this, [this] {
        // The recorder may report its state often. A timer already running is left to finish, so
        // the label is rewritten at most once in each interval.
        if (!recordStateTimer_.isActive())
            recordStateTimer_.start();
    });
    connect(recorder_.get(), &record::Recorder::failed, this,
            [this](const QString& message) { showStatus(message); });
    recordStateTimer_.setSingleShot(true);
    recordStateTimer_.setInterval(kRecordStateIntervalMs);
    connect(&recordStateTimer_, &QTimer::timeout, this, &RigWindow::showRecordState);
    // The record button was made without a text and gets its first one here.
    showRecordState();
    updateButtons();
}

// The lines stop first, so that whatever they still deliver finds the recorder going.
RigWindow::~RigWindow() {
    lines_.stop();
    recorder_->stop();
}

QMessageBox* RigWindow::heldPortQuestion() const {
    return question_.data();
}

QString RigWindow::statusText() const {
    return status_->text();
}

void RigWindow::showStatus(const QString& text) {
    status_->setText(text);
}

// A file that cannot be read leaves the present sensors and the remembered folder untouched, and
// its error is shown. On success the rig replaces the sensors as a whole.
bool RigWindow::loadRigFile(const QString& path) {
    QString error;
    const std::optional<exchange::Rig> rig = exchange::ReadRigFile(path, error);
    if (!rig) {
        showStatus(error);
        return false;
    }
    QSettings().setValue(QLatin1String(kFolderKey), QFileInfo(path).absolutePath());
    lines_.setRig(*rig);
    sensorsChanged();
    showStatus(
        tr("已读入 %1：%2 个传感器").arg(QFileInfo(path).fileName()).arg(rig->sensorCount()));
    return true;
}

bool RigWindow::addSensor(const RigSensor& sensor) {
    return addSensors({sensor}) == 1;
}

// Changes the sensors with the lines stopped, and starts them again only if they were running.
// Returns how many the lines accepted: of three sensors with one refused, the result is 2.
int RigWindow::addSensors(const QList<RigSensor>& sensors) {
    const bool wasRunning = running();
    if (wasRunning)
        lines_.stop();
    int added = 0;
    for (const RigSensor& sensor : sensors)
        added += lines_.add(sensor) ? 1 : 0;
    // Comes before the restart, since startNow() looks at the table's row count.
    sensorsChanged();
    if (wasRunning)
        startNow();
    return added;
}

void RigWindow::clearSensors() {
    lines_.clear();
    sensorsChanged();
}

// Rebuilds everything that is numbered by sensor. The table's rows, the overlay's lines and the
// follow list must all take the order of lines_.sensors(), because onExchange() gives each of them
// the same bare number.
void RigWindow::sensorsChanged() {
    // The rows in the order the scheduler numbers the sensors: port by port.
    model_->clear();
    QStringList labels;
    bool labelled = false;
    int onPort = 0;
    int lastPort = -1;
    for (const exchange::SensorKey& sensor : lines_.sensors()) {
        // Counts a sensor's place on its own port, by which its limits are looked up: port indexes
        // 0, 0, 1 give places 0, 1, 0. The sensors of a port must therefore stand together.
        onPort = sensor.portIndex == lastPort ? onPort + 1 : 0;
        lastPort = sensor.portIndex;
        model_->addSensor(sensor.name(), RigLines::DeviceOf(sensor.port), sensor.address,
                          lines_.rig().limitsFor(sensor.portIndex, onPort));
        labels << sensor.name();
        // One sensor with a label of its own is enough to set the recorder to labelled.
        labelled = labelled || !sensor.label.isEmpty();
    }
    recorder_->setLabelled(labelled);
    updateButtons();
    monitor_->setSensors(labels);
    // The first entry, for all sensors, is kept; only those of the sensors are replaced.
    while (follow_->count() > 1)
        follow_->removeItem(1);
    follow_->addItems(labels);
    // Read back from the monitor, which falls back to all sensors when the followed row no longer
    // exists; following -1 selects entry 0.
    follow_->setCurrentIndex(monitor_->following() + 1);
}

// Takes an index of the follow list, not a row. The monitor must follow the choice before it
// opens, or the window of the previous one would be shown.
void RigWindow::openMonitor(int choice) {
    follow_->setCurrentIndex(choice);
    monitor_->follow(choice - 1);
    monitor_->open();
}

// Starts at once unless one of the rig's devices is the port the main window holds. In that case
// it only puts the question and returns; the answer goes on from the button's handler. While a
// question is open, another start does nothing.
void RigWindow::start() {
    if (question_)
        return;
    const QString held = mainPort_.device ? mainPort_.device() : QString();
    if (!held.isEmpty()) {
        for (const QString& device : lines_.devices()) {
            // Compared by canonical path, as the rig file may name the device through a link.
            if (SameFile(device) != SameFile(held))
                continue;
            // Not behind its back: the user gives the main window's port to the rig, or not.
            question_ = new QMessageBox(QMessageBox::Question, windowTitle(),
                                        tr("串口已打开或被占用！") + QLatin1Char('\n') +
                                            tr("%1 正由主窗口使用。交给多路测试吗？").arg(device),
                                        QMessageBox::NoButton, this);
            question_->setObjectName(QStringLiteral("heldPortQuestion"));
            QPushButton* take = question_->addButton(tr("接管串口"), QMessageBox::AcceptRole);
            take->setObjectName(QStringLiteral("takeOver"));
            QPushButton* keep = question_->addButton(tr("取消"), QMessageBox::RejectRole);
            keep->setObjectName(QStringLiteral("keepMain"));
            // Enter keeps the port with the main window; taking it needs a deliberate choice.
            question_->setDefaultButton(keep);
            question_->setAttribute(Qt::WA_DeleteOnClose);
            connect(question_, &QMessageBox::buttonClicked, this,
                    [this, take, device](QAbstractButton* clicked) {
                        if (clicked == take) {
                            // The main window has to let go before startNow() tries to open the
                            // same port.
                            if (mainPort_.release)
                                mainPort_.release();
                            startNow();
                        } else {
                            showStatus(tr("未开始：%1 正由主窗口使用").arg(device));
                        }
                    });
            question_->open();
            // One question is enough, so the first match ends the search.
            return;
        }
    }
    startNow();
}

void RigWindow::startNow() {
    if (model_->rows() == 0) {
        showStatus(tr("没有传感器：请打开配置或查找传感器"));
        return;
    }
    // Old readings are wiped only for a fresh start; a call while the lines run keeps the
    // statistics gathered so far.
    if (!lines_.running())
        model_->restart();
    // Emptied before the lines start: ports that fail add themselves to this text, and clearing it
    // afterwards would wipe their messages.
    showStatus({});
    lines_.start();
    updateButtons();
}

// Shows and writes out what is still pending, so the table and the file do not lag behind the last
// exchange. A recording is not ended by this and goes on at the next start.
void RigWindow::stop() {
    lines_.stop();
    model_->flush();
    recorder_->flush();
    updateButtons();
}

// The signal goes out last, so a listener finds the model and the monitor already holding the
// exchange. The view may still lag, as the model reports its changes at the next flush.
void RigWindow::onExchange(int sensor, const exchange::Exchange& exchange) {
    model_->add(sensor, exchange);
    monitor_->add(sensor, exchange);
    if (exchange.kind == exchange::EntryKind::Exchange)
        recorder_->add(exchange);
    emit exchangeFinished(sensor, exchange);
}

// Works from the present state alone, so it can be called at any time, but must be called after
// each change of the rows or of running().
void RigWindow::updateButtons() {
    startButton_->setEnabled(!running() && model_->rows() > 0);
    stopButton_->setEnabled(running());
    findButton_->setEnabled(!running());
}

// Does not touch the button's text: that follows the recorder's stateChanged through the timer,
// whether the recording began here or by a direct call to startRecording().
void RigWindow::toggleRecording() {
    if (recorder_->recording()) {
        recorder_->stop();
        return;
    }
    const QString path =
        recordChooser_(this, QSettings().value(QLatin1String(kFolderKey)).toString());
    if (!path.isEmpty())
        startRecording(path);
}

bool RigWindow::startRecording(const QString& path) {
    if (recorder_->start(path))
        return true;
    showStatus(recorder_->errorString());
    return false;
}

// Reads all it shows from the recorder, so a call at any moment gives the right text; without a
// recording the label and its tooltip are emptied.
void RigWindow::showRecordState() {
    const bool on = recorder_->recording();
    recordButton_->setText(on ? tr("停止记录") : tr("开始记录…"));
    recordState_->setText(on ? tr("记录到 %1，已写 %2 行")
                                   .arg(QDir::toNativeSeparators(recorder_->path()))
                                   .arg(recorder_->rowsWritten())
                             : QString());
    recordState_->setToolTip(on ? recorder_->path() : QString());
    // A screen reader then gives the file and the row count along with the button.
    recordButton_->setAccessibleDescription(recordState_->text());
}

void RigWindow::findSensors() {
    if (scan_)
        return;
    // Undoes the way the list was filled: index 0 is kFirstPort.
    const int commPort = findPort_->currentIndex() + serial::kFirstPort;
    const QString device = RigLines::DeviceOf(findPort_->currentText());
    const QString held = mainPort_.device ? mainPort_.device() : QString();
    // Unlike start(), this does not offer to take the port over; the scan is refused and the
    // status says who has it.
    if (!held.isEmpty() && SameFile(device) == SameFile(held)) {
        showStatus(tr("串口已打开或被占用！") + QLatin1Char('\n') +
                   tr("%1 正由主窗口使用").arg(device));
        return;
    }
    scan_ = new ScanDialog(commPort, nullptr, this);
    scan_->setObjectName(QStringLiteral("rigScanDialog"));
    scan_->setAttribute(Qt::WA_DeleteOnClose);
    scan_->applyButton()->setText(tr("加入"));
    // The device is copied into the handler, so a port chosen later in the list does not change
    // where the found sensors belong.
    connect(scan_, &QDialog::accepted, this, [this, device] {
        // A sensor found at several rates is added at the first (the rig has it then).
        QList<RigSensor> found;
        for (const exchange::ScanFind& find : scan_->finds()) {
            RigSensor sensor;
            // Address 3 on a device file ttyUSB0 gets the label ttyUSB0@3.
            sensor.label =
                QStringLiteral("%1@%2").arg(QFileInfo(device).fileName()).arg(find.address);
            sensor.port = device;
            sensor.address = find.address;
            sensor.baud = find.baud;
            found << sensor;
        }
        addSensors(found);
    });
    scan_->open();
    exchange::ScanPlan plan;
    plan.firstAddress = 1;
    plan.lastAddress = kScannedAddresses;
    plan.timeoutMs = kScanTimeoutMs;
    scan_->startScan(plan);
}

// A recording stays on, since stop() only flushes it.
void RigWindow::closeEvent(QCloseEvent* event) {
    // Closed, the rig lets its ports go: the main window may want them.
    stop();
    QWidget::closeEvent(event);
}

}  // namespace app
