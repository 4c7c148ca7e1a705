/*
 * Checks how the desktop settings are loaded from and saved to a registry hive kept in an ini
 * file. Most tests prepare the hive through Registry, or save it through one Configs, and then
 * load it with a new Configs, so that values really pass through the file. Registry objects are
 * flushed and mostly closed in an inner block before the next reader opens the same path. Besides
 * plain round trips, the tests fix which stored values are accepted, replaced by a default or
 * refused, and which of several sources names the data file.
 */
#include <gtest/gtest.h>

#include "desktop/app/Configs.h"
#include "platform/Registry.h"
#include "support/TempDir.h"

using namespace cofrix::desktop;
using cofrix::platform::Registry;
using cofrix::platform::RegistryKey;

namespace {

const QString kCofrixKey = QStringLiteral("Software\\Cofrix");
const QString kServices = QStringLiteral("Software\\Microsoft\\Windows CE Services");

class ConfigsTest : public ::testing::Test {
protected:
    // Every Registry and Configs in a test that uses this path works on the same file, which is
    // how one sees what another stored.
    QString HivePath() const { return QString::fromStdString((dir_ / "desktop.ini").string()); }

    // Writes values into the hive before the settings read it.
    RegistryKey Key(Registry& hive, const QString& path) {
        // Also used on keys that exist already, whose other values stay as they are.
        auto key = hive.createKey(path);
        EXPECT_TRUE(key);
        return *key;
    }

    void AddPartner(Registry& hive, const QString& device, const QString& folder) {
        // A partnership is a key named after the device, and its folder lies two levels further
        // down. Partners are enumerated in the order of these calls.
        Key(hive, kServices + QStringLiteral("\\Partners\\") + device +
                      QStringLiteral("\\Services\\Synchronization"))
            .writeText(QStringLiteral("Briefcase Path"), folder);
    }

    cofrix::test::TempDir dir_;
};

TEST_F(ConfigsTest, NewSettingsHaveTheirDefaults) {
    Configs configs(HivePath());
    EXPECT_TRUE(configs.IsHidePassword());
    EXPECT_TRUE(configs.IsTimedLock());
    EXPECT_EQ(configs.GetLockTime(), 60000);
    EXPECT_EQ(configs.GetClipboardTime(), 30000);
    EXPECT_EQ(configs.GetXmlEncoding(), 0);
    // Before Load there is no file name at all; the default name appears only once Load has found
    // nothing stored.
    EXPECT_TRUE(configs.DataFilename().isEmpty());
    EXPECT_EQ(configs.WinBound, WindowBounds{});
}

TEST_F(ConfigsTest, FirstRunReadsDefaultsAndSaveWritesAllTenValues) {
    {
        Configs configs(HivePath());
        configs.Load();
        EXPECT_EQ(configs.DataFilename(), QStringLiteral("CXData3.pnd"));
        EXPECT_TRUE(configs.IsHidePassword());
        EXPECT_EQ(configs.WinBound, WindowBounds{});
        ASSERT_TRUE(configs.Save());
    }
    Registry hive(HivePath());
    auto key = hive.openKey(kCofrixKey);
    ASSERT_TRUE(key);
    // The storage types differ: flags and the encoding are text, times and window values are
    // numbers.
    EXPECT_EQ(key->readText(QStringLiteral("HidePwd")).value, QStringLiteral("1"));
    EXPECT_EQ(key->readText(QStringLiteral("TimedLock")).value, QStringLiteral("1"));
    EXPECT_EQ(key->readNumber(QStringLiteral("LockTime")).value, 60000u);
    EXPECT_EQ(key->readNumber(QStringLiteral("ClipboardTime")).value, 30000u);
    EXPECT_EQ(key->readText(QStringLiteral("XmlEncode")).value, QStringLiteral("0"));
    EXPECT_EQ(key->readText(QStringLiteral("DataFile")).value, QStringLiteral("CXData3.pnd"));
    // Only their presence is checked. With the six values above they make up the ten.
    for (const char* name : {"WinX", "WinY", "WinWidth", "WinHeight"}) {
        EXPECT_TRUE(key->readNumber(QString::fromLatin1(name)).ok()) << name;
    }
}

TEST_F(ConfigsTest, SavedValuesComeBack) {
    {
        Configs configs(HivePath());
        // Every value differs from its default, so one that was not saved or not loaded would
        // show.
        configs.SetHidePassword(false);
        configs.SetTimedLock(false);
        configs.SetLockTime(300000);
        // Zero is a setting of its own and must not come back as the default of 30000.
        configs.SetClipboardTime(0);
        configs.SetXmlEncoding(3);
        configs.SetDataFilename(QStringLiteral("/home/user/vault/CXData3.pnd"));
        // A window can lie partly left of the screen, so a negative position has to survive the
        // hive.
        configs.WinBound = {-20, 40, 800, 600};
        ASSERT_TRUE(configs.Save());
    }
    Configs configs(HivePath());
    configs.Load();
    EXPECT_FALSE(configs.IsHidePassword());
    EXPECT_FALSE(configs.IsTimedLock());
    EXPECT_EQ(configs.GetLockTime(), 300000);
    EXPECT_EQ(configs.GetClipboardTime(), 0);
    EXPECT_EQ(configs.GetXmlEncoding(), 3);
    EXPECT_EQ(configs.DataFilename(), QStringLiteral("/home/user/vault/CXData3.pnd"));
    EXPECT_EQ(configs.WinBound, (WindowBounds{-20, 40, 800, 600}));
}

// A flag may be stored as a number or as text. Anything that converts but is not 1, such as 2 or
// -1, means false.
TEST_F(ConfigsTest, FlagsAreTrueExactlyForTheNumberOne) {
    struct Case {
        const char* name;
        // When empty, the row writes its text instead.
        std::optional<quint32> number;
        QString text;
        bool expected;
    };
    const Case cases[] = {
        {"number 1", 1u, {}, true},
        {"text 1", std::nullopt, QStringLiteral("1"), true},
        {"number 0", 0u, {}, false},
        {"number 2", 2u, {}, false},
        {"text 0", std::nullopt, QStringLiteral("0"), false},
        {"text -1", std::nullopt, QStringLiteral("-1"), false},
    };
    for (const Case& c : cases) {
        {
            Registry hive(HivePath());
            RegistryKey key = Key(hive, kCofrixKey);
            // All rows use one hive, so the value of the row before, perhaps of the other type, is
            // removed first.
            key.deleteValue(QStringLiteral("HidePwd"));
            if (c.number) {
                key.writeNumber(QStringLiteral("HidePwd"), *c.number);
            } else {
                key.writeText(QStringLiteral("HidePwd"), c.text);
            }
            // Configs reads the file, so the values have to be written out before it is created.
            ASSERT_TRUE(hive.flush());
        }
        Configs configs(HivePath());
        configs.Load();
        EXPECT_EQ(configs.IsHidePassword(), c.expected) << c.name;
    }
}

TEST_F(ConfigsTest, TheKeyDerivationIsReadAndValuesNoReaderTakesAreTheDefaults) {
    struct Case {
        const char* name;
        std::optional<quint32> iterations;
        std::optional<quint32> memory;
        cofrix::KdfParams expected;
    };
    // The two values are judged separately: {0, 8} gives {3, 8}, keeping the good memory, and {2,
    // 7} gives {2, 65536}, keeping the good iterations. The upper memory row is 1048577 KiB, one
    // more than 1 GiB.
    const Case cases[] = {
        {"absent", std::nullopt, std::nullopt, {3, 65536}},
        {"the tests' own", 1u, 8u, {1, 8}},
        {"no iterations", 0u, 8u, {3, 8}},
        {"too many iterations", 65u, 8u, {3, 8}},
        {"too little memory", 2u, 7u, {2, 65536}},
        {"too much memory", 2u, 1024u * 1024u + 1u, {2, 65536}},
    };
    for (const Case& c : cases) {
        {
            Registry hive(HivePath());
            RegistryKey key = Key(hive, kCofrixKey);
            // Both are deleted so that the row with neither value, and any row after it, starts
            // from an empty state.
            key.deleteValue(QStringLiteral("KdfIterations"));
            key.deleteValue(QStringLiteral("KdfMemory"));
            if (c.iterations) {
                key.writeNumber(QStringLiteral("KdfIterations"), *c.iterations);
            }
            if (c.memory) {
                key.writeNumber(QStringLiteral("KdfMemory"), *c.memory);
            }
            ASSERT_TRUE(hive.flush());
        }
        Configs configs(HivePath());
        configs.Load();
        EXPECT_EQ(configs.GetKdf(), c.expected) << c.name;
    }
}

TEST_F(ConfigsTest, TheRefusedProtectionOfferIsRememberedPerFile) {
    const QString mine = QStringLiteral("/home/user/vault/CXData3.pnd");
    {
        Configs configs(HivePath());
        EXPECT_FALSE(configs.IsProtectOfferDeclined(mine));
        // Stored at once: Save is not called, yet the new Configs below knows the answer.
        ASSERT_TRUE(configs.DeclineProtectOffer(mine));
    }
    Configs configs(HivePath());
    configs.Load();
    EXPECT_TRUE(configs.IsProtectOfferDeclined(mine));
    // The full path counts, so a file of the same name in another folder is still offered
    // protection.
    EXPECT_FALSE(configs.IsProtectOfferDeclined(QStringLiteral("/home/user/other/CXData3.pnd")));
}

TEST_F(ConfigsTest, ANegativeClipboardTimeReadsAsTheDefaultNotAsNever) {
    {
        Registry hive(HivePath());
        // Written as text, which the loader converts to a number just as it does for flags.
        Key(hive, kCofrixKey).writeText(QStringLiteral("ClipboardTime"), QStringLiteral("-5"));
        ASSERT_TRUE(hive.flush());
    }
    Configs configs(HivePath());
    configs.Load();
    // A negative time is replaced by the default, whereas a stored 0 is kept as it is.
    EXPECT_EQ(configs.GetClipboardTime(), Configs::kDefaultClipboardTime);
}

TEST_F(ConfigsTest, ValuesThatDoNotConvertStopTheLoad) {
    // Text that is no number is refused for a flag as well as for a time. "40000" is a number, but
    // too large for the encoding, being above 32767, the limit of a signed 16-bit value.
    const std::pair<const char*, QString> cases[] = {
        {"HidePwd", QStringLiteral("yes")},
        {"LockTime", QStringLiteral("a minute")},
        {"XmlEncode", QStringLiteral("40000")},
    };
    for (const auto& [name, text] : cases) {
        // A hive of its own for each row, since a bad value left from the row before would also
        // stop the load and hide the result.
        cofrix::test::TempDir dir;
        const QString path = QString::fromStdString((dir / "desktop.ini").string());
        {
            Registry hive(path);
            Key(hive, kCofrixKey).writeText(QString::fromLatin1(name), text);
            ASSERT_TRUE(hive.flush());
        }
        Configs configs(path);
        EXPECT_THROW(configs.Load(), ConfigConversionError) << name;
    }
}

TEST_F(ConfigsTest, DataFileComesFromTheSynchronisationFolderWhenOneIsKnown) {
    struct Case {
        const char* name;
        QString lastDevice;
        std::vector<std::pair<QString, QString>> partners;  // in creation order
        QString expected;
    };
    const QString stored = QStringLiteral("/elsewhere/mine.pnd");
    // A folder from a partnership goes before the stored file, and the last device goes before the
    // first partnership. "Zeta" wins over "Alpha" because it was created first, so the order is
    // not alphabetical. The folder is put in front of the file name as it stands, with no
    // separator added. An empty folder counts as none.
    const Case cases[] = {
        {"no partnership", {}, {}, stored},
        {"last device",
         QStringLiteral("P2"),
         {{QStringLiteral("P1"), QStringLiteral("/sync/one/")},
          {QStringLiteral("P2"), QStringLiteral("/sync/two/")}},
         QStringLiteral("/sync/two/CXData3.pnd")},
        {"first partnership in enumeration order",
         {},
         {{QStringLiteral("Zeta"), QStringLiteral("/sync/zeta/")},
          {QStringLiteral("Alpha"), QStringLiteral("/sync/alpha/")}},
         QStringLiteral("/sync/zeta/CXData3.pnd")},
        {"folder without a trailing separator",
         {},
         {{QStringLiteral("P1"), QStringLiteral("/sync/one")}},
         QStringLiteral("/sync/oneCXData3.pnd")},
        {"empty briefcase path", {}, {{QStringLiteral("P1"), QString()}}, stored},
        {"last device without a partnership", QStringLiteral("Gone"), {}, stored},
    };
    for (const Case& c : cases) {
        cofrix::test::TempDir dir;
        const QString path = QString::fromStdString((dir / "desktop.ini").string());
        {
            Registry hive(path);
            Key(hive, kCofrixKey).writeText(QStringLiteral("DataFile"), stored);
            // Without this value the first partnership is used, so it is written only when the row
            // names a device.
            if (!c.lastDevice.isEmpty()) {
                Key(hive, kServices).writeText(QStringLiteral("Last Device"), c.lastDevice);
            }
            for (const auto& [device, folder] : c.partners) {
                AddPartner(hive, device, folder);
            }
            ASSERT_TRUE(hive.flush());
        }
        Configs configs(path);
        configs.Load();
        EXPECT_EQ(configs.DataFilename(), c.expected) << c.name;
    }
}

TEST_F(ConfigsTest, AFileGivenForTheRunWinsOverBothButIsNotRemembered) {
    const QString stored = QStringLiteral("/elsewhere/mine.pnd");
    const QString given = QStringLiteral("/media/stick/other.pnd");
    {
        Registry hive(HivePath());
        Key(hive, kCofrixKey).writeText(QStringLiteral("DataFile"), stored);
        AddPartner(hive, QStringLiteral("P1"), QStringLiteral("/sync/one/"));
        ASSERT_TRUE(hive.flush());
    }
    // Opens the hive anew on each call, so it sees what the last Save wrote to the file.
    const auto remembered = [this] {
        Registry hive(HivePath());
        return hive.openKey(kCofrixKey)->readText(QStringLiteral("DataFile")).value;
    };

    Configs configs(HivePath());
    // Given before Load, which must not replace it with the stored or the synchronised file.
    configs.UseDataFileForRun(given);
    configs.Load();
    EXPECT_EQ(configs.DataFilename(), given);
    ASSERT_TRUE(configs.Save());
    // Save writes what Load found without the given file: the path from the partnership, not the
    // one stored before and not the one for this run.
    EXPECT_EQ(remembered(), QStringLiteral("/sync/one/CXData3.pnd"));

    // A file chosen later in the run is the user's new choice.
    const QString chosen = QStringLiteral("/home/user/chosen.pnd");
    // Ends the override, so from here on the name in use and the name saved are the same again.
    configs.SetDataFilename(chosen);
    EXPECT_EQ(configs.DataFilename(), chosen);
    ASSERT_TRUE(configs.Save());
    EXPECT_EQ(remembered(), chosen);
}

TEST_F(ConfigsTest, LookingForTheSynchronisationFolderCreatesItsKeys) {
    Registry hive(HivePath());
    // No partnership and no last device give an empty optional, yet the search has created the
    // Partners key on its way.
    EXPECT_FALSE(Configs::GetSyncDir(hive));
    EXPECT_TRUE(hive.openKey(kServices + QStringLiteral("\\Partners")));

    Key(hive, kServices).writeText(QStringLiteral("Last Device"), QStringLiteral("Dev"));
    // An empty optional would not equal QString(), so this result is a present but empty folder:
    // the device is named but has no briefcase path.
    EXPECT_EQ(Configs::GetSyncDir(hive), QString());
    EXPECT_TRUE(
        hive.openKey(kServices + QStringLiteral("\\Partners\\Dev\\Services\\Synchronization")));
}

TEST_F(ConfigsTest, MissingWindowValuesKeepTheCurrentBounds) {
    {
        Registry hive(HivePath());
        // Only the width is stored, so the loader must treat the four values one by one instead of
        // taking all or none.
        Key(hive, kCofrixKey).writeNumber(QStringLiteral("WinWidth"), 640);
        ASSERT_TRUE(hive.flush());
    }
    Configs configs(HivePath());
    // Set before Load to tell values that were kept from defaults: 5, 6 and 8 stay and only 7
    // becomes 640.
    configs.WinBound = {5, 6, 7, 8};
    configs.Load();
    EXPECT_EQ(configs.WinBound, (WindowBounds{5, 6, 640, 8}));
}

}  // namespace

namespace {

TEST_F(ConfigsTest, WebAddressesAreReadButNeverWritten) {
    {
        Configs configs(HivePath());
        configs.Load();
        // With nothing stored the built-in addresses apply.
        EXPECT_EQ(configs.WebsiteAddress(), QString::fromLatin1(Configs::kDefaultWebsite));
        EXPECT_EQ(configs.SupportAddress(), QString::fromLatin1(Configs::kDefaultSupport));
        ASSERT_TRUE(configs.Save());
    }
    Registry hive(HivePath());
    RegistryKey key = Key(hive, kCofrixKey);
    // Save must leave the address out. If the default were written, it would count as a stored
    // choice and outlast a later change of the built-in one.
    EXPECT_EQ(key.readText(QStringLiteral("WebsiteUrl")).status,
              cofrix::platform::ValueStatus::Missing);
    // Only one of the two addresses is stored, which shows that each falls back to its default on
    // its own.
    key.writeText(QStringLiteral("SupportUrl"), QStringLiteral("https://support.example.net/"));
    ASSERT_TRUE(hive.flush());
    Configs configs(HivePath());
    configs.Load();
    EXPECT_EQ(configs.SupportAddress(), QStringLiteral("https://support.example.net/"));
    EXPECT_EQ(configs.WebsiteAddress(), QString::fromLatin1(Configs::kDefaultWebsite));
}

}  // namespace
