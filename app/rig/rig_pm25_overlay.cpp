/*
 * Plots PM2.5 against time, one graph for each sensor, with graphs_ indexed by the sensor's row
 * number. add() stores a point and trims its line even while the window is hidden; drawing is left
 * to redraw(), which a single-shot timer calls after a burst of points. showEvent() redraws at
 * once, so points that came while hidden appear on opening.
 */
#include "app/rig/rig_pm25_overlay.h"

#include <qcustomplot.h>
#include <QVBoxLayout>

#include "app/paint_coalescer.h"
#include "exchange/exchange.h"

namespace app {
namespace {

// Bounds both the points a line keeps and the width of the time axis.
constexpr double kSpanSeconds = 600;

// Sensors 0, 1, 2 and 3 get the hues 0, 137, 274 and 51 (411 - 360).
QColor LineColour(int sensor) {
    // Hues apart by the golden angle: neighbours never look alike.
    const int hue = (sensor * 137) % 360;
    return QColor::fromHsv(hue, 200, 190);
}

}  // namespace

RigPm25Overlay::RigPm25Overlay(QWidget* parent)
    : QWidget(parent, Qt::Window),
      plot_(new QCustomPlot(this)),
      newest_(static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0) {
    setObjectName(QStringLiteral("rigPm25Overlay"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("多路测试：全部 PM2.5"));
    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    ticker->setDateTimeSpec(Qt::LocalTime);
    ticker->setDateTimeFormat(QStringLiteral("HH:mm:ss"));
    plot_->xAxis->setTicker(ticker);
    plot_->xAxis->setLabel(tr("时间"));
    plot_->yAxis->setLabel(tr("PM2.5 (µg/m³)"));
    plot_->legend->setVisible(true);
    plot_->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(plot_);
    resize(760, 420);
    redraw_.setSingleShot(true);
    redraw_.setInterval(PaintCoalescer::kFrameInterval);
    connect(&redraw_, &QTimer::timeout, this, &RigPm25Overlay::redraw);
}

void RigPm25Overlay::setSensors(const QStringList& labels) {
    plot_->clearGraphs();
    // clearGraphs() has deleted the graphs, so the pointers to them must go too.
    graphs_.clear();
    for (int i = 0; i < labels.size(); ++i) {
        QCPGraph* graph = plot_->addGraph();
        graph->setName(labels[i]);
        graph->setPen(QPen(LineColour(i), 1.5));
        graphs_.push_back(graph);
    }
    redraw();
}

void RigPm25Overlay::add(int sensor, const exchange::Exchange& exchange) {
    if (sensor < 0 || sensor >= static_cast<int>(graphs_.size()))
        return;
    const std::optional<double> pm25 = exchange.value(modbus::Quantity::Pm25);
    if (exchange.kind != exchange::EntryKind::Exchange || !exchange.judgement.showsValues() ||
        !pm25)
        return;
    const double t = static_cast<double>(exchange.time.toMSecsSinceEpoch()) / 1000.0;
    QCPGraph* graph = graphs_[static_cast<std::size_t>(sensor)];
    graph->addData(t, *pm25);
    // Each line is trimmed by its own newest point: one at 1000 s drops what is older than 400 s.
    // A silent sensor keeps its old points.
    graph->data()->removeBefore(t - kSpanSeconds);
    newest_ = std::max(newest_, t);
    // A running timer is not restarted, or steady exchanges would put the redraw off forever.
    if (isVisible() && !redraw_.isActive())
        redraw_.start();
}

int RigPm25Overlay::points(int sensor) const {
    if (sensor < 0 || sensor >= static_cast<int>(graphs_.size()))
        return 0;
    return graphs_[static_cast<std::size_t>(sensor)]->dataCount();
}

void RigPm25Overlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    redraw();
}

void RigPm25Overlay::redraw() {
    // A direct call makes a waiting redraw needless.
    redraw_.stop();
    if (!isVisible())
        return;
    plot_->xAxis->setRange(newest_ - kSpanSeconds, newest_);
    plot_->yAxis->rescale();
    const QCPRange y = plot_->yAxis->range();
    // The axis takes in zero and reaches at least 10, with a tenth of headroom: values from 12 to
    // 40 give 0 to 44.
    plot_->yAxis->setRange(std::min(0.0, y.lower), std::max(10.0, y.upper * 1.1));
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace app
