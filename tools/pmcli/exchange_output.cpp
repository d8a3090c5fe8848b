#include "exchange_output.h"

#include <QJsonDocument>

#include "sensor_limits.h"
#include "modbus/hex_text.h"

namespace pmcli {
namespace {

QString Hex(const std::vector<std::uint8_t>& bytes) {
    QStringList parts;
    for (std::uint8_t b : bytes)
        parts << QString::fromStdString(modbus::FormatHex(b));
    return parts.join(' ');
}

QString TimeText(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

}  // namespace

QString TenthsText(std::uint16_t tenths) {
    return QString::fromStdString(modbus::FormatTenths(tenths, "."));
}

QString ExchangeText(const record::Exchange& exchange) {
    QString line = TimeText(exchange.time);
    const modbus::Judgement& j = exchange.judgement;
    if (j.verdict != modbus::Verdict::Ok) {
        line += QStringLiteral("  %1  %2").arg(exchange.key(), exchange.detail());
        return line;
    }
    for (int q = 0; q < modbus::kQuantities; ++q) {
        const auto quantity = static_cast<modbus::Quantity>(q);
        if (const std::optional<std::uint16_t> v = j.value(quantity)) {
            line += QStringLiteral("  %1 %2 %3")
                        .arg(QuantityName(quantity), TenthsText(*v), QuantityUnit(quantity));
        }
    }
    if (j.address)
        line += QStringLiteral("  address %1").arg(*j.address);
    if (exchange.latencyMs)
        line += QStringLiteral("  %1 ms").arg(*exchange.latencyMs, 0, 'f', 1);
    return line;
}

QJsonObject ExchangeJson(const record::Exchange& exchange) {
    QJsonObject o;
    o["time"] = TimeText(exchange.time);
    o["port"] = exchange.port;
    o["baud"] = exchange.baud;
    o["address"] = exchange.address();
    o["function"] = exchange.function();
    o["request"] = Hex(exchange.request);
    o["reply"] = Hex(exchange.reply);
    o["verdict"] = exchange.key();
    o["latency_ms"] = exchange.latencyMs ? QJsonValue(*exchange.latencyMs) : QJsonValue();
    for (int q = 0; q < modbus::kQuantities; ++q) {
        const auto quantity = static_cast<modbus::Quantity>(q);
        const std::optional<double> v = exchange.value(quantity);
        o[QuantityName(quantity)] = v ? QJsonValue(*v) : QJsonValue();
    }
    o["detail"] = exchange.detail();
    return o;
}

QString JsonLine(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace pmcli
