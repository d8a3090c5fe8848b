#include "measure/polling.h"

#include "form/field_numbers.h"
#include "modbus/field_number.h"

namespace measure {

using form::CaptionValue;
using form::NumberIn;

namespace {

// One text for both faults of the period: it names the range that is really accepted.
const char kPeriodMessage[] = "你输入的定时时长格式有误，应该为数字，值范围为50-60000!";

}  // namespace

Polling::Polling(const form::HandlerContext& context, Measurement& measurement,
                 PollingControls controls)
    : measurement_(measurement),
      state_(context.state),
      controls_(controls),
      messages_(context.messages),
      tracker_(context.tracker) {
    QObject::connect(&Timer2_, &PollTimer::Timer, [this] { Timer2Timer(); });
}

void Polling::cmdOneMClick() {
    // The counts restart even when the period is then refused.
    controls_.lblCounter->setText(QStringLiteral("1"));
    controls_.lblErrCounter->setText(QStringLiteral("1"));
    state_.ReceiveCount = 1;
    state_.CountedRequest = tracker_.requestNumber();
    if (countersRestarted_)
        countersRestarted_();

    const std::optional<double> period = NumberIn(*controls_.txtTimerSet);
    if (!period || modbus::IntegerPart(*period) < kMinPeriodMs ||
        modbus::IntegerPart(*period) > kMaxPeriodMs) {
        messages_.show({QString::fromUtf8(kPeriodMessage)});
        return;
    }
    state_.PortReady = true;
    Timer2_.setInterval(
        std::chrono::milliseconds(static_cast<long long>(modbus::RoundHalfEven(*period))));
    Timer2_.setEnabled(true);
}

void Polling::cmdStopOnceClick() {
    Timer2_.setEnabled(false);
}

void Polling::Timer2Timer() {
    // A tick that falls due while a message box is open is dropped, so a wrong field gives
    // one box at a time.
    if (messages_.showing())
        return;
    if (!NumberIn(*controls_.txtDataLength))
        controls_.txtDataLength->setText(QStringLiteral("1"));
    if (CaptionValue(*controls_.lblCounter) > kMaxRequestCount)
        controls_.lblCounter->setText(QStringLiteral("0"));
    if (state_.PortReady)
        measurement_.comDoOnceClick();
}

}  // namespace measure
