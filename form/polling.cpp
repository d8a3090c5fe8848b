#include "form/polling.h"

#include <QCoreApplication>

#include "modbus/field_number.h"

namespace measure {

using namespace std::chrono_literals;
using Field = form::FormModel::Field;

namespace {

// One text for both faults of the period: it names the range that is really accepted.
const char kPeriodMessage[] =
    QT_TRANSLATE_NOOP("Polling", "你输入的定时时长格式有误，应该为数字，值范围为50-60000!");

}  // namespace

Polling::Polling(const form::HandlerContext& context, Measurement& measurement)
    : measurement_(measurement),
      state_(context.state),
      model_(context.model),
      messages_(context.messages),
      tracker_(context.tracker) {
    QObject::connect(&Timer2_, &PollTimer::Timer, [this] { Timer2Timer(); });
    held_.setSingleShot(true);
    held_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&held_, &QTimer::timeout, [this] { takeTick(); });
    // A whole reply frees the line: the held tick goes next, once the receive handler is done
    // with that reply.
    QObject::connect(&context.runner, &exchange::ExchangeRunner::finished, &held_, [this] {
        if (held_.isActive())
            held_.start(0);
    });
}

void Polling::cmdOneMClick() {
    held_.stop();
    // The counts restart even when the period is then refused.
    model_.setRequestCount(1);
    model_.setReceiveCount(1);
    state_.CountedRequest = tracker_.requestNumber();
    if (countersRestarted_)
        countersRestarted_();

    const std::optional<double> period = model_.number(Field::TimerSet);
    if (!period || modbus::IntegerPart(*period) < kMinPeriodMs ||
        modbus::IntegerPart(*period) > kMaxPeriodMs) {
        messages_.show({QCoreApplication::translate("Polling", kPeriodMessage)});
        return;
    }
    state_.PortReady = true;
    Timer2_.setInterval(
        std::chrono::milliseconds(static_cast<long long>(modbus::RoundHalfEven(*period))));
    Timer2_.setEnabled(true);
}

void Polling::cmdStopOnceClick() {
    held_.stop();
    Timer2_.setEnabled(false);
}

void Polling::Timer2Timer() {
    if (!holdEarlyTick())
        takeTick();
}

// A timer keeps its phase: a tick that came late (the loop was busy drawing, say) is followed
// by one that comes as much sooner, and that one would cut short the reply to the late
// request. Such an early tick waits until that reply is whole or a period has passed since
// its request, so that the line sees the requests no closer than the period, whatever else
// the program does. A tick on time sends at once, as it always did: a period shorter than the
// sensor's reply still discards the unfinished reply.
bool Polling::holdEarlyTick() {
    const std::optional<std::chrono::nanoseconds> since = tracker_.sinceRequest();
    if (!since)
        return false;
    const std::chrono::nanoseconds period = Timer2_.interval();
    // Timers wake a little off their time: only a tick markedly early is held.
    const std::chrono::nanoseconds early = std::max<std::chrono::nanoseconds>(period / 10, 1ms);
    if (*since >= period - early)
        return false;
    held_.start(std::chrono::ceil<std::chrono::milliseconds>(period - *since));
    return true;
}

void Polling::takeTick() {
    held_.stop();
    // A tick that falls due while a message box is open is dropped, so a wrong field gives
    // one box at a time.
    if (messages_.showing())
        return;
    if (!model_.number(Field::DataLength))
        model_.setField(Field::DataLength, QStringLiteral("1"));
    if (model_.requestCount() > kMaxRequestCount)
        model_.setRequestCount(0);
    if (state_.PortReady)
        measurement_.comDoOnceClick();
}

}  // namespace measure
