#pragma once

#include <QDateTime>

#include "vault/FileTime.h"

namespace cofrix::device {

// The handheld stores local wall-clock times as file times: the date and time as the clock
// showed them, with no time-zone conversion either way.
FileTime WallClockToFileTime(const QDateTime& local);
QDateTime FileTimeToWallClock(FileTime time);

}  // namespace cofrix::device
