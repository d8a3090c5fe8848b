#pragma once

#include <QTimer>
#include <QWidget>
#include <array>

#include "monitor_data/monitor_data.h"
#include "monitor_data/trend_model.h"

class QCustomPlot;
class QCPGraph;
class QLabel;
class QPushButton;

namespace exchange {
struct Exchange;
}

namespace app {

// 趋势: the four values of the good replies over local time, PM on the left axis and
// temperature and humidity on the right. It follows the newest value over the last ten
// minutes until the user zooms or drags, and redraws at most ten times a second.
class TrendView : public QWidget {
    Q_OBJECT

  public:
    static constexpr qint64 kDefaultSpanMs = 10 * 60 * 1000;

    // Draws data's trend, which is fed whether the view exists or not.
    explicit TrendView(MonitorData& monitorData, QWidget* parent = nullptr);

    // Into the data the view draws (see MonitorData::add).
    void add(const exchange::Exchange& exchange);
    void clear();

    const TrendModel& model() const { return data_.trend(); }
    TrendModel& model() { return data_.trend(); }
    bool following() const { return following_; }
    QCustomPlot& plot() { return *plot_; }
    // The minimum, maximum and mean of each series over the visible time, as shown.
    const std::array<TrendModel::SeriesSummary, TrendModel::kSeries>& visibleSummary() const {
        return summary_;
    }

    void follow();
    // Empty when the picture was saved, else a message with the path and the reason.
    QString savePng(const QString& path);
    // Redraws now rather than at the next coalesced turn.
    void redrawNow();
    // Redraws at the next coalesced turn.
    void scheduleRedraw();
    // "保存图片…": asks for a file and saves the picture there.
    void savePngAsked();

  signals:
    // "保存图片…" could not write the file: the message names the path and the reason.
    void saveFailed(const QString& message);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void userMovedRange();
    void showSummary();

    MonitorData& data_;
    QCustomPlot* plot_;
    std::array<QCPGraph*, TrendModel::kSeries> graphs_{};
    QLabel* summaryLabel_;
    QPushButton* followButton_;
    QTimer redraw_;
    bool following_ = true;
    bool settingRange_ = false;
    bool stale_ = false;  // data came while hidden
    std::array<TrendModel::SeriesSummary, TrendModel::kSeries> summary_{};
};

}  // namespace app
