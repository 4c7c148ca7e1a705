#pragma once

#include <QStringList>

#include <cstdint>

namespace cofrix::platform {
class SingleInstance;
}

namespace cofrix::device {

// 0: this is the first copy and now holds the instance; 1: a running copy took the command
// line and came to the front; 5: the instance cannot be set up. Anything but 0 is the
// program's exit status. A copy that is still starting is tried 25 times, 100 ms apart;
// after that this copy starts as a new one.
std::int32_t FindRunningInstance(platform::SingleInstance& instance,
                                 const QStringList& commandLine);

// Loads the settings, shows the main window and runs until it closes: 1 after a close, 0
// when the main window cannot be made. A running copy's instance brings the window
// forward when another copy starts.
int RunDevice(platform::SingleInstance& instance);

}  // namespace cofrix::device
