#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <vector>

class QCPGraph;
class QCustomPlot;

namespace exchange {
struct Exchange;
}

namespace app {

// The PM2.5 of every sensor of the rig on one time axis, a line each, over the last ten
// minutes; drawn at most five times a second, and only while shown.
class RigPm25Overlay : public QWidget {
    Q_OBJECT

  public:
    explicit RigPm25Overlay(QWidget* parent = nullptr);

    // A line for each sensor, named by its label; what was drawn is gone.
    void setSensors(const QStringList& labels);
    void add(int sensor, const exchange::Exchange& exchange);
    // The points each line holds now.
    int points(int sensor) const;
    QCustomPlot& plot() { return *plot_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void redraw();

    QCustomPlot* plot_;
    std::vector<QCPGraph*> graphs_;
    QTimer redraw_;
    double newest_;
};

}  // namespace app
