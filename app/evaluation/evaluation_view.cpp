/*
 * Shows one evaluation on two tabs: a table of its metrics, and the plots of the section chosen in
 * a combo box. setEvaluation stores the evaluation, refills the table and the box and then calls
 * showSection, which the box also calls on each later choice. The box's entries hold indices into
 * the stored evaluation, so the two must be replaced together. Plots are not kept between sections
 * but deleted and built anew.
 */
#include "app/evaluation/evaluation_view.h"

#include <qcustomplot.h>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "app/control_names.h"
#include "app/evaluation/metric_table_model.h"
#include "report/evaluation_plots.h"
#include "report/metric_rows.h"

namespace app {
namespace {

constexpr int kPlotHeight = 260;
constexpr int kScatterSide = 300;

// A plot is read by its title.
void NameByTitle(QCustomPlot& plot) {
    // The title is looked for in the top left cell of the plot's layout; a plot with something
    // else there gets no name.
    if (auto* title = qobject_cast<QCPTextElement*>(plot.plotLayout()->element(0, 0)))
        plot.setAccessibleName(title->text());
}

}  // namespace

EvaluationView::EvaluationView(QWidget* parent)
    : QWidget(parent),
      model_(new MetricTableModel(this)),
      tabs_(new QTabWidget(this)),
      tableView_(new QTableView(this)),
      section_(new QComboBox(this)),
      plotsHolder_(new QWidget(this)),
      plotsLayout_(new QGridLayout(plotsHolder_)) {
    tableView_->setObjectName(QStringLiteral("evaluationTable"));
    tableView_->setModel(model_);
    tableView_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tableView_->verticalHeader()->setVisible(false);
    // Row height follows the font: text 16 pixels high gives rows of 22.
    tableView_->verticalHeader()->setDefaultSectionSize(tableView_->fontMetrics().height() + 6);
    tableView_->horizontalHeader()->setStretchLastSection(true);
    tableView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab leaves the table; arrows move through its rows.
    tableView_->setTabKeyNavigation(false);
    section_->setObjectName(QStringLiteral("evaluationSection"));
    connect(section_, &QComboBox::currentIndexChanged, this, &EvaluationView::showSection);

    auto* scroll = new QScrollArea(this);
    // Lets the plots take the pane's full width, while their minimum heights make it scroll.
    scroll->setWidgetResizable(true);
    scroll->setWidget(plotsHolder_);
    auto* plotsPane = new QWidget(this);
    auto* plotsPaneLayout = new QVBoxLayout(plotsPane);
    plotsPaneLayout->setContentsMargins(0, 0, 0, 0);
    auto* chooser = new QHBoxLayout;
    auto* sectionLabel = new QLabel(tr("图表："), this);
    NameByLabel(*sectionLabel, *section_);
    chooser->addWidget(sectionLabel);
    chooser->addWidget(section_, 1);
    plotsPaneLayout->addLayout(chooser);
    plotsPaneLayout->addWidget(scroll, 1);

    tabs_->setObjectName(QStringLiteral("evaluationTabs"));
    tabs_->addTab(tableView_, tr("指标"));
    tabs_->addTab(plotsPane, tr("图表"));
    // The table and the plots are read by their tabs' titles.
    tableView_->setAccessibleName(tabs_->tabText(0));
    scroll->setAccessibleName(tabs_->tabText(1));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs_);
}

void EvaluationView::setEvaluation(evaluate::Evaluation evaluation) {
    evaluation_ = std::move(evaluation);
    // Built from the stored member, as the parameter has been moved from.
    model_->setRows(report::MetricRows(evaluation_));
    // Clearing the box and adding its first entry both change the current index. Unblocked, each
    // would call showSection, the first while the box is still being refilled; the call at the end
    // draws once instead.
    const QSignalBlocker blocker(section_);
    section_->clear();
    for (std::size_t a = 0; a < evaluation_.averagings.size(); ++a) {
        const evaluate::AveragingResult& averaging = evaluation_.averagings[a];
        for (std::size_t q = 0; q < averaging.quantities.size(); ++q) {
            // Quantities without a reference get no entry. The point holds the averaging in x and
            // the quantity in y: the first quantity of the second averaging is (1, 0).
            if (averaging.quantities[q].hasReference) {
                section_->addItem(report::PlotHeading(averaging, averaging.quantities[q]),
                                  QPoint(static_cast<int>(a), static_cast<int>(q)));
            }
        }
    }
    // An evaluation with no entry gives index -1, which only removes the old plots.
    showSection(section_->currentIndex());
}

QList<QCustomPlot*> EvaluationView::plots() const {
    QList<QCustomPlot*> plots;
    for (int i = 0; i < plotsLayout_->count(); ++i) {
        // The layout's order is the order of adding, which puts the time series and the uptime
        // before the scatters.
        if (auto* plot = qobject_cast<QCustomPlot*>(plotsLayout_->itemAt(i)->widget()))
            plots << plot;
    }
    return plots;
}

void EvaluationView::showSection(int index) {
    // takeAt hands over the layout item but leaves its widget alive under plotsHolder_, so both
    // are deleted. Index 0 serves throughout, as the rest move up.
    while (QLayoutItem* item = plotsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (index < 0)
        return;
    const QPoint at = section_->itemData(index).toPoint();
    const evaluate::AveragingResult& averaging =
        evaluation_.averagings.at(static_cast<std::size_t>(at.x()));
    const evaluate::QuantityResult& result =
        averaging.quantities.at(static_cast<std::size_t>(at.y()));
    const auto addPlot = [this](int row, int column, int span, int height) {
        auto* plot = new QCustomPlot(plotsHolder_);
        plot->setMinimumHeight(height);
        plotsLayout_->addWidget(plot, row, column, 1, span);
        return plot;
    };
    report::FillTimePlot(*addPlot(0, 0, 2, kPlotHeight), evaluation_, averaging, result);
    // Whole-number arithmetic: 260 * 2 / 3 is 173 pixels.
    report::FillUptimePlot(*addPlot(1, 0, 2, kPlotHeight * 2 / 3), evaluation_, averaging, result);
    const std::vector<report::Scatter> scatters =
        report::UnitScatters(evaluation_, averaging, result);
    // Scatters fill two columns from row 2, below the two wide plots: the first goes to row 2,
    // column 0, the second to column 1, the third to row 3, column 0.
    for (std::size_t i = 0; i < scatters.size(); ++i) {
        QCustomPlot* plot =
            addPlot(2 + static_cast<int>(i / 2), static_cast<int>(i % 2), 1, kScatterSide);
        plot->setMinimumWidth(kScatterSide);
        report::FillScatter(*plot, scatters[i]);
    }
    // Naming waits until the plots are filled, because it reads the title from each plot's layout.
    for (QCustomPlot* plot : plots()) {
        NameByTitle(*plot);
        plot->replot();
    }
}

}  // namespace app
