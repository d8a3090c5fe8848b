#pragma once

#include <QWidget>

#include "evaluate/evaluation.h"

class QComboBox;
class QCustomPlot;
class QGridLayout;
class QTabWidget;
class QTableView;
class QVBoxLayout;

namespace app {

class MetricTableModel;

// An evaluation's figures and plots as the report has them: the table of every figure beside
// its target and mark, and for the averaging and quantity chosen the time series, the uptime
// and each unit's scatter with its fit.
class EvaluationView : public QWidget {
    Q_OBJECT

  public:
    explicit EvaluationView(QWidget* parent = nullptr);

    void setEvaluation(evaluate::Evaluation evaluation);
    const evaluate::Evaluation& evaluation() const { return evaluation_; }

    const MetricTableModel& table() const { return *model_; }
    // The plots shown: the time series and the uptime first, then the scatters.
    QList<QCustomPlot*> plots() const;

  private:
    void showSection(int index);

    evaluate::Evaluation evaluation_;
    MetricTableModel* model_;
    // Before the pages: Tab reaches the tabs, then their page.
    QTabWidget* tabs_;
    QTableView* tableView_;
    QComboBox* section_;
    QWidget* plotsHolder_;
    QGridLayout* plotsLayout_;
};

}  // namespace app
