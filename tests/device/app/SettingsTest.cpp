/*
 * Checks how the handheld's settings travel through a registry hive file, what loading does with
 * absent or out-of-range values, and how fonts and numbered texts follow from fixed inputs. The
 * settings tests share a fixture with one hive in a temporary directory. Its helpers and the
 * settings class each open that file by path, so values pass between them through the file alone,
 * and a test value has to be flushed before the load that should see it. The font and string tests
 * stand apart from the fixture.
 */
#include <QFile>

#include <gtest/gtest.h>

#include "device/shell/DeviceFonts.h"
#include "device/shell/DeviceSettings.h"
#include "device/shell/DeviceStrings.h"
#include "platform/Registry.h"
#include "support/TempDir.h"

namespace cofrix::device {
namespace {

const QString kKey = QStringLiteral("Software\\Cofrix");

class DeviceSettingsTest : public ::testing::Test {
protected:
    QString Hive() const { return QString::fromStdString((dir / "device.ini").string()); }

    // Calling this again on the same hive replaces the named value and keeps the rest, which lets
    // a test store two values in turn or overwrite one per case. ASSERT_TRUE leaves only this
    // helper when the flush fails; the calling test carries on with the failure recorded.
    void Write(const QString& name, quint32 value) {
        platform::Registry registry(Hive());
        registry.createKey(kKey)->writeNumber(name, value);
        ASSERT_TRUE(registry.flush());
    }

    // An absent key and an unreadable value both give nullopt. An empty optional never equals a
    // plain number, so EXPECT_EQ(Read(name), 4u) also proves that the value exists.
    std::optional<quint32> Read(const QString& name) {
        platform::Registry registry(Hive());
        auto key = registry.openKey(kKey);
        if (!key || !key->readNumber(name).ok()) {
            return std::nullopt;
        }
        return key->readNumber(name).value;
    }

    test::TempDir dir;
};

TEST_F(DeviceSettingsTest, DefaultsBeforeLoading) {
    const DeviceSettings settings;
    EXPECT_EQ(settings.fontHeight, 80);
    EXPECT_EQ(settings.bold, 1);
    EXPECT_EQ(settings.bHidePwd, 1);
    EXPECT_EQ(settings.bLockIfInactive, 1);
    // Loading from an empty hive turns this switch on, so the value here holds only until
    // LoadSettings runs.
    EXPECT_EQ(settings.bLockOnSwitch, 0);
    EXPECT_EQ(settings.iLockTime, 120000);
}

TEST_F(DeviceSettingsTest, AFirstStartTurnsAllThreeSwitchesOn) {
    DeviceSettings settings;
    // The hive has no Flags value yet. The constructor leaves bLockOnSwitch at 0, so the 1
    // expected below has to come from the load.
    settings.LoadSettings(Hive());
    EXPECT_EQ(settings.bHidePwd, 1);
    EXPECT_EQ(settings.bLockIfInactive, 1);
    EXPECT_EQ(settings.bLockOnSwitch, 1);
    EXPECT_EQ(settings.iLockTime, 120000);
    // The key was created, still without values.
    platform::Registry registry(Hive());
    EXPECT_TRUE(registry.openKey(kKey).has_value());
    EXPECT_FALSE(Read(QStringLiteral("Flags")).has_value());
}

// Bit 1 is bHidePwd, bit 2 bLockOnSwitch and bit 4 bLockIfInactive. 0xFFFFFFFA ends in binary 010,
// so only bLockOnSwitch is set and the save writes 2. A stored 8 has none of the three bits and
// turns every switch off, unlike an absent value, which turns them on.
TEST_F(DeviceSettingsTest, FlagsBitsMapToTheSwitchesAndOtherBitsAreIgnored) {
    struct Case {
        quint32 flags;
        bool hide, onSwitch, inactive;
        quint32 saved;
    };
    for (const Case& c : {Case{8, false, false, false, 0}, Case{1, true, false, false, 1},
                          Case{2, false, true, false, 2}, Case{4, false, false, true, 4},
                          Case{0xFFFFFFFA, false, true, false, 2}, Case{7, true, true, true, 7}}) {
        SCOPED_TRACE(c.flags);
        Write(QStringLiteral("Flags"), c.flags);
        DeviceSettings settings;
        settings.LoadSettings(Hive());
        EXPECT_EQ(settings.bHidePwd, c.hide);
        EXPECT_EQ(settings.bLockOnSwitch, c.onSwitch);
        EXPECT_EQ(settings.bLockIfInactive, c.inactive);
        settings.SaveSettings(Hive());
        EXPECT_EQ(Read(QStringLiteral("Flags")), c.saved);
    }
}

// Both ends of the range, 1 and 1200000, are kept, and one step past either gives the default
// instead of the nearest bound. 0xFFFFFFFF would be -1 in the signed field, and it falls back too.
TEST_F(DeviceSettingsTest, LockTimeOutsideOneTo1200000LoadsAs120000) {
    struct Case {
        quint32 stored;
        std::int32_t loaded;
    };
    for (const Case& c : {Case{0, 120000}, Case{1, 1}, Case{60000, 60000}, Case{1200000, 1200000},
                          Case{1200001, 120000}, Case{0xFFFFFFFF, 120000}}) {
        SCOPED_TRACE(c.stored);
        Write(QStringLiteral("LockTime"), c.stored);
        DeviceSettings settings;
        settings.LoadSettings(Hive());
        EXPECT_EQ(settings.iLockTime, c.loaded);
    }
}

// Iterations from 1 to 64 and memory from 8 to 1048576 are kept. The last two rows step just
// outside both ranges, below with 0 and 7 and above with 65 and 1048577, and load as 3 and 65536.
TEST_F(DeviceSettingsTest, TheDerivationCostOutsideWhatReadersAcceptLoadsAsTheDefault) {
    struct Case {
        quint32 iterations, memory;
        KdfParams loaded;
    };
    for (const Case& c : {Case{1, 8, {1, 8}}, Case{64, 1048576, {64, 1048576}},
                          Case{0, 7, {3, 65536}}, Case{65, 1048577, {3, 65536}}}) {
        SCOPED_TRACE(c.iterations);
        Write(QStringLiteral("KdfIterations"), c.iterations);
        Write(QStringLiteral("KdfMemory"), c.memory);
        DeviceSettings settings;
        settings.LoadSettings(Hive());
        EXPECT_EQ(settings.Kdf(), c.loaded);
    }
    // An object that was never loaded already carries the fallback cost.
    EXPECT_EQ(DeviceSettings{}.Kdf(), (KdfParams{3, 65536}));
}

TEST_F(DeviceSettingsTest, SavedSettingsLoadBackUnchanged) {
    DeviceSettings saved;
    // Most values differ from those of a new object, so the second object can match them only by
    // reading the hive.
    saved.bHidePwd = 0;
    saved.bLockOnSwitch = 0;
    saved.bLockIfInactive = 1;
    saved.iLockTime = 600000;
    saved.iKdfIterations = 4;
    saved.iKdfMemory = 32768;
    saved.noProtectOffer = {QStringLiteral("/a/CXData3.pnd"), QStringLiteral("/b c/CXData3.pnd")};
    saved.SaveSettings(Hive());
    // Only bLockIfInactive is on, which is the bit with value 4.
    EXPECT_EQ(Read(QStringLiteral("Flags")), 4u);
    EXPECT_EQ(Read(QStringLiteral("LockTime")), 600000u);

    DeviceSettings loaded;
    loaded.LoadSettings(Hive());
    EXPECT_EQ(loaded.bHidePwd, 0);
    EXPECT_EQ(loaded.bLockOnSwitch, 0);
    EXPECT_EQ(loaded.bLockIfInactive, 1);
    EXPECT_EQ(loaded.iLockTime, 600000);
    EXPECT_EQ(loaded.Kdf(), (KdfParams{4, 32768}));
    EXPECT_EQ(loaded.noProtectOffer, saved.noProtectOffer);

    // A shorter list leaves none of the longer one behind.
    saved.noProtectOffer.removeFirst();
    saved.SaveSettings(Hive());
    // The object still holds both paths from the first load, so the match needs the save to drop
    // the old entry and the load to replace the list instead of adding to it.
    loaded.LoadSettings(Hive());
    EXPECT_EQ(loaded.noProtectOffer, saved.noProtectOffer);
}

TEST_F(DeviceSettingsTest, TheTargetDensityIsForTheRunOnlyAndNeverSaved) {
    // Returns the raw file so that any extra stored value would show. A file that cannot be opened
    // gives an empty array, which is why the first result is asserted to be non-empty before it
    // serves as the reference.
    const auto hiveBytes = [this] {
        QFile file(Hive());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    DeviceSettings settings;
    settings.SaveSettings(Hive());
    const QByteArray without = hiveBytes();
    ASSERT_FALSE(without.isEmpty());
    settings.targetDensity = ScreenDensity{281.4, 2.0};
    settings.SaveSettings(Hive());
    EXPECT_EQ(hiveBytes(), without);

    DeviceSettings loaded;
    loaded.LoadSettings(Hive());
    EXPECT_FALSE(loaded.targetDensity.has_value());
    // A load reads what was saved and leaves the run's choice alone.
    settings.LoadSettings(Hive());
    ASSERT_TRUE(settings.targetDensity.has_value());
    EXPECT_EQ(settings.targetDensity->physicalDpi, 281.4);
}

TEST_F(DeviceSettingsTest, TheDefaultHiveIsTheHandheldsOwn) {
    // Only the end of the path is compared, since the part before it depends on where the test
    // runs.
    EXPECT_TRUE(DeviceHivePath().endsWith(QStringLiteral("/Cofrix/device.ini")));
}

// Heights are in tenths of a point, with 72 points to the inch: 80 at 96 dpi is 80 * 96 / 720 =
// 10.67, so 11 pixels, while 192 dpi gives 21.33, so 21.
TEST(DeviceFonts, PointHeightsBecomePixelsRoundedHalfUp) {
    EXPECT_EQ(PointHeightToPixels(80, 96), 11);
    EXPECT_EQ(PointHeightToPixels(80, 192), 21);
    EXPECT_EQ(PointHeightToPixels(90, 96), 12);
    EXPECT_EQ(PointHeightToPixels(0, 96), 0);
}

TEST(DeviceFonts, ViewFontIsTahomaAtTheSettingsHeightAndWeight) {
    test::TempDir dir;
    const QString hive = QString::fromStdString((dir / "device.ini").string());
    DeviceSettings settings;
    // The hive has not been written at this point, and without a ClearType value the font is not
    // smoothed.
    QFont font = CreateViewFont(settings, hive);
    EXPECT_EQ(font.family(), QStringLiteral("Tahoma"));
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(font.styleStrategy(), QFont::NoAntialias);
    settings.bold = 0;
    settings.fontHeight = 100;
    font = CreateViewFont(settings, hive);
    EXPECT_FALSE(font.bold());
    EXPECT_GT(font.pixelSize(), CreatePointFont({QStringLiteral("Tahoma"), 80}).pixelSize());

    {
        platform::Registry registry(hive);
        registry.createKey(QStringLiteral("Software\\Microsoft\\Shell"))
            ->writeNumber(QStringLiteral("ClearType"), 1);
        ASSERT_TRUE(registry.flush());
    }
    EXPECT_EQ(CreateViewFont(settings, hive).styleStrategy(), QFont::PreferAntialias);
}

// The texts that no screen test shows; the others are checked where they appear.
TEST(DeviceStrings, TableHoldsTheNumberedTexts) {
    struct Case {
        int id;
        const char* text;
    };
    for (const Case& c : {
             Case{300,
                  "Unable to initialize cryptography: the cipher library could not be started. "
                  "Please make sure the program is installed completely."},
             Case{2901, "Credit/Bank Card"},
             Case{2904, "Account Info"},
             Case{3035, "Report Lost:"},
             Case{303, ""},
             Case{3017, ""},
         }) {
        EXPECT_EQ(LoadDeviceString(c.id), QString::fromUtf8(c.text)) << c.id;
    }
}

// Types run from 0 to 4 and fields from 0 to 6; outside them the label is an empty string. The
// generic labels count from one, so field 5 of type 2 reads "Info 6:".
TEST(DeviceStrings, DefaultLabelsAreNumberedByTypeAndField) {
    EXPECT_EQ(DefaultFieldLabel(0, 0), QStringLiteral("Info 1:"));
    EXPECT_EQ(DefaultFieldLabel(3, 0), QStringLiteral("User ID:"));
    EXPECT_EQ(DefaultFieldLabel(4, 6), QStringLiteral("Service Line:"));
    EXPECT_EQ(DefaultFieldLabel(2, 5), QStringLiteral("Info 6:"));
    EXPECT_TRUE(DefaultFieldLabel(5, 0).isEmpty());
    EXPECT_TRUE(DefaultFieldLabel(0, 7).isEmpty());
    EXPECT_EQ(ItemTypeName(3), QStringLiteral("Login Info"));
    EXPECT_TRUE(ItemTypeName(-1).isEmpty());
    for (int type = 0; type < 5; ++type) {
        for (int field = 0; field < 7; ++field) {
            EXPECT_TRUE(DefaultFieldLabel(type, field).endsWith(u':')) << type << field;
        }
    }
}

}  // namespace
}  // namespace cofrix::device
