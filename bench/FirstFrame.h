#pragma once

// A program's window opened in a process of its own, as a person starts the program: timed from
// the key that confirms the password to the first frame drawn with the vault's rows in it. A
// fresh process has nothing warmed up (fonts, glyphs, icons, styles), which is what a person
// meets at every start.
#include <QString>
#include <QStringList>

#include <optional>

namespace cofrix::bench {

enum class Program { Desktop, Device };

// Seconds from the key, to three points on the way to the first frame.
struct FirstFrameTimes {
    double loaded = 0;   // password checked, vault read, tree filled
    double painted = 0;  // the tree's first paint with rows begins
    double shown = 0;    // that frame flushed to the display and the display server through it
};

// The child's command line, and what it prints.
inline constexpr char kFirstFrameOption[] = "--first-frame=";
inline constexpr char kVaultOption[] = "--vault=";
inline constexpr char kProbeOption[] = "--probe-display";

// In the child: opens the program's window on the vault in `folder` with the platform of the
// environment, answers the unlock, prints the times; 0 once the frame was seen.
int RunFirstFrameChild(const QStringList& arguments);

// In the benchmark: one child on `platform` ("xcb", "offscreen"); nothing and `error` when it
// did not reach the frame.
std::optional<FirstFrameTimes> TimeFirstFrame(Program program, const QString& platform,
                                              const QString& folder, QString& error);

// Whether a window can be opened on the environment's X display.
bool DisplayReachable();

}  // namespace cofrix::bench
