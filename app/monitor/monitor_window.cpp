/*
 * Puts the trend, the exchange table and the statistics into tabs above a bar that switches
 * recording on and off. Finished exchanges schedule a refresh of the statistics, while signals
 * from the recorder lead to showRecordState(), which derives the button and the state text from
 * the recorder and the last error. Showing the window first restores or computes its place, and
 * closing it saves that place for the next showing.
 */
#include "app/monitor/monitor_window.h"

#include <qcustomplot.h>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/app_icon.h"
#include "app/file_dialog_options.h"
#include "app/keyboard_use.h"
#include "app/monitor/exchange_log_view.h"
#include "app/monitor/monitor_menu.h"
#include "app/monitor/monitor_placement.h"
#include "app/monitor/monitor_settings.h"
#include "app/monitor/statistics_view.h"
#include "app/monitor/trend_view.h"
#include "exchange/exchange_tracker.h"
#include "exchange/statistics.h"
#include "record/recorder.h"

namespace app {
namespace {

constexpr int kRecordStateIntervalMs = 200;
const char kGeometryKey[] = "monitor/geometry";
const char kRecordFolderKey[] = "monitor/recordFolder";

// The default chooser. It returns an empty path on cancel, which toggleRecording() takes as "do
// nothing". Picking an existing file brings no overwrite question here.
QString AskForCsvFile(QWidget* parent, const QString& folder) {
    const QString name =
        QStringLiteral("pmtest-%1.csv")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString path = QFileDialog::getSaveFileName(
        parent, QCoreApplication::translate("MonitorWindow", "开始记录"),
        QDir(folder).filePath(name), QStringLiteral("CSV (*.csv)"), nullptr,
        FileDialogOptions(QFileDialog::DontConfirmOverwrite));
    // An empty path must stay empty, or a cancel would turn into a file named ".csv". Otherwise
    // "run" becomes "run.csv", while "run.txt" and "run.1" already have a suffix and stay as
    // typed.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    return path;
}

}  // namespace

MonitorWindow::MonitorWindow(exchange::ExchangeTracker& tracker,
                             const exchange::Statistics& statistics, record::Recorder& recorder,
                             MonitorData& monitorData, QWidget* parent)
    : QWidget(parent, Qt::Window),
      recorder_(recorder),
      tabs_(new QTabWidget(this)),
      trend_(new TrendView(monitorData)),
      log_(new ExchangeLogView(monitorData.log())),
      statistics_(new StatisticsView(statistics)),
      recordButton_(new QPushButton(this)),
      recordState_(new QLabel(this)),
      chooser_(AskForCsvFile) {
    setObjectName(QStringLiteral("monitor"));
    // The program ends with the main window, not with the last of its windows.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QCoreApplication::translate("MonitorWindow", "监视"));
    setWindowIcon(AppIcon());
    // The views were created without a parent; addTab() makes them descendants of the tab widget,
    // which then owns them. The search for the last tab stop further down relies on this.
    tabs_->addTab(trend_, QCoreApplication::translate("MonitorWindow", "趋势"));
    tabs_->addTab(log_, QCoreApplication::translate("MonitorWindow", "通讯记录"));
    tabs_->addTab(statistics_, QCoreApplication::translate("MonitorWindow", "统计"));
    // The plot and the table are read by their tabs' titles.
    trend_->plot().setAccessibleName(tabs_->tabText(0));
    log_->findChild<QWidget*>(QStringLiteral("exchangeTable"))
        ->setAccessibleName(tabs_->tabText(1));
    recordButton_->setObjectName(QStringLiteral("recordButton"));
    recordState_->setObjectName(QStringLiteral("recordState"));
    recordState_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path wraps, or is cut with the whole in the tooltip: it never widens the window.
    recordState_->setWordWrap(true);
    recordState_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* bar = new QHBoxLayout;
    bar->addWidget(recordButton_);
    bar->addWidget(recordState_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(bar);
    // Tab reads as the window does: the tabs and their page, then the bar below them.
    QWidget* lastInTabs = tabs_;
    // The focus chain is a ring, so the walk ends when it is back at the tab widget. It keeps the
    // last descendant that Tab can reach, or the tab widget itself when there is none.
    for (QWidget* w = tabs_->nextInFocusChain(); w != tabs_; w = w->nextInFocusChain()) {
        if (tabs_->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            lastInTabs = w;
    }
    QWidget::setTabOrder(lastInTabs, recordButton_);
    resize(900, 600);

    connect(&tracker, &exchange::ExchangeTracker::finished, this, &MonitorWindow::exchangeFinished);
    connect(trend_, &TrendView::saveFailed, this, &MonitorWindow::pictureSaveFailed);
    connect(recordButton_, &QPushButton::clicked, this, [this] { toggleRecording(); });
    // A row written changes the count: shown a few times a second, not per row.
    recordStateTimer_.setSingleShot(true);
    recordStateTimer_.setInterval(kRecordStateIntervalMs);
    connect(&recordStateTimer_, &QTimer::timeout, this, &MonitorWindow::showRecordState);
    // A running timer is not restarted, or rows that come faster than the interval would put the
    // update off for as long as they keep coming. Changes at 0, 50 and 150 ms give one update at
    // 200 ms.
    connect(&recorder_, &record::Recorder::stateChanged, this, [this] {
        if (!recordStateTimer_.isActive())
            recordStateTimer_.start();
    });
    // A failure is shown without waiting for the timer. The message is stored first because
    // showRecordState() reads it.
    connect(&recorder_, &record::Recorder::failed, this, [this](const QString& message) {
        recordError_ = message;
        showRecordState();
    });
    showRecordState();
    // Building the menu entries asks for the recording state and the trend, so the recorder and
    // the trend view must be set by now.
    InstallMonitorMenu(*this);
    PressButtonsWithEnter(*this);
}

MonitorWindow::~MonitorWindow() = default;

bool MonitorWindow::recording() const {
    return recorder_.recording();
}

// The chooser must hold a callable, since toggleRecording() calls it without a check.
void MonitorWindow::setFileChooser(FileChooser chooser) {
    chooser_ = std::move(chooser);
}

void MonitorWindow::exchangeFinished(const exchange::Exchange&) {
    statistics_->scheduleRefresh();
}

// Refreshed directly rather than scheduled, so that the old figures do not linger until the timer
// fires.
void MonitorWindow::statisticsCleared() {
    statistics_->refresh();
}

// Stopping leaves the stored error alone, so a failure reported during the recording can still be
// read afterwards. The next attempt to start replaces it, with an empty string on success.
void MonitorWindow::toggleRecording(QWidget* dialogParent) {
    if (recorder_.recording()) {
        recorder_.stop();
        showRecordState();
        return;
    }
    QSettings settings = MonitorSettings();
    const QString folder = settings.value(kRecordFolderKey, QDir::homePath()).toString();
    const QString path = chooser_(dialogParent != nullptr ? dialogParent : this, folder);
    if (path.isEmpty())
        return;
    // The folder is remembered before the start is tried, so the next dialog opens there even if
    // this file fails.
    settings.setValue(kRecordFolderKey, QFileInfo(path).absolutePath());
    recordError_ = recorder_.start(path) ? QString() : recorder_.errorString();
    showRecordState();
    if (!recordError_.isEmpty())
        emit recordStartFailed(recordError_);
}

// Stopping the timer drops a pending update, which this call makes needless. A running recording
// takes precedence over a stored error, and the error over the idle text.
void MonitorWindow::showRecordState() {
    recordStateTimer_.stop();
    const bool on = recorder_.recording();
    recordButton_->setText(on ? QCoreApplication::translate("MonitorWindow", "停止记录")
                              : QCoreApplication::translate("MonitorWindow", "开始记录…"));
    if (on) {
        recordState_->setText(
            QCoreApplication::translate("MonitorWindow", "正在记录到 %1，已写 %2 行")
                .arg(QDir::toNativeSeparators(recorder_.path()))
                .arg(recorder_.rowsWritten()));
    } else if (!recordError_.isEmpty()) {
        recordState_->setText(recordError_);
    } else {
        recordState_->setText(QCoreApplication::translate("MonitorWindow", "未在记录"));
    }
    recordState_->setToolTip(recordState_->text());
    recordButton_->setAccessibleDescription(recordState_->text());
}

// The window is not owned; the guarded pointer becomes null when it is destroyed, and
// takeItsPlace() then leaves the position alone.
void MonitorWindow::setBeside(const QWidget* window) {
    beside_ = window;
}

// The place is taken just on the change from hidden to visible: a repeated show() must not move a
// window the user has dragged elsewhere.
void MonitorWindow::setVisible(bool visible) {
    // Placed before it is mapped: a window system places a window that was never moved
    // itself, each time it is shown again.
    if (visible && !isVisible())
        takeItsPlace();
    QWidget::setVisible(visible);
}

void MonitorWindow::takeItsPlace() {
    QByteArray geometry = placeInThisRun_;
    if (geometry.isEmpty())
        geometry = MonitorSettings().value(kGeometryKey).toByteArray();
    // Geometry that cannot be restored counts as none, and the window goes on to be placed beside
    // the other one.
    if (!geometry.isEmpty() && restoreGeometry(geometry))
        return;
    if (beside_ == nullptr || beside_->screen() == nullptr)
        return;
    // Its frame is not known before it is first shown: taken to be as the main window's.
    const QSize margins = beside_->frameGeometry().size() - beside_->size();
    // BesidePosition() needs the size with the frame. If the other window measures 916 x 639 with
    // its frame and 900 x 600 without, the margins are 16 x 39, and this window at 900 x 600 is
    // placed as 916 x 639. With the other frame at x = 0 in an area 1920 wide, it goes to x = 916,
    // since 916 + 916 = 1832 still fits.
    move(BesidePosition(beside_->frameGeometry(), size() + margins,
                        beside_->screen()->availableGeometry()));
}

void MonitorWindow::showEvent(QShowEvent* event) {
    showRecordState();
    QWidget::showEvent(event);
}

// The place is saved on closing, not on a plain hide(). The copy in memory is the one
// takeItsPlace() tries first when the window is shown again in this run.
void MonitorWindow::closeEvent(QCloseEvent* event) {
    placeInThisRun_ = saveGeometry();
    MonitorSettings().setValue(kGeometryKey, placeInThisRun_);
    QWidget::closeEvent(event);  // hides the window; polling and recording go on
}

}  // namespace app
