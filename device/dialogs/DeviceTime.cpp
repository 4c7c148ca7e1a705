#include "device/dialogs/DeviceTime.h"

namespace cofrix::device {

namespace {

constexpr qint64 kTicksPerMillisecond = 10000;

}  // namespace

FileTime WallClockToFileTime(const QDateTime& local) {
    // The wall-clock reading taken as it stands, whatever zone it was read in.
    const QDateTime reading(local.date(), local.time(), Qt::UTC);
    return reading.toMSecsSinceEpoch() * kTicksPerMillisecond + kUnixEpochFileTime;
}

QDateTime FileTimeToWallClock(FileTime time) {
    const qint64 ms = (time - kUnixEpochFileTime) / kTicksPerMillisecond;
    const QDateTime reading = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    return QDateTime(reading.date(), reading.time());
}

}  // namespace cofrix::device
