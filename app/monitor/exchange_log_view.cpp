/*
 * Puts the failures-only filter between the exchange model and the table, so the switch changes
 * what is shown without touching the model's rows. The rest is column layout and scrolling. The
 * flag atBottom_, shared by the scroll bar's two handlers and the switch, decides whether a
 * growing table stays at its newest row.
 */
#include "app/monitor/exchange_log_view.h"

#include <QCoreApplication>

#include <QCheckBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace app {

ExchangeLogView::ExchangeLogView(ExchangeLogModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      table_(new QTableView(this)),
      failuresOnly_(new QCheckBox(QCoreApplication::translate("ExchangeLog", "只显示失败"), this)) {
    table_->setObjectName(QStringLiteral("exchangeTable"));
    failuresOnly_->setObjectName(QStringLiteral("failuresOnly"));
    filter_.setSourceModel(&model_);
    table_->setModel(&filter_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setWordWrap(false);
    table_->setAlternatingRowColors(false);
    // Fixed row heights: a new row never measures the others.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->verticalHeader()->hide();
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    // Widths are counted in digits of the table's font, so they scale with it: a digit 7 pixels
    // wide gives Time 98 pixels.
    const int digit = table_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    table_->setColumnWidth(ExchangeLogModel::Time, digit * 14);
    table_->setColumnWidth(ExchangeLogModel::Request, digit * 28);
    table_->setColumnWidth(ExchangeLogModel::Reply, digit * 42);
    table_->setColumnWidth(ExchangeLogModel::Verdict, digit * 40);
    header->setSectionResizeMode(ExchangeLogModel::Verdict, QHeaderView::Stretch);
    table_->setColumnWidth(ExchangeLogModel::Latency, digit * 10);

    // Follow the newest row while the view is at the bottom; scrolling up stops it.
    QScrollBar* bar = table_->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { atBottom_ = value >= bar->maximum(); });
    // A new row raises the maximum but not the value, so atBottom_ still tells where the view was:
    // at 100 of 100, a new maximum of 103 moves it to 103, while at 60 it stays.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
        if (atBottom_)
            bar->setValue(max);
    });
    connect(failuresOnly_, &QCheckBox::toggled, this, [this](bool on) {
        filter_.setFailuresOnly(on);
        table_->scrollToBottom();
        // Set even if the user had scrolled up, so switching the filter resumes following.
        atBottom_ = true;
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_, 1);
    layout->addWidget(failuresOnly_);
}

}  // namespace app
