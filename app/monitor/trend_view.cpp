#include "app/monitor/trend_view.h"

#include <QCoreApplication>

#include <qcustomplot.h>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/file_dialog_options.h"
#include "exchange/exchange.h"

namespace app {
namespace {

constexpr int kRedrawIntervalMs = 100;  // at most ten redraws a second
// A redraw that scans a long visible span (a day of points) waits longer for the next one,
// so that the trend never takes more than about a tenth of the window's time; and a redraw
// waits until the newest value has moved by a pixel.
constexpr int kMaxRedrawIntervalMs = 2000;

struct SeriesLook {
    const char* name;
    QColor colour;
    bool rightAxis;
};
const std::array<SeriesLook, TrendModel::kSeries> kSeriesLook = {{
    {"PM2.5", QColor(200, 40, 40), false},
    {"PM10", QColor(150, 90, 20), false},
    {QT_TRANSLATE_NOOP("Trend", "温度"), QColor(30, 90, 200), true},
    {QT_TRANSLATE_NOOP("Trend", "湿度"), QColor(20, 150, 120), true},
}};

QString Number(double v) {
    return std::isnan(v) ? QStringLiteral("-") : QString::number(v, 'f', 1);
}

// Each series' minimum, maximum and mean, two series a line; figure gives the text of one.
template <typename Figure>
QStringList SummaryLines(
    Figure figure, const std::array<TrendModel::SeriesSummary, TrendModel::kSeries>& summary) {
    QStringList lines;
    for (int s = 0; s < TrendModel::kSeries; s += 2) {
        QStringList pair;
        for (int t = s; t < std::min(s + 2, TrendModel::kSeries); ++t) {
            const TrendModel::SeriesSummary& m = summary[t];
            pair << QCoreApplication::translate("Trend", "%1 最小 %2 最大 %3 平均 %4")
                        .arg(QCoreApplication::translate("Trend", kSeriesLook[t].name),
                             figure(t, m.min), figure(t, m.max), figure(t, m.mean));
        }
        lines << pair.join(QStringLiteral("   "));
    }
    return lines;
}

}  // namespace

TrendView::TrendView(MonitorData& monitorData, QWidget* parent)
    : QWidget(parent),
      data_(monitorData),
      plot_(new QCustomPlot(this)),
      summaryLabel_(new QLabel(this)),
      followButton_(new QPushButton(QCoreApplication::translate("Trend", "跟随最新"), this)) {
    plot_->setObjectName(QStringLiteral("trendPlot"));
    summaryLabel_->setObjectName(QStringLiteral("trendSummary"));
    // Two series a line, as wide as the widest figures make it: figures that grow as values
    // come never widen the window.
    int summaryWidth = 0;
    for (const QString& line :
         SummaryLines([](int, double) { return QStringLiteral("-0000.0"); }, summary_)) {
        summaryWidth = std::max(summaryWidth, summaryLabel_->fontMetrics().horizontalAdvance(line));
    }
    summaryLabel_->setFixedWidth(summaryWidth + summaryLabel_->fontMetrics().averageCharWidth());
    followButton_->setObjectName(QStringLiteral("trendFollow"));
    auto* save = new QPushButton(QCoreApplication::translate("Trend", "保存图片…"), this);
    save->setObjectName(QStringLiteral("trendSavePng"));

    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    ticker->setDateTimeSpec(Qt::LocalTime);
    ticker->setDateTimeFormat(QStringLiteral("HH:mm:ss\nyyyy-MM-dd"));
    plot_->xAxis->setTicker(ticker);
    plot_->xAxis->setLabel(QCoreApplication::translate("Trend", "时间"));
    plot_->yAxis->setLabel(QStringLiteral("PM2.5 / PM10 (µg/m³)"));
    plot_->yAxis2->setLabel(QCoreApplication::translate("Trend", "温度 (°C) / 湿度 (%RH)"));
    plot_->yAxis2->setVisible(true);
    plot_->legend->setVisible(true);
    plot_->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
    for (int s = 0; s < TrendModel::kSeries; ++s) {
        QCPGraph* graph =
            plot_->addGraph(plot_->xAxis, kSeriesLook[s].rightAxis ? plot_->yAxis2 : plot_->yAxis);
        graph->setName(QCoreApplication::translate("Trend", kSeriesLook[s].name));
        graph->setPen(QPen(kSeriesLook[s].colour, 1.5));
        graph->setAdaptiveSampling(false);  // the model has decimated already
        graphs_[s] = graph;
    }
    plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    plot_->axisRect()->setRangeDrag(Qt::Horizontal);
    plot_->axisRect()->setRangeZoom(Qt::Horizontal);
    plot_->axisRect()->setRangeZoomAxes(plot_->xAxis, nullptr);
    plot_->axisRect()->setRangeDragAxes(plot_->xAxis, nullptr);
    const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    plot_->xAxis->setRange(now - kDefaultSpanMs / 1000.0, now);
    connect(plot_->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            [this] { userMovedRange(); });

    redraw_.setSingleShot(true);
    redraw_.setInterval(kRedrawIntervalMs);
    connect(&redraw_, &QTimer::timeout, this, &TrendView::redrawNow);
    connect(&data_, &MonitorData::trendChanged, this, &TrendView::scheduleRedraw);
    connect(followButton_, &QPushButton::clicked, this, &TrendView::follow);
    connect(save, &QPushButton::clicked, this, &TrendView::savePngAsked);
    followButton_->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(summaryLabel_);
    buttons->addStretch(1);
    buttons->addWidget(followButton_);
    buttons->addWidget(save);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(plot_, 1);
    layout->addLayout(buttons);
    showSummary();
}

void TrendView::add(const exchange::Exchange& exchange) {
    data_.add(exchange);
}

void TrendView::clear() {
    data_.clearTrend();
}

void TrendView::scheduleRedraw() {
    if (!redraw_.isActive())
        redraw_.start();
}

void TrendView::follow() {
    following_ = true;
    followButton_->setEnabled(false);
    redrawNow();
}

void TrendView::userMovedRange() {
    if (settingRange_ || !following_)
        return;
    following_ = false;
    followButton_->setEnabled(true);
    scheduleRedraw();
}

void TrendView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (stale_)
        scheduleRedraw();
}

void TrendView::redrawNow() {
    redraw_.stop();
    // Hidden (another tab, or the window closed): the data waits until it is seen.
    stale_ = !isVisible();
    if (stale_)
        return;
    QElapsedTimer cost;
    cost.start();
    // Following, the right edge is the newest exchange: a run of failures shows as a gap
    // growing at the right.
    if (following_ && data_.newestMs() > 0) {
        const double last = static_cast<double>(data_.newestMs()) / 1000.0;
        const double span = plot_->xAxis->range().size();
        settingRange_ = true;
        plot_->xAxis->setRange(last - span, last);
        settingRange_ = false;
    }
    const QCPRange range = plot_->xAxis->range();
    const int buckets = std::max(plot_->axisRect()->width(), 100);
    const TrendModel::Decimated shown =
        data_.trend().decimate(static_cast<qint64>(std::floor(range.lower * 1000.0)),
                               static_cast<qint64>(std::ceil(range.upper * 1000.0)), buckets);
    for (int s = 0; s < TrendModel::kSeries; ++s) {
        QVector<QCPGraphData> points;
        points.reserve(static_cast<qsizetype>(shown.series[s].size()));
        for (const TrendModel::DisplayPoint& p : shown.series[s])
            points.append(QCPGraphData(p.seconds, p.value));
        graphs_[s]->data()->set(points, true);
    }
    summary_ = shown.summary;
    plot_->yAxis->rescale(true);
    plot_->yAxis2->rescale(true);
    plot_->yAxis->scaleRange(1.1, plot_->yAxis->range().center());
    plot_->yAxis2->scaleRange(1.1, plot_->yAxis2->range().center());
    showSummary();
    plot_->replot(QCustomPlot::rpQueuedReplot);
    // The next redraw when the time axis has moved by about a pixel: sooner shows nothing new.
    const double msPerPixel = range.size() * 1000.0 / std::max(plot_->axisRect()->width(), 1);
    const double wait = std::max(10.0 * static_cast<double>(cost.elapsed()), msPerPixel);
    redraw_.setInterval(
        std::clamp(static_cast<int>(wait), kRedrawIntervalMs, kMaxRedrawIntervalMs));
}

void TrendView::showSummary() {
    summaryLabel_->setText(
        SummaryLines([](int, double v) { return Number(v); }, summary_).join('\n'));
}

QString TrendView::savePng(const QString& path) {
    redrawNow();
    // Written here rather than by the plot, which tells no reason for a failure.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && plot_->toPixmap().save(&file, "PNG") && file.flush())
        return {};
    return QCoreApplication::translate("Trend", "无法保存图片 %1：%2")
        .arg(QDir::toNativeSeparators(path), file.errorString());
}

void TrendView::savePngAsked() {
    const QString path = QFileDialog::getSaveFileName(
        this, QCoreApplication::translate("Trend", "保存图片"), QStringLiteral("pmtest-trend.png"),
        QStringLiteral("PNG (*.png)"), nullptr, FileDialogOptions());
    if (path.isEmpty())
        return;
    const QString failure = savePng(path);
    if (!failure.isEmpty())
        emit saveFailed(failure);
}

}  // namespace app
