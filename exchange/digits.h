#pragma once

#include <QString>

namespace exchange {

// Appends value (0 <= value < 10^digits, digits <= 4) as exactly that many decimal digits,
// zeros in front: the clock texts of every exchange, without a format string to parse.
inline void AppendDigits(QString& text, int value, int digits) {
    QChar buffer[4];
    for (int i = digits - 1; i >= 0; --i) {
        buffer[i] = QLatin1Char(static_cast<char>('0' + value % 10));
        value /= 10;
    }
    text.append(buffer, digits);
}

// Appends "hh:mm:ss.zzz" of a time of day given in milliseconds.
inline void AppendTimeOfDay(QString& text, int msOfDay) {
    AppendDigits(text, msOfDay / 3'600'000, 2);
    text.append(QLatin1Char(':'));
    AppendDigits(text, msOfDay / 60'000 % 60, 2);
    text.append(QLatin1Char(':'));
    AppendDigits(text, msOfDay / 1000 % 60, 2);
    text.append(QLatin1Char('.'));
    AppendDigits(text, msOfDay % 1000, 3);
}

}  // namespace exchange
