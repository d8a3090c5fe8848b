#include "record/record_fields.h"

#include <cstdio>

#include "modbus/hex_text.h"
#include "modbus/reply_decoder.h"

namespace record {

// Every row carries a time: counted out of the epoch's milliseconds, it costs a tenth of
// QDateTime's own formatting.
QString TimeText(const QDateTime& time) {
    if (!time.isValid())
        return {};
    constexpr qint64 kMsPerDay = 86'400'000;
    constexpr qint64 kJulianDayOfEpoch = 2'440'588;
    const qint64 ms = time.toMSecsSinceEpoch();
    qint64 day = ms / kMsPerDay;
    qint64 inDay = ms % kMsPerDay;
    if (inDay < 0) {
        inDay += kMsPerDay;
        --day;
    }
    int year = 0, month = 0, dayOfMonth = 0;
    QDate::fromJulianDay(day + kJulianDayOfEpoch).getDate(&year, &month, &dayOfMonth);
    if (year < 0 || year > 9999)
        return time.toUTC().toString(Qt::ISODateWithMs);
    const int msOfDay = static_cast<int>(inDay);
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", year,
                                month, dayOfMonth, msOfDay / 3'600'000, msOfDay / 60'000 % 60,
                                msOfDay / 1000 % 60, msOfDay % 1000);
    return QString::fromLatin1(text, n);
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
