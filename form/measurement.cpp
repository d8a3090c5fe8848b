#include "form/measurement.h"

#include <QCoreApplication>

#include <tuple>

#include "form/port_message.h"
#include "form/request_steps.h"
#include "form/text_box.h"
#include "modbus/field_number.h"
#include "modbus/request_frames.h"

namespace measure {

using Field = form::FormModel::Field;

namespace {

// A field's byte: its value converted as the field requires (tested to fit before).
std::uint8_t FrameByte(std::optional<double> number, double (*convert)(double)) {
    return modbus::ToFrameByte(convert(number.value_or(0))).value_or(0);
}

}  // namespace

Measurement::Measurement(const form::HandlerContext& context, MeasurementControls controls)
    : MSComm1_(context.MSComm1),
      state_(context.state),
      model_(context.model),
      controls_(controls),
      status_(context.status),
      messages_(context.messages),
      runner_(context.runner) {}

bool Measurement::fieldsAreValid() {
    // The register count is tested before the start register.
    const std::pair<Field, const char*> numericTests[] = {
        {Field::StationID, QT_TRANSLATE_NOOP("Measurement", "你输入的设备地址格式有误!")},
        {Field::FunID, QT_TRANSLATE_NOOP("Measurement", "你输入的功能码格式有误!")},
        {Field::DataLength, QT_TRANSLATE_NOOP("Measurement", "你输入的数据长度格式有误!")},
        {Field::StartAdd, QT_TRANSLATE_NOOP("Measurement", "你输入的起始地址格式有误!")},
    };
    for (const auto& [field, message] : numericTests) {
        if (!model_.number(field)) {
            messages_.show({QCoreApplication::translate("Measurement", message)});
            return false;
        }
    }
    const double count = modbus::IntegerPart(*model_.number(Field::DataLength));
    if (count < modbus::kMinRegisterCount || count > modbus::kMaxRegisterCount) {
        messages_.show({QCoreApplication::translate(
            "Measurement", "你输入的数据长度格式有误,正确的值应该为1-9!")});
        return false;
    }
    // Each of these travels in one byte: a value that does not fit is refused, not sent as 0.
    const std::tuple<Field, double (*)(double), const char*> byteTests[] = {
        {Field::StationID, modbus::IntegerPart,
         QT_TRANSLATE_NOOP("Measurement", "你输入的设备地址格式有误,正确的值应该为0-255!")},
        {Field::FunID, modbus::RoundHalfEven,
         QT_TRANSLATE_NOOP("Measurement", "你输入的功能码格式有误,正确的值应该为0-255!")},
        {Field::StartAdd, modbus::IntegerPart,
         QT_TRANSLATE_NOOP("Measurement", "你输入的起始地址格式有误,正确的值应该为0-255!")},
    };
    for (const auto& [field, convert, message] : byteTests) {
        if (!modbus::ToFrameByte(convert(*model_.number(field)))) {
            messages_.show({QCoreApplication::translate("Measurement", message)});
            return false;
        }
    }
    return true;
}

void Measurement::comDoOnceClick() {
    state_.SendText.clear();
    if (!fieldsAreValid())
        return;
    form::SetBoxText(*controls_.txtState, {});

    if (!model_.port().open) {
        messages_.show({form::WithPortReason(
            QCoreApplication::translate("Measurement", "打开串口出错，请确定串口是否已被占用"),
            MSComm1_)});
        status_.bringToFront(form::StatusImage::imgNotConnected);
        state_.PortReady = false;
        return;
    }
    // The previous exchange ends first, with whatever its reply left in the buffer; the
    // frame is made from the fields as that leaves them. A write the port refuses is the
    // serial layer's fault to report; the frame still shows.
    modbus::MeasurementFrame frame{};
    runner_.send(
        [this, &frame] {
            frame = modbus::BuildMeasurementFrame(
                FrameByte(model_.number(Field::StationID), modbus::IntegerPart),
                FrameByte(model_.number(Field::FunID), modbus::RoundHalfEven),
                FrameByte(model_.number(Field::StartAdd), modbus::IntegerPart),
                FrameByte(model_.number(Field::DataLength), modbus::IntegerPart));
            form::RecordCrc(state_, frame);
            state_.ReplyLength = static_cast<std::int16_t>(modbus::ReplyLengthFor(frame[5]));
            state_.ReplyKind = modbus::ReplyKind::Measurement;
            return exchange::SensorRequest{
                {frame.begin(), frame.end()}, state_.ReplyKind, state_.ReplyLength};
        },
        [this] { status_.bringToFront(form::StatusImage::ImgYellow); });
    // Counted as the tracker counts it: a request written, never one held back or refused.
    model_.countRequest();
    form::ShowSentFrame(state_, *controls_.txtCommand, frame);
}

}  // namespace measure
