/*
 * Moves the settings between the members of Configs and the program's registry hive. Load reads
 * them, with a fallback for a missing value and an exception for one that does not convert; Save
 * writes back all but the key derivation values and the two addresses. Changes are made in m_hive
 * and written out by flush, whose result the saving methods return. The data file's name has a
 * rule of its own: a folder found through GetSyncDir comes before the stored name.
 */
#include "desktop/app/Configs.h"

#include <limits>

#include "platform/Folders.h"

namespace cofrix::desktop {

namespace {

using platform::RegistryKey;
using platform::ValueStatus;

const QString kSyncRoot = QStringLiteral("Software\\Microsoft\\Windows CE Services");
// One value per data file, named by its path, for the files never to be offered protection.
const QString kProtectOfferKey = QStringLiteral("Software\\Cofrix\\NoProtectOffer");

QString Name(const char* text) {
    return QString::fromLatin1(text);
}

[[noreturn]] void ThrowConversion(const QString& name, const QString& why) {
    throw ConfigConversionError(
        QStringLiteral("The setting \"%1\" %2.").arg(name, why).toStdString());
}

// A number, or a text holding one: both kinds occur, depending on who wrote the value.
std::int32_t ReadInt32(const RegistryKey& key, const QString& name, std::int32_t fallback) {
    const auto number = key.readNumber(name);
    if (number.ok()) {
        return static_cast<std::int32_t>(number.value);
    }
    const auto text = key.readText(name);
    if (!text.ok()) {
        // Only a value missing in both forms gets the fallback. One that is there but can be read
        // neither as a number nor as text throws, so it is not silently replaced.
        if (number.status == ValueStatus::Missing && text.status == ValueStatus::Missing) {
            return fallback;
        }
        ThrowConversion(name, QStringLiteral("cannot be read"));
    }
    bool converted = false;
    // Blanks around the digits are allowed, so " 60000 " gives 60000, but an empty text does not
    // convert and throws.
    const int value = text.value.trimmed().toInt(&converted);
    if (!converted) {
        ThrowConversion(name, QStringLiteral("does not hold a number"));
    }
    return value;
}

std::int16_t ReadInt16(const RegistryKey& key, const QString& name, std::int16_t fallback) {
    const std::int32_t value = ReadInt32(key, name, fallback);
    // Checked before narrowing: 40000 would otherwise turn into -25536.
    if (value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max()) {
        ThrowConversion(name, QStringLiteral("is out of range"));
    }
    return static_cast<std::int16_t>(value);
}

// The mirror of ReadInt32: text is tried first, and a value stored as the number 5 comes back as
// "5".
QString ReadText(const RegistryKey& key, const QString& name, const QString& fallback) {
    const auto text = key.readText(name);
    if (text.ok()) {
        return text.value;
    }
    const auto number = key.readNumber(name);
    if (number.ok()) {
        return QString::number(number.value);
    }
    if (number.status == ValueStatus::Missing && text.status == ValueStatus::Missing) {
        return fallback;
    }
    ThrowConversion(name, QStringLiteral("cannot be read"));
}

QString FlagText(bool flag) {
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

RegistryKey OpenOrCreate(platform::Registry& hive, const QString& path) {
    auto key = hive.createKey(path);
    // The paths passed in are constants of the program, so a refused one is a bug and not a bad
    // setting; hence logic_error.
    if (!key) {
        throw std::logic_error("malformed settings key " + path.toStdString());
    }
    return *key;
}

void WriteGeneratorOptions(RegistryKey& key, const PasswordOptions& options) {
    key.writeNumber(QStringLiteral("GenLength"), static_cast<quint32>(options.length));
    key.writeNumber(QStringLiteral("GenChars"), options.PackedFlags());
}

}  // namespace

Configs::Configs(const QString& hivePath) : m_hive(hivePath) {}

Configs::Configs() : Configs(platform::Folders::desktopHivePath()) {}

// A value that does not convert ends Load at that point: members read before it have their new
// values, the rest keep what they had.
void Configs::Load() {
    RegistryKey key = OpenOrCreate(m_hive, Name(kKeyPath));
    // Only 1 means on; 0 and other numbers mean off, while a missing value counts as 1.
    m_hidePwd = ReadInt32(key, QStringLiteral("HidePwd"), 1) == 1;
    m_timedLock = ReadInt32(key, QStringLiteral("TimedLock"), 1) == 1;
    m_lockTime = ReadInt32(key, QStringLiteral("LockTime"), 60000);
    m_clipboardTime = ReadInt32(key, QStringLiteral("ClipboardTime"), kDefaultClipboardTime);
    if (m_clipboardTime < 0) {
        // No time can be meant by it; the safe reading is the default, not "never".
        m_clipboardTime = kDefaultClipboardTime;
    }
    m_xmlEncoding = ReadInt16(key, QStringLiteral("XmlEncode"), 0);
    m_generator = PasswordOptions::FromStored(
        static_cast<std::uint32_t>(
            ReadInt32(key, QStringLiteral("GenLength"), PasswordOptions::kDefaultLength)),
        static_cast<std::uint32_t>(
            ReadInt32(key, QStringLiteral("GenChars"), PasswordOptions::kDefaultFlags)));
    const KdfParams defaults;
    const auto iterations = static_cast<std::uint32_t>(ReadInt32(
        key, QStringLiteral("KdfIterations"), static_cast<std::int32_t>(defaults.iterations)));
    const auto memory = static_cast<std::uint32_t>(
        ReadInt32(key, QStringLiteral("KdfMemory"), static_cast<std::int32_t>(defaults.memoryKiB)));
    // A file written with values its readers refuse could never be opened again.
    m_kdf.iterations = iterations >= kMinIterations && iterations <= kMaxIterations
                           ? iterations
                           : defaults.iterations;
    // Checked apart from the iterations, so one refused value does not reset the other.
    m_kdf.memoryKiB =
        memory >= kMinMemoryKiB && memory <= kMaxMemoryKiB ? memory : defaults.memoryKiB;
    m_dataFilename = LocateDataFile(key);
    m_website = ReadText(key, QStringLiteral("WebsiteUrl"), Name(kDefaultWebsite));
    m_support = ReadText(key, QStringLiteral("SupportUrl"), Name(kDefaultSupport));
    WinBound.X = ReadInt32(key, QStringLiteral("WinX"), WinBound.X);
    WinBound.Y = ReadInt32(key, QStringLiteral("WinY"), WinBound.Y);
    WinBound.Width = ReadInt32(key, QStringLiteral("WinWidth"), WinBound.Width);
    WinBound.Height = ReadInt32(key, QStringLiteral("WinHeight"), WinBound.Height);
    // Settings that cannot be written are still read; the defaults hold for this run.
    (void)m_hive.flush();
}

QString Configs::LocateDataFile(RegistryKey& key) {
    // The stored folder is used as it is: the name lands inside it only when it ends with a
    // separator.
    const QString synced = GetSyncDir(m_hive).value_or(QString()) + Name(kDefaultDataFile);
    // Equal names mean that no folder, or an empty one, was found, and then the stored name
    // counts. A folder "D:\Sync\" gives "D:\Sync\CXData3.pnd", which wins over it; a later Save()
    // writes that path to DataFile unless the user has chosen another file.
    if (synced != Name(kDefaultDataFile)) {
        return synced;
    }
    return ReadText(key, QStringLiteral("DataFile"), Name(kDefaultDataFile));
}

// Some numeric settings are written as text and others as numbers; ReadInt32 takes both forms. The
// name stored is m_dataFilename and not DataFilename(), so a file used for this run only is not
// remembered.
bool Configs::Save() {
    RegistryKey key = OpenOrCreate(m_hive, Name(kKeyPath));
    key.writeText(QStringLiteral("XmlEncode"), QString::number(m_xmlEncoding));
    key.writeText(QStringLiteral("HidePwd"), FlagText(m_hidePwd));
    key.writeText(QStringLiteral("TimedLock"), FlagText(m_timedLock));
    key.writeNumber(QStringLiteral("LockTime"), static_cast<quint32>(m_lockTime));
    key.writeNumber(QStringLiteral("ClipboardTime"), static_cast<quint32>(m_clipboardTime));
    key.writeText(QStringLiteral("DataFile"), m_dataFilename);
    WriteGeneratorOptions(key, m_generator);
    // Window coordinates can be negative. The cast turns -8 into 4294967288 for storing, and the
    // cast in ReadInt32 makes it -8 again.
    key.writeNumber(QStringLiteral("WinX"), static_cast<quint32>(WinBound.X));
    key.writeNumber(QStringLiteral("WinY"), static_cast<quint32>(WinBound.Y));
    key.writeNumber(QStringLiteral("WinWidth"), static_cast<quint32>(WinBound.Width));
    key.writeNumber(QStringLiteral("WinHeight"), static_cast<quint32>(WinBound.Height));
    return m_hive.flush();
}

bool Configs::SaveGeneratorOptions() {
    RegistryKey key = OpenOrCreate(m_hive, Name(kKeyPath));
    WriteGeneratorOptions(key, m_generator);
    return m_hive.flush();
}

bool Configs::IsProtectOfferDeclined(const QString& dataFile) {
    const auto key = m_hive.openKey(kProtectOfferKey);
    // A missing key or value counts as 0, so the answer stays false until DeclineProtectOffer has
    // written 1 for this path.
    return key && key->readNumber(dataFile).valueOr(0) != 0;
}

bool Configs::DeclineProtectOffer(const QString& dataFile) {
    RegistryKey key = OpenOrCreate(m_hive, kProtectOfferKey);
    key.writeNumber(dataFile, 1);
    return m_hive.flush();
}

// The device is the last one used, or else the first partner listed. For a device "A1" the folder
// is read from "Partners\A1\Services\Synchronization" below kSyncRoot. A missing folder value
// gives an empty string, not an absent result; LocateDataFile treats both alike.
std::optional<QString> Configs::GetSyncDir(platform::Registry& hive) {
    auto services = hive.createKey(kSyncRoot);
    if (!services) {
        return std::nullopt;
    }
    QString device = services->readText(QStringLiteral("Last Device")).valueOr(QString());
    if (device.isEmpty()) {
        auto partners = hive.createKey(kSyncRoot + QStringLiteral("\\Partners"));
        if (!partners) {
            return std::nullopt;
        }
        const QStringList names = partners->subkeyNames();
        if (names.isEmpty()) {
            return std::nullopt;
        }
        device = names.first();
    }
    auto sync = hive.createKey(
        kSyncRoot + QStringLiteral("\\Partners\\%1\\Services\\Synchronization").arg(device));
    if (!sync) {
        return std::nullopt;
    }
    return sync->readText(QStringLiteral("Briefcase Path")).valueOr(QString());
}

}  // namespace cofrix::desktop
