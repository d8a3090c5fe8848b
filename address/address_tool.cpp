/*
 * Turns the two address buttons into MODBUS request frames and puts them on the serial line. Both
 * handlers set the awaited reply kind in the shared form state, close the open exchange, build the
 * frame, record its CRC, set the receive threshold, show the frame and hand it to send. The change
 * handler checks both boxes first and leaves with a message when one is refused. The order
 * matters: the state and the threshold describe the reply before the request that causes it goes
 * out.
 */
#include "address/address_tool.h"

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

// An address box's number, its fraction dropped.
std::optional<double> AddressIn(const QLineEdit& box) {
    // A box without a number stays nullopt, so a caller can tell it from a typed 0, which has its
    // own refusal.
    const std::optional<double> value = form::NumberIn(box);
    if (!value)
        return std::nullopt;
    return modbus::IntegerPart(*value);
}

}  // namespace

AddressTool::AddressTool(const form::HandlerContext& context, AddressControls controls)
    : MSComm1_(context.MSComm1),
      state_(context.state),
      controls_(controls),
      status_(context.status),
      messages_(context.messages),
      tracker_(context.tracker) {}

void AddressTool::cmdReadAddClick() {
    state_.ReplyKind = modbus::ReplyKind::AddressRead;
    form::SetBoxText(*controls_.txtState, {});
    state_.SendText.clear();
    prepare();
    const modbus::AddressFrame frame = modbus::BuildAddressReadFrame();
    form::RecordCrc(state_, frame);
    MSComm1_.setRThreshold(modbus::kAddressReadThreshold);
    form::ShowSentFrame(state_, *controls_.txtCommand, frame);
    send(frame, modbus::ReplyKind::AddressRead);
}

void AddressTool::cmdChangeIDClick() {
    const std::optional<double> current = AddressIn(*controls_.txtSetID[0]);
    if (!current) {
        messages_.show({QCoreApplication::translate("AddressTool", "你输入的原设备地址格式有误!")});
        return;
    }
    const std::optional<double> next = AddressIn(*controls_.txtSetID[1]);
    if (!next) {
        messages_.show(
            {QCoreApplication::translate("AddressTool", "你输入的目标设备地址格式有误!")});
        return;
    }
    state_.SendText.clear();
    // The fraction is already gone: 0.5 arrives as 0 and is refused here. By now SendText has been
    // cleared, but the reply kind and the state box are still those of the last request.
    if (*current == 0 || *next == 0) {
        messages_.show({QCoreApplication::translate("AddressTool", kWrongAddress)});
        return;
    }
    // 250.9 was cut to 250 and passes, 251 does not.
    if (*next > kMaxNewAddress) {
        messages_.show({QCoreApplication::translate("AddressTool", kWrongAddress) + "!"});
        return;
    }
    // The current address is not bounded by 250, but each address travels in one byte:
    // what does not fit one is refused before anything changes.
    const std::optional<std::uint8_t> currentByte = modbus::ToFrameByte(*current);
    const std::optional<std::uint8_t> nextByte = modbus::ToFrameByte(*next);
    // A current address of 300 passes the checks above and stops here, because one byte ends at
    // 255.
    if (!currentByte || !nextByte) {
        messages_.show({QCoreApplication::translate("AddressTool", kWrongAddress)});
        return;
    }

    state_.ReplyKind = modbus::ReplyKind::AddressChange;
    form::SetBoxText(*controls_.txtState, {});
    prepare();
    const modbus::AddressFrame frame = modbus::BuildAddressChangeFrame(*currentByte, *nextByte);
    form::RecordCrc(state_, frame);
    // The stored length also serves as the receive threshold, so the two cannot disagree.
    state_.ReplyLength = modbus::kAddressChangeReplyLength;
    MSComm1_.setRThreshold(state_.ReplyLength);
    form::ShowSentFrame(state_, *controls_.txtCommand, frame);
    send(frame, modbus::ReplyKind::AddressChange);
}

void AddressTool::prepare() {
    tracker_.endOpen();
    form::PrepareForRequest(MSComm1_);
}

void AddressTool::send(std::span<const std::uint8_t> frame, modbus::ReplyKind awaited) {
    // With the port closed the frame is still on show in the command box, but nothing is sent,
    // counted or tracked.
    if (!MSComm1_.PortOpen()) {
        status_.bringToFront(form::StatusImage::imgNotConnected);
        return;
    }
    status_.bringToFront(form::StatusImage::imgConnected);
    MSComm1_.Output(frame);
    // Its reply is counted like a measurement's: counting the request too keeps the two
    // counts comparable.
    form::CountRequest(*controls_.lblCounter);
    // Begun after Output, so the tracker is told only of requests handed to the port.
    tracker_.begin(frame, awaited);
}

}  // namespace address
