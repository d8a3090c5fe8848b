#include "record/record_fields.h"

#include "modbus/hex_text.h"
#include "modbus/reply_decoder.h"

namespace record {

QString TimeText(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QString HexText(const std::vector<std::uint8_t>& bytes) {
    const std::string text = modbus::ReceivedBytesText(bytes);
    return QString::fromLatin1(text.empty() ? text : text.substr(1));
}

QString LatencyText(const std::optional<double>& ms) {
    return ms ? QString::number(*ms, 'f', 3) : QString();
}

QString ValueText(const Exchange& exchange, modbus::Quantity quantity) {
    if (!exchange.value(quantity))
        return {};
    return QString::fromStdString(modbus::FormatTenths(*exchange.judgement.value(quantity), "."));
}

}  // namespace record
