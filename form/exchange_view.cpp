#include "form/exchange_view.h"

#include <QCoreApplication>

#include "form/text_box.h"
#include "modbus/hex_text.h"

namespace form {

ExchangeView::ExchangeView(const HandlerContext& context, ExchangeViewControls controls)
    : controls_(std::move(controls)),
      model_(context.model),
      status_(context.status),
      statusTipHead_(QCoreApplication::translate("ExchangeView", "数据采集通讯状态指示\n")) {
    QObject::connect(&context.runner, &exchange::ExchangeRunner::finished, controls_.txtState,
                     [this](const exchange::Exchange& exchange) { finished(exchange); });
    controls_.txtState->setDescriber([this] { return summary(); });
}

QString ExchangeView::summary() {
    if (!lastTime_.isValid())
        return {};  // no exchange yet
    QString text = lastWords_.text() + QStringLiteral(" · ") + clockText_(lastTime_);
    if (lastLatencyMs_) {
        // As arg() would format it, without its pass through the placeholders.
        text += QStringLiteral(" · ");
        text += QString::number(*lastLatencyMs_, 'f', 1);
        text += QStringLiteral(" ms");
    }
    return text;
}

void ExchangeView::finished(const exchange::Exchange& exchange) {
    if (exchange.kind != exchange::EntryKind::Exchange)
        return;
    const modbus::Judgement& judgement = exchange.judgement;
    // The receive event never came for what waited below its threshold (a short reply, an
    // exception): the deadline shows it, counting no event.
    if (exchange.endedAtDeadline && !exchange.reply.empty()) {
        SetBoxText(*controls_.txtState,
                   QString::fromLatin1(modbus::ReceivedBytesText(exchange.reply)));
        if (judgement.showsValues()) {
            ShowJudgedReply(model_, judgement);
            status_.bringToFront(StatusImage::imgConnected);
        }
    }
    if (exchange.awaited == modbus::ReplyKind::Measurement) {
        for (int box = 0; box < modbus::kValueBoxes; ++box) {
            const bool renewed = judgement.showsValues() &&
                                 judgement.value(static_cast<modbus::Quantity>(box)).has_value();
            if (!renewed)
                model_.markStale(box);
        }
        model_.valuesDone();
    }
    lastTime_ = exchange.time;
    lastLatencyMs_ = exchange.latencyMs;
    // Polling repeats the same verdict: the images keep their tooltip then.
    if (!lastWords_.take(exchange))
        return;
    const QString statusTip = statusTipHead_ + lastWords_.text();
    for (QWidget* image : controls_.statusImages)
        image->setToolTip(statusTip);
}

}  // namespace form
