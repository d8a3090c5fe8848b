#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTabWidget;

namespace exchange {
class ExchangeTracker;
class Statistics;
struct Exchange;
}  // namespace exchange
namespace record {
class Recorder;
}

namespace app {

class ExchangeLogView;
class MonitorData;
class StatisticsView;
class TrendView;

// 监视: the trend, the table of exchanges and the statistics, and recording on and off.
// It listens to the tracker's finished exchanges only; the statistics, the recorder and the
// data it shows belong to its owner, which keeps them from the start. Closing it hides it: nothing
// stops.
class MonitorWindow : public QWidget {
    Q_OBJECT

  public:
    // Asks for the file to record to, starting in folder; empty when the user cancelled.
    using FileChooser = std::function<QString(QWidget* parent, const QString& folder)>;

    MonitorWindow(exchange::ExchangeTracker& tracker, const exchange::Statistics& statistics,
                  record::Recorder& recorder, MonitorData& monitorData, QWidget* parent = nullptr);
    ~MonitorWindow() override;

    TrendView& trend() { return *trend_; }
    ExchangeLogView& log() { return *log_; }
    StatisticsView& statistics() { return *statistics_; }
    QTabWidget& tabs() { return *tabs_; }

    // The file dialog, unless tests give their own chooser.
    void setFileChooser(FileChooser chooser);
    // "开始记录…" asks for a file (its dialog over dialogParent, else this window) and
    // starts; "停止记录" stops.
    void toggleRecording(QWidget* dialogParent = nullptr);
    bool recording() const;
    // The statistics were cleared by their owner (the counters restarted).
    void statisticsCleared();
    // The window it first opens beside, when it remembers no place of its own.
    void setBeside(const QWidget* window);
    // Shown, it takes the place it had when last closed in this run, else the one remembered
    // from the last run, else beside the main window.
    void setVisible(bool visible) override;

  signals:
    // The file chosen to record to could not be opened, or has another header.
    void recordStartFailed(const QString& message);
    // The trend's picture could not be saved.
    void pictureSaveFailed(const QString& message);

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void exchangeFinished(const exchange::Exchange& exchange);
    void showRecordState();
    void takeItsPlace();

    record::Recorder& recorder_;
    QTabWidget* tabs_;
    TrendView* trend_;
    ExchangeLogView* log_;
    StatisticsView* statistics_;
    QPushButton* recordButton_;
    QLabel* recordState_;
    QString recordError_;
    FileChooser chooser_;
    QTimer recordStateTimer_;
    QPointer<const QWidget> beside_;
    QByteArray placeInThisRun_;
};

}  // namespace app
