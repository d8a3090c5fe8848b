#include "record/record_fields.h"

#include "exchange/digits.h"
#include "modbus/hex_text.h"
#include "modbus/tenths_text.h"

namespace record {

// Every row carries a time: counted out of the epoch's milliseconds and written digit by
// digit, it costs a small part of QDateTime's own formatting.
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
    QString text;
    text.reserve(24);
    exchange::AppendDigits(text, year, 4);
    text.append(QLatin1Char('-'));
    exchange::AppendDigits(text, month, 2);
    text.append(QLatin1Char('-'));
    exchange::AppendDigits(text, dayOfMonth, 2);
    text.append(QLatin1Char('T'));
    exchange::AppendTimeOfDay(text, msOfDay);
    text.append(QLatin1Char('Z'));
    return text;
}

QString HexText(const std::vector<std::uint8_t>& bytes) {
    // Without the blank in front of the first byte.
    const std::string text = modbus::ReceivedBytesText(bytes);
    return text.empty() ? QString()
                        : QString::fromLatin1(text.data() + 1, qsizetype(text.size() - 1));
}

QString LatencyText(const std::optional<double>& ms) {
    return ms ? QString::number(*ms, 'f', 3) : QString();
}

QString ValueText(const exchange::Exchange& exchange, modbus::Quantity quantity) {
    if (!exchange.value(quantity))
        return {};
    return QString::fromStdString(modbus::FormatTenths(*exchange.judgement.value(quantity), "."));
}

}  // namespace record
