/*
 * Carries out the two address commands, reading a sensor's address and changing it. Each one sets
 * the shared form state, builds a frame, records its CRC, shows it, and passes it to send(), which
 * hands it to the runner and counts it if it was written. The change first checks both fields, and
 * each refusal shows a message and returns before a frame is built.
 */
#include "form/address_tool.h"

#include <QCoreApplication>

#include "form/field_numbers.h"
#include "form/request_steps.h"
#include "form/text_box.h"
#include "modbus/field_number.h"
#include "modbus/request_frames.h"

namespace address {
namespace {

const char kWrongAddress[] =
    QT_TRANSLATE_NOOP("AddressTool", "请指定正确的设备地址，正确值范围为1-250");
constexpr double kMaxNewAddress = 250;

// An address field's number, its fraction dropped.
std::optional<double> AddressIn(const QString& text) {
    // Text that is not a number gives an empty result, which the caller reports as a format error.
    // "12.7" becomes 12, and "0.5" becomes 0, which the zero check then refuses.
    const std::optional<double> value = form::NumberIn(text);
    if (!value)
        return std::nullopt;
    return modbus::IntegerPart(*value);
}

}  // namespace

AddressTool::AddressTool(const form::HandlerContext& context, AddressControls controls)
    : state_(context.state),
      model_(context.model),
      controls_(controls),
      status_(context.status),
      messages_(context.messages),
      runner_(context.runner) {}

void AddressTool::cmdReadAddClick() {
    state_.ReplyKind = modbus::ReplyKind::AddressRead;
    form::SetBoxText(*controls_.txtState, {});
    state_.SendText.clear();
    const modbus::AddressFrame frame = modbus::BuildAddressReadFrame();
    form::RecordCrc(state_, frame);
    form::ShowSentFrame(state_, *controls_.txtCommand, frame);
    // The threshold goes along as the reply length; state_.ReplyLength keeps its earlier value
    // here, unlike in the address change.
    send({{frame.begin(), frame.end()},
          modbus::ReplyKind::AddressRead,
          modbus::kAddressReadThreshold});
}

void AddressTool::cmdChangeIDClick() {
    const std::optional<double> current =
        AddressIn(model_.field(form::FormModel::Field::CurrentAddress));
    if (!current) {
        messages_.show({QCoreApplication::translate("AddressTool", "你输入的原设备地址格式有误!")});
        return;
    }
    const std::optional<double> next = AddressIn(model_.field(form::FormModel::Field::NewAddress));
    if (!next) {
        messages_.show(
            {QCoreApplication::translate("AddressTool", "你输入的目标设备地址格式有误!")});
        return;
    }
    // Reached only when both fields are numbers: a format error leaves SendText as it was, a
    // refusal from here on finds it cleared.
    state_.SendText.clear();
    if (*current == 0 || *next == 0) {
        messages_.show({QCoreApplication::translate("AddressTool", kWrongAddress)});
        return;
    }
    // Bounds the new address only. A current address of 251 passes, and a negative number in
    // either field gets as far as the byte conversion below.
    if (*next > kMaxNewAddress) {
        messages_.show({QCoreApplication::translate("AddressTool", kWrongAddress) + "!"});
        return;
    }
    // The current address is not bounded by 250, but each address travels in one byte:
    // what does not fit one is refused before anything changes.
    const std::optional<std::uint8_t> currentByte = modbus::ToFrameByte(*current);
    const std::optional<std::uint8_t> nextByte = modbus::ToFrameByte(*next);
    if (!currentByte || !nextByte) {
        messages_.show({QCoreApplication::translate("AddressTool", kWrongAddress)});
        return;
    }

    // No check follows, so the reply kind and the reply box change only for a request that will be
    // handed to the runner.
    state_.ReplyKind = modbus::ReplyKind::AddressChange;
    form::SetBoxText(*controls_.txtState, {});
    const modbus::AddressFrame frame = modbus::BuildAddressChangeFrame(*currentByte, *nextByte);
    form::RecordCrc(state_, frame);
    state_.ReplyLength = modbus::kAddressChangeReplyLength;
    form::ShowSentFrame(state_, *controls_.txtCommand, frame);
    send({{frame.begin(), frame.end()}, modbus::ReplyKind::AddressChange, state_.ReplyLength});
}

// The open exchange ends even when the port is closed; nothing is written then.
void AddressTool::send(const exchange::SensorRequest& request) {
    // The callback captures this, so the tool must still exist whenever the runner calls it.
    const bool written =
        runner_.send(request, [this] { status_.bringToFront(form::StatusImage::imgConnected); });
    if (!written) {
        status_.bringToFront(form::StatusImage::imgNotConnected);
        return;
    }
    // Its reply is counted like a measurement's: counting the request too keeps the two
    // counts comparable.
    model_.countRequest();
}

}  // namespace address
