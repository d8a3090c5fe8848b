#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class QFormLayout;

namespace exchange {
class Statistics;
}

namespace app {

// 统计: the statistics of the judged exchanges, shown at most ten times a second.
class StatisticsView : public QWidget {
    Q_OBJECT

  public:
    explicit StatisticsView(const exchange::Statistics& statistics, QWidget* parent = nullptr);

    // Something was added to the statistics: they are shown again at the next turn.
    void scheduleRefresh();
    // Shows the statistics as they are now (after they were cleared, for example).
    void refresh();
    // The text shown for a figure, by its label's object name (requests, good, rate,
    // latencyMin, latencyP50, latencyP95, latencyMax, or the verdict's key).
    QString figure(const QString& name) const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLabel* addFigure(QFormLayout& form, const QString& name, const QString& title);

    const exchange::Statistics& statistics_;
    QTimer refresh_;
    bool stale_ = true;
};

}  // namespace app
