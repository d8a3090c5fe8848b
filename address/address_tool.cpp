#include "address/address_tool.h"

#include "modbus/field_number.h"
#include "modbus/request_frames.h"
#include "serial/request_line.h"
#include "serial/text_box.h"

namespace address {
namespace {

const char kWrongAddress[] = "请指定正确的设备地址，正确值范围为1-250";
constexpr double kMaxNewAddress = 250;

std::optional<double> AddressIn(const QLineEdit& box) {
    const std::optional<double> value = modbus::ParseNumber(box.text().toStdString());
    if (!value)
        return std::nullopt;
    return modbus::IntegerPart(*value);
}

}  // namespace

AddressTool::AddressTool(serial::SerialPort& MSComm1, serial::LinkState& state,
                         AddressControls controls, serial::StatusIndicator& status,
                         serial::MessageSink& messages)
    : MSComm1_(MSComm1), state_(state), c_(controls), status_(status), messages_(messages) {}

void AddressTool::cmdReadAddClick() {
    state_.ReplyKind = modbus::ReplyKind::AddressRead;
    serial::SetBoxText(*c_.txtState, {});
    state_.SendText.clear();
    serial::PrepareForRequest(MSComm1_);
    const modbus::AddressFrame frame = modbus::BuildAddressReadFrame();
    serial::RecordCrc(state_, frame);
    MSComm1_.setRThreshold(modbus::kAddressReadThreshold);
    serial::ShowSentFrame(state_, *c_.txtCommand, frame);
    send(frame);
}

void AddressTool::cmdChangeIDClick() {
    const std::optional<double> current = AddressIn(*c_.txtSetID[0]);
    if (!current) {
        messages_.show({QStringLiteral("你输入的原设备地址格式有误!")});
        return;
    }
    const std::optional<double> next = AddressIn(*c_.txtSetID[1]);
    if (!next) {
        messages_.show({QStringLiteral("你输入的目标设备地址格式有误!")});
        return;
    }
    state_.SendText.clear();
    if (*current == 0 || *next == 0) {
        messages_.show({QString::fromUtf8(kWrongAddress)});
        return;
    }
    if (*next > kMaxNewAddress) {
        messages_.show({QString::fromUtf8(kWrongAddress) + "!"});
        return;
    }
    // The current address is not bounded by 250, but each address travels in one byte:
    // what does not fit one is refused before anything changes.
    const std::optional<std::uint8_t> currentByte = modbus::ToFrameByte(*current);
    const std::optional<std::uint8_t> nextByte = modbus::ToFrameByte(*next);
    if (!currentByte || !nextByte) {
        messages_.show({QString::fromUtf8(kWrongAddress)});
        return;
    }

    state_.ReplyKind = modbus::ReplyKind::AddressChange;
    serial::SetBoxText(*c_.txtState, {});
    serial::PrepareForRequest(MSComm1_);
    const modbus::AddressFrame frame = modbus::BuildAddressChangeFrame(*currentByte, *nextByte);
    serial::RecordCrc(state_, frame);
    state_.ReplyLength = modbus::kAddressChangeReplyLength;
    MSComm1_.setRThreshold(state_.ReplyLength);
    serial::ShowSentFrame(state_, *c_.txtCommand, frame);
    send(frame);
}

void AddressTool::send(std::span<const std::uint8_t> frame) {
    if (!MSComm1_.PortOpen()) {
        status_.bringToFront(serial::StatusImage::imgNotConnected);
        return;
    }
    status_.bringToFront(serial::StatusImage::imgConnected);
    MSComm1_.Output(frame);
}

}  // namespace address
