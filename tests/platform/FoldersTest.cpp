/*
 * Sets environment variables and checks the paths Folders derives from them. Settings and logs go
 * in a Cofrix folder below their XDG base, or below the usual place under HOME if the variable is
 * unusable, while the runtime folder is used as given.
 */
#include "platform/Folders.h"

#include "ScopedEnvironment.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace cofrix::platform {
namespace {

using test::ScopedEnvironment;

TEST(FoldersTest, FoldersFollowTheXdgVariables) {
    ScopedEnvironment env;
    env.set("HOME", QStringLiteral("/home/someone"));
    env.set("XDG_CONFIG_HOME", QStringLiteral("/xdg/config"));
    env.set("XDG_STATE_HOME", QStringLiteral("/xdg/state"));
    env.set("XDG_RUNTIME_DIR", QStringLiteral("/xdg/runtime"));

    EXPECT_EQ(Folders::settingsFolder(), QStringLiteral("/xdg/config/Cofrix"));
    EXPECT_EQ(Folders::desktopHivePath(), QStringLiteral("/xdg/config/Cofrix/desktop.ini"));
    EXPECT_EQ(Folders::deviceHivePath(), QStringLiteral("/xdg/config/Cofrix/device.ini"));
    EXPECT_EQ(Folders::logFolder(), QStringLiteral("/xdg/state/Cofrix"));
    EXPECT_EQ(Folders::runtimeFolder(), QStringLiteral("/xdg/runtime"));
    EXPECT_EQ(Folders::documentsFolder(), QStringLiteral("/home/someone/Documents"));
}

TEST(FoldersTest, UnsetOrRelativeVariablesFallBackUnderHome) {
    ScopedEnvironment env;
    env.set("HOME", QStringLiteral("/home/someone"));
    env.set("XDG_CONFIG_HOME", QString());
    // A relative path is ignored, not resolved against the current directory, so logs go under
    // HOME.
    env.set("XDG_STATE_HOME", QStringLiteral("relative/state"));

    EXPECT_EQ(Folders::settingsFolder(), QStringLiteral("/home/someone/.config/Cofrix"));
    EXPECT_EQ(Folders::logFolder(), QStringLiteral("/home/someone/.local/state/Cofrix"));
}

TEST(FoldersTest, RuntimeFolderFallsBackToQtsRuntimeFolder) {
    ScopedEnvironment env;
    env.set("XDG_RUNTIME_DIR", QString());
    // The expected path depends on the machine, so it is asked from Qt at run time.
    EXPECT_EQ(Folders::runtimeFolder(),
              QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    // Without this, two empty paths would pass as equal.
    EXPECT_FALSE(Folders::runtimeFolder().isEmpty());
}

}  // namespace
}  // namespace cofrix::platform
