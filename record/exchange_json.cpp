/*
 * Builds a flat JSON object from one exchange, taking the time and hex texts from the functions
 * the CSV record uses. Absent numbers become explicit nulls, so the object has the same fourteen
 * keys for every exchange.
 */
#include "record/exchange_json.h"

#include <cmath>

#include "record/record_fields.h"

namespace record {
namespace {

// A negative number stands for a missing one; zero is kept as a number.
QJsonValue Number(int n) {
    return n < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(n);
}

QJsonValue Optional(const std::optional<double>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

}  // namespace

// Scaling by 1000 before rounding keeps three decimals: 12.34567 becomes 12345.67, then 12346,
// then 12.346.
double LatencyForJson(double ms) {
    return std::round(ms * 1000.0) / 1000.0;
}

QJsonObject ExchangeToJson(const exchange::Exchange& e) {
    // Stays empty without a latency, so that the field ends as null rather than 0.
    std::optional<double> latency;
    if (e.latencyMs)
        latency = LatencyForJson(*e.latencyMs);
    return QJsonObject{
        {QStringLiteral("time"), TimeText(e.time)},
        {QStringLiteral("port"), e.port},
        {QStringLiteral("baud"), e.baud > 0 ? QJsonValue(e.baud) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("address"), Number(e.address())},
        {QStringLiteral("function"), Number(e.function())},
        {QStringLiteral("request"), HexText(e.request)},
        {QStringLiteral("reply"), HexText(e.reply)},
        {QStringLiteral("verdict"), e.key()},
        {QStringLiteral("latency_ms"), Optional(latency)},
        {QStringLiteral("pm25"), Optional(e.value(modbus::Quantity::Pm25))},
        {QStringLiteral("pm10"), Optional(e.value(modbus::Quantity::Pm10))},
        {QStringLiteral("temperature"), Optional(e.value(modbus::Quantity::Temperature))},
        {QStringLiteral("humidity"), Optional(e.value(modbus::Quantity::Humidity))},
        {QStringLiteral("detail"), e.detail()},
    };
}

}  // namespace record
