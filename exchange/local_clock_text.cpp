/*
 * Writes moments as local time of day, reusing the converted start of a UTC minute while the calls
 * stay within it.
 */
#include "exchange/local_clock_text.h"

#include <QTime>

#include "exchange/digits.h"

namespace exchange {
namespace {

constexpr qint64 kMinuteMs = 60'000;
constexpr int kDayMs = 86'400'000;

}  // namespace

QString LocalClockText::operator()(const QDateTime& time) {
    const qint64 ms = time.toMSecsSinceEpoch();
    // The second remainder rounds down before 1970 too: ms = -1 gives -60000, not 0.
    const qint64 minuteStart = ms - (((ms % kMinuteMs) + kMinuteMs) % kMinuteMs);
    if (minuteStart != minuteStartMs_) {
        minuteStartMs_ = minuteStart;
        localMinuteMs_ = QDateTime::fromMSecsSinceEpoch(minuteStart, Qt::UTC)
                             .toLocalTime()
                             .time()
                             .msecsSinceStartOfDay();
    }
    const int local = static_cast<int>((localMinuteMs_ + (ms - minuteStart)) % kDayMs);
    QString text;
    text.reserve(12);
    AppendTimeOfDay(text, local);
    return text;
}

}  // namespace exchange
