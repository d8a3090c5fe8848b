#pragma once

#include <QDateTime>
#include <QWidget>
#include <optional>
#include <vector>
#include "widgets/hex_box.h"

#include "exchange/exchange.h"
#include "exchange/last_words.h"
#include "exchange/local_clock_text.h"
#include "form/handler_context.h"
#include "form/judged_reply.h"

namespace form {

struct ExchangeViewControls {
    widgets::HexBox* txtState;
    // The status indicator's images, which share one tooltip.
    std::vector<QWidget*> statusImages;
};

// What the window shows of each finished exchange: a reply that its deadline ended (its bytes
// in txtState, and what it may show), the grey of values it did not renew, and the last
// verdict in the tooltips of txtState and the status indicator.
class ExchangeView {
  public:
    ExchangeView(const HandlerContext& context, ExchangeViewControls controls);

    void finished(const exchange::Exchange& exchange);

  private:
    // "CRC 校验错误：收到 DF A4，应为 DF A5 · 12:03:04.120 · 31.2 ms", of the last exchange:
    // made when the reply box's tooltip or description is asked for, not at every exchange.
    QString summary();

    ExchangeViewControls controls_;
    FormModel& model_;
    exchange::LocalClockText clockText_;
    StatusIndicator& status_;
    const QString statusTipHead_;  // the images' own tooltip, above the verdict
    // What the last exchange's summary is made of: its verdict's words, shared with the
    // images' tooltip, its time and its latency.
    exchange::LastWords lastWords_{&exchange::Exchange::shownDetail};
    QDateTime lastTime_;
    std::optional<double> lastLatencyMs_;
};

}  // namespace form
