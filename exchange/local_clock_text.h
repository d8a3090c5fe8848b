#pragma once

#include <QDateTime>
#include <QString>

namespace exchange {

// "hh:mm:ss.zzz" of a moment in local time, as QDateTime::toLocalTime() gives it, for one
// exchange after another. Converting to local time asks the C library, which looks at the
// time zone file each time; here that happens once per minute of UTC and the rest of the
// minute is counted on from it (zone offsets change only on whole minutes).
class LocalClockText {
  public:
    QString operator()(const QDateTime& time);

  private:
    qint64 minuteStartMs_ = -1;  // UTC, since the epoch
    int localMinuteMs_ = 0;      // the local time of day at minuteStartMs_
};

}  // namespace exchange
