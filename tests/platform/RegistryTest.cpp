/*
 * Stores numbers and texts under backslash-separated key paths in a file-backed hive and checks
 * what comes back. Keys are obtained from the hive with createKey or openKey, either of which can
 * return nothing, and reads return a status beside the value. The tests of persistence write in an
 * inner scope, flush, let that hive go and open a second one on the same path, so the values read
 * must have come from the file.
 */
#include "platform/Registry.h"

#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace cofrix::platform {
namespace {

class RegistryTest : public ::testing::Test {
protected:
    // The fixture does not create the Cofrix folder itself. Different names give separate hives
    // within one test.
    QString hivePath(const QString& name = QStringLiteral("hive.ini")) const {
        return QString::fromStdString((dir_ / "Cofrix").string()) + u'/' + name;
    }

    // GoogleTest builds a new fixture for each test, so no hive file carries over from one test to
    // the next.
    test::TempDir dir_;
};

TEST_F(RegistryTest, ValuesKeepValueAndKindAcrossReopen) {
    // Includes both sides of the signed 32-bit range: 0x7fffffff is its largest value, and
    // 0xffffffff would turn into -1 if it passed through a signed int.
    const QList<quint32> numbers = {0u, 1u, 60000u, 0x7fffffffu, 0xffffffffu};
    // Texts that a file format could easily change or mistake for something else: digits alone,
    // what looks like a type tag, separators, outer spaces, quotes, line breaks, a trailing
    // backslash and non-ASCII letters. Each must come back unchanged and still as text.
    const QStringList texts = {QString(),
                               QStringLiteral("1"),
                               QStringLiteral("dword:0000003c"),
                               QStringLiteral("sz:"),
                               QStringLiteral("a, b;c = d"),
                               QStringLiteral("  padded  "),
                               QStringLiteral("@at"),
                               QStringLiteral("\"quoted\"\nsecond line\ttab"),
                               QStringLiteral("C:\\Folder\\Sub\\"),
                               QStringLiteral("100%/ünïcødé 中文")};
    {
        // The scope ends this hive and its key before the file is opened again below.
        Registry hive(hivePath());
        std::optional<RegistryKey> key = hive.createKey(QStringLiteral("Software\\Cofrix"));
        ASSERT_TRUE(key);
        for (qsizetype i = 0; i < numbers.size(); ++i) {
            ASSERT_TRUE(key->writeNumber(QStringLiteral("n%1").arg(i), numbers[i]));
        }
        for (qsizetype i = 0; i < texts.size(); ++i) {
            ASSERT_TRUE(key->writeText(QStringLiteral("t%1").arg(i), texts[i]));
        }
        // Asserted here so that a failed write stops the test at its cause and not as a row of
        // missing values later.
        ASSERT_TRUE(hive.flush());
    }
    Registry hive(hivePath());
    std::optional<RegistryKey> key = hive.openKey(QStringLiteral("Software\\Cofrix"));
    ASSERT_TRUE(key);
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        const QString name = QStringLiteral("n%1").arg(i);
        const RegistryValue<quint32> number = key->readNumber(name);
        EXPECT_EQ(number.status, ValueStatus::Ok) << name.toStdString();
        EXPECT_EQ(number.value, numbers[i]);
        // Reading with the wrong kind must say WrongType, not Missing: the value exists, and no
        // conversion is tried, even for the text "1" below.
        EXPECT_EQ(key->readText(name).status, ValueStatus::WrongType);
    }
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString name = QStringLiteral("t%1").arg(i);
        const RegistryValue<QString> text = key->readText(name);
        EXPECT_EQ(text.status, ValueStatus::Ok) << name.toStdString();
        EXPECT_EQ(text.value, texts[i]);
        EXPECT_EQ(key->readNumber(name).status, ValueStatus::WrongType);
    }
}

TEST_F(RegistryTest, WritingAValueOfTheOtherKindReplacesItsKind) {
    Registry hive(hivePath());
    RegistryKey key = *hive.createKey(QStringLiteral("Software\\Cofrix"));
    key.writeNumber(QStringLiteral("HidePwd"), 1);
    key.writeText(QStringLiteral("HidePwd"), QStringLiteral("0"));
    // A name holds one value, and the last write sets its kind. The text "0" is therefore not
    // readable as a number, and the earlier 1 is gone.
    EXPECT_EQ(key.readNumber(QStringLiteral("HidePwd")).status, ValueStatus::WrongType);
    EXPECT_EQ(key.readText(QStringLiteral("HidePwd")).value, QStringLiteral("0"));
}

TEST_F(RegistryTest, MissingKeysAndValues) {
    Registry hive(hivePath());
    // Opening does not create: this fails on the empty hive, and the same call succeeds once
    // createKey has run.
    EXPECT_FALSE(hive.openKey(QStringLiteral("Software")));
    ASSERT_TRUE(hive.createKey(QStringLiteral("Software")));
    EXPECT_TRUE(hive.openKey(QStringLiteral("Software")));
    EXPECT_FALSE(hive.openKey(QStringLiteral("Software\\Cofrix")));
    // Key names are case-sensitive here, unlike in the Windows registry.
    EXPECT_FALSE(hive.openKey(QStringLiteral("software")));

    RegistryKey key = *hive.openKey(QStringLiteral("Software"));
    EXPECT_EQ(key.readNumber(QStringLiteral("LockTime")).status, ValueStatus::Missing);
    // The fallback is returned because the value is missing; asking for it does not need a status
    // check first.
    EXPECT_EQ(key.readNumber(QStringLiteral("LockTime")).valueOr(120000), 120000u);
    EXPECT_EQ(key.readText(QStringLiteral("DataFile")).status, ValueStatus::Missing);
    EXPECT_EQ(key.readText(QStringLiteral("DataFile")).valueOr(QStringLiteral("CXData3.pnd")),
              QStringLiteral("CXData3.pnd"));
    EXPECT_TRUE(key.subkeyNames().isEmpty());
}

TEST_F(RegistryTest, MalformedPathsAndNamesAreRefused) {
    Registry hive(hivePath());
    // Every path here has an empty part: the whole path, the part before a leading backslash,
    // after a trailing one, or between two in a row. Creating and opening must both refuse it.
    for (const QString& path :
         {QString(), QStringLiteral("\\Software"), QStringLiteral("Software\\"),
          QStringLiteral("Software\\\\Cofrix"), QStringLiteral("Partners\\\\Services")}) {
        EXPECT_FALSE(hive.createKey(path)) << path.toStdString();
        EXPECT_FALSE(hive.openKey(path)) << path.toStdString();
    }
    RegistryKey key = *hive.createKey(QStringLiteral("Software"));
    // There is no unnamed default value: an empty name cannot be written, and reading it reports
    // Missing.
    EXPECT_FALSE(key.writeNumber(QString(), 1));
    EXPECT_FALSE(key.writeText(QString(), QStringLiteral("x")));
    EXPECT_EQ(key.readText(QString()).status, ValueStatus::Missing);
}

TEST_F(RegistryTest, CreateKeyMakesEveryKeyOnTheWayAndKeepsExistingOnes) {
    Registry hive(hivePath());
    // One call makes all five levels, from Software down to Dev1.
    RegistryKey deep =
        *hive.createKey(QStringLiteral("Software\\Microsoft\\Windows CE Services\\Partners\\Dev1"));
    deep.writeText(QStringLiteral("Name"), QStringLiteral("first"));
    EXPECT_TRUE(hive.openKey(QStringLiteral("Software\\Microsoft\\Windows CE Services")));
    // Creating an existing path opens it again; the value written through the first key must
    // survive.
    RegistryKey again =
        *hive.createKey(QStringLiteral("Software\\Microsoft\\Windows CE Services\\Partners\\Dev1"));
    EXPECT_EQ(again.readText(QStringLiteral("Name")).value, QStringLiteral("first"));
    EXPECT_EQ(again.path(),
              QStringLiteral("Software\\Microsoft\\Windows CE Services\\Partners\\Dev1"));
    // Only direct children are listed, so the deeper keys do not appear under Software.
    EXPECT_EQ(hive.openKey(QStringLiteral("Software"))->subkeyNames(),
              QStringList{QStringLiteral("Microsoft")});
}

TEST_F(RegistryTest, SubkeysEnumerateInCreationOrderAcrossReopen) {
    const QString partners = QStringLiteral("Software\\Microsoft\\Windows CE Services\\Partners");
    // Neither alphabetical nor numeric order, so sorting the names anywhere between creation and
    // listing would make the comparison fail.
    const QStringList created = {QStringLiteral("Zeta"), QStringLiteral("alpha"),
                                 QStringLiteral("Mid"), QStringLiteral("10"), QStringLiteral("9")};
    {
        Registry hive(hivePath());
        for (const QString& name : created) {
            // The partner key is created only as a step on the way to a deeper one, yet it must
            // take its place in the order at that moment.
            ASSERT_TRUE(hive.createKey(partners + u'\\' + name +
                                       QStringLiteral("\\Services\\Synchronization")));
        }
        // Existing: keeps its place.
        ASSERT_TRUE(hive.createKey(partners + QStringLiteral("\\alpha")));
        ASSERT_TRUE(hive.flush());
    }
    Registry hive(hivePath());
    EXPECT_EQ(hive.openKey(partners)->subkeyNames(), created);
}

TEST_F(RegistryTest, NamesWithSpecialCharactersStayApart) {
    // Some names look like the percent-encoded form of others: "a/b" beside "a%2Fb", ".subkeys"
    // beside "%2Esubkeys". An encoding that left the percent sign alone would merge such a pair.
    // Others hold characters that have a meaning in INI files.
    const QStringList names = {QStringLiteral(".subkeys"),  QStringLiteral("%2Esubkeys"),
                               QStringLiteral("a/b"),       QStringLiteral("a%2Fb"),
                               QStringLiteral("General"),   QStringLiteral("with space"),
                               QStringLiteral("[section]"), QStringLiteral("x=y;z")};
    {
        Registry hive(hivePath());
        for (const QString& name : names) {
            RegistryKey key = *hive.createKey(QStringLiteral("Root\\") + name);
            key.writeText(QStringLiteral("key"), name);
            RegistryKey root = *hive.openKey(QStringLiteral("Root"));
            // The parent gets a value with the same name as its subkey, so the two kinds of entry
            // must stay apart as well.
            root.writeText(name, QStringLiteral("value ") + name);
        }
        ASSERT_TRUE(hive.flush());
    }
    Registry hive(hivePath());
    RegistryKey root = *hive.openKey(QStringLiteral("Root"));
    EXPECT_EQ(root.subkeyNames(), names);
    for (const QString& name : names) {
        EXPECT_EQ(root.readText(name).value, QStringLiteral("value ") + name);
        std::optional<RegistryKey> key = hive.openKey(QStringLiteral("Root\\") + name);
        ASSERT_TRUE(key) << name.toStdString();
        EXPECT_EQ(key->readText(QStringLiteral("key")).value, name);
    }
}

TEST_F(RegistryTest, DeletingAValueLeavesASubkeyOfTheSameName) {
    Registry hive(hivePath());
    RegistryKey parent = *hive.createKey(QStringLiteral("Software"));
    RegistryKey child = *hive.createKey(QStringLiteral("Software\\Cofrix"));
    parent.writeText(QStringLiteral("Cofrix"), QStringLiteral("a value"));
    child.writeNumber(QStringLiteral("Flags"), 7);

    EXPECT_TRUE(parent.deleteValue(QStringLiteral("Cofrix")));
    // The result tells whether there was a value to delete, so the second call returns false.
    EXPECT_FALSE(parent.deleteValue(QStringLiteral("Cofrix")));
    EXPECT_EQ(parent.readText(QStringLiteral("Cofrix")).status, ValueStatus::Missing);
    // The child key was obtained before the deletion and must still read its own value.
    EXPECT_EQ(child.readNumber(QStringLiteral("Flags")).value, 7u);
    EXPECT_EQ(parent.subkeyNames(), QStringList{QStringLiteral("Cofrix")});
}

TEST_F(RegistryTest, TwoHivesAreIndependent) {
    Registry desktop(hivePath(QStringLiteral("desktop.ini")));
    Registry device(hivePath(QStringLiteral("device.ini")));
    desktop.createKey(QStringLiteral("Software\\Cofrix"))
        ->writeNumber(QStringLiteral("LockTime"), 60000);
    device.createKey(QStringLiteral("Software\\Cofrix"))
        ->writeNumber(QStringLiteral("LockTime"), 120000);
    ASSERT_TRUE(device.createKey(QStringLiteral("Software\\Microsoft\\Shell")));
    ASSERT_TRUE(desktop.flush());
    ASSERT_TRUE(device.flush());

    Registry desktopAgain(hivePath(QStringLiteral("desktop.ini")));
    EXPECT_EQ(desktopAgain.openKey(QStringLiteral("Software\\Cofrix"))
                  ->readNumber(QStringLiteral("LockTime"))
                  .value,
              60000u);
    // This key was created only in the other hive, so finding it here would mean that the two
    // share storage.
    EXPECT_FALSE(desktopAgain.openKey(QStringLiteral("Software\\Microsoft")));
    EXPECT_TRUE(QFile::exists(hivePath(QStringLiteral("device.ini"))));
}

TEST_F(RegistryTest, FlushReportsAHiveThatCannotBeWritten) {
    // A plain file stands where the hive needs a folder, so its path can never be created.
    QFile blocker(QString::fromStdString((dir_ / "not-a-folder").string()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Registry hive(blocker.fileName() + QStringLiteral("/hive.ini"));
    // The write's own result is not checked: the failure is expected from flush(), where the file
    // is written.
    hive.createKey(QStringLiteral("Software\\Cofrix"))->writeNumber(QStringLiteral("Flags"), 1);
    EXPECT_FALSE(hive.flush());
}

}  // namespace
}  // namespace cofrix::platform
