/*
 * Puts an exchange, or a JSON object, on one line. An exchange whose verdict is not Ok ends after
 * its key and detail, so values and latency are printed for good ones only.
 */
#include "exchange_output.h"

#include <QJsonDocument>

#include "modbus/tenths_text.h"
#include "reasons.h"
#include "record/record_fields.h"
#include "sensor_limits.h"

namespace pmcli {

QString TenthsText(std::uint16_t tenths) {
    return QString::fromStdString(modbus::FormatTenths(tenths, "."));
}

QString ExchangeText(const exchange::Exchange& exchange) {
    QString line = record::TimeText(exchange.time);
    const modbus::Judgement& j = exchange.judgement;
    if (j.verdict != modbus::Verdict::Ok) {
        line += QStringLiteral("  %1  %2").arg(exchange.key(), ExchangeDetail(exchange));
        return line;
    }
    for (int q = 0; q < modbus::kQuantities; ++q) {
        const auto quantity = static_cast<modbus::Quantity>(q);
        // A quantity without a value is passed over, not shown as 0.
        if (const std::optional<std::uint16_t> v = j.value(quantity)) {
            line += QStringLiteral("  %1 %2 %3")
                        .arg(QuantityName(quantity), TenthsText(*v), QuantityUnit(quantity));
        }
    }
    if (j.address)
        line += QStringLiteral("  address %1").arg(*j.address);
    // The latency is optional too; 12.34 prints as "12.3 ms".
    if (exchange.latencyMs)
        line += QStringLiteral("  %1 ms").arg(*exchange.latencyMs, 0, 'f', 1);
    return line;
}

QString JsonLine(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace pmcli
