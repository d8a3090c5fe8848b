#pragma once

#include <QWidget>

#include "monitor_data/exchange_log_model.h"

class QCheckBox;
class QTableView;

namespace app {

// 通讯记录: the table of exchanges, newest at the bottom and followed unless the user has
// scrolled up, with the failures-only switch.
class ExchangeLogView : public QWidget {
    Q_OBJECT

  public:
    // Shows model, which is fed whether the view exists or not.
    explicit ExchangeLogView(ExchangeLogModel& model, QWidget* parent = nullptr);

    void add(const exchange::Exchange& exchange) { model_.add(exchange); }
    ExchangeLogModel& model() { return model_; }
    FailuresOnlyFilter& filter() { return filter_; }
    QTableView& table() { return *table_; }
    QCheckBox& failuresOnly() { return *failuresOnly_; }

  private:
    ExchangeLogModel& model_;
    FailuresOnlyFilter filter_;
    QTableView* table_;
    QCheckBox* failuresOnly_;
    bool atBottom_ = true;
};

}  // namespace app
