/*
 * Checks the request fields, builds a read frame from them and sends it through the serial port. A
 * click passes through validation, the request count, the comparison with the event count and the
 * port test, and any of these except the count can end it before a byte goes out. What the receive
 * side needs later, the reply's length and kind, is left in the shared form state. Polling calls
 * the same click handler from its timer, so these steps and their messages also run without a
 * user's click.
 */
#include "measure/measurement.h"

#include "form/field_numbers.h"
#include "form/request_steps.h"
#include "form/text_box.h"
#include "modbus/field_number.h"
#include "modbus/request_frames.h"

namespace measure {

using form::CaptionValue;
using form::NumberIn;

namespace {

// A field's byte: its value converted as the field requires, or 0 when that leaves 0..255.
std::uint8_t FrameByte(const QLineEdit& box, double (*convert)(double)) {
    const std::optional<double> value = NumberIn(box);
    if (!value)
        return 0;
    // 300 does not fit a byte and goes out as 0; 2.7 converted by IntegerPart goes out as 2.
    return modbus::ToFrameByte(convert(*value)).value_or(0);
}

}  // namespace

Measurement::Measurement(serial::SerialPort& MSComm1, form::FormState& state,
                         MeasurementControls controls, form::StatusIndicator& status,
                         form::MessageBoxes& messages)
    : MSComm1_(MSComm1), state_(state), c_(controls), status_(status), messages_(messages) {}

bool Measurement::fieldsAreValid() {
    // The register count is tested before the start register.
    const std::pair<QLineEdit*, const char*> numericTests[] = {
        {c_.txtStationID, "你输入的设备地址格式有误!"},
        {c_.txtFunID, "你输入的功能码格式有误!"},
        {c_.txtDataLength, "你输入的数据长度格式有误!"},
        {c_.txtStartID, "你输入的起始地址格式有误!"},
    };
    for (const auto& [box, message] : numericTests) {
        if (!NumberIn(*box)) {
            messages_.show({QString::fromUtf8(message)});
            return false;
        }
    }
    // The loop above has shown that the field is numeric, so the optional holds a value here. The
    // fraction is cut as it is for the frame, so the number tested is the number sent.
    const double count = modbus::IntegerPart(*NumberIn(*c_.txtDataLength));
    if (count < modbus::kMinRegisterCount || count > modbus::kMaxRegisterCount) {
        messages_.show({QStringLiteral("你输入的数据长度格式有误,正确的值应该为1-9!")});
        return false;
    }
    return true;
}

void Measurement::comDoOnceClick() {
    // Cleared ahead of the validation, so a refused request leaves no earlier sent text in the
    // state, while the reply box keeps its bytes.
    state_.SendText.clear();
    if (!fieldsAreValid())
        return;
    form::SetBoxText(*c_.txtState, {});

    const double requests = CaptionValue(*c_.lblCounter) + 1;
    // Format 'f' keeps large counts in plain digits; the default format would show 1000000 as
    // 1e+06, and this caption is read back as a number.
    c_.lblCounter->setText(QString::number(requests, 'f', 0));
    // More events than requests: a reply of an earlier request is still being counted.
    if (modbus::IntegerPart(CaptionValue(*c_.lblErrCounter)) > modbus::IntegerPart(requests)) {
        return;
    }

    if (!MSComm1_.PortOpen()) {
        messages_.show({QStringLiteral("打开串口出错，请确定串口是否已被占用")});
        status_.bringToFront(form::StatusImage::imgNotConnected);
        // Polling ticks skip the request while this is false; starting the polling again sets it.
        state_.PortReady = false;
        return;
    }
    status_.bringToFront(form::StatusImage::ImgYellow);
    form::PrepareForRequest(MSComm1_);

    const modbus::MeasurementFrame frame =
        modbus::BuildMeasurementFrame(FrameByte(*c_.txtStationID, modbus::IntegerPart),
                                      FrameByte(*c_.txtFunID, modbus::RoundHalfEven),
                                      FrameByte(*c_.txtStartID, modbus::IntegerPart),
                                      FrameByte(*c_.txtDataLength, modbus::IntegerPart));
    form::RecordCrc(state_, frame);
    // Length, threshold and kind are set before Output, because the receive handler decodes by the
    // kind it finds when the bytes arrive. Set afterwards, a quick reply could be decoded as the
    // previous kind.
    state_.ReplyLength = static_cast<std::int16_t>(modbus::ReplyLengthFor(frame[5]));
    MSComm1_.setRThreshold(state_.ReplyLength);
    state_.ReplyKind = modbus::ReplyKind::Measurement;
    // A write the port refuses is the serial layer's fault to report; the frame still shows.
    MSComm1_.Output(frame);
    form::ShowSentFrame(state_, *c_.txtCommand, frame);
}

}  // namespace measure
