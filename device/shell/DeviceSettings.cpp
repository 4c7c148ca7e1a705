/*
 * Loads and saves the settings record as values of one hive key, through a RegistryKey that has to
 * be opened or created before it can read or write. LoadSettings replaces numbers outside their
 * range by defaults, while SaveSettings writes the record as it stands, so the limits take effect
 * at the next load. Changes are flushed to the hive when the key closes, at the latest in its
 * destructor. Settings hands out the one shared record, which holds the struct's defaults until
 * LoadSettings is called on it.
 */
#include "device/shell/DeviceSettings.h"

#include "platform/Folders.h"

namespace cofrix::device {

namespace {

// These bits are stored in the hive, so renumbering one would misread the settings already saved.
constexpr std::uint32_t kHidePwdBit = 1;
constexpr std::uint32_t kLockOnSwitchBit = 2;
constexpr std::uint32_t kLockIfInactiveBit = 4;
// A key created empty turns every switch on.
constexpr std::uint32_t kDefaultFlags = kHidePwdBit | kLockOnSwitchBit | kLockIfInactiveBit;

const QString kFlagsValue = QStringLiteral("Flags");
const QString kLockTimeValue = QStringLiteral("LockTime");
const QString kClipboardTimeValue = QStringLiteral("ClipboardTime");
const QString kGenLengthValue = QStringLiteral("GenLength");
const QString kGenCharsValue = QStringLiteral("GenChars");
const QString kKdfIterationsValue = QStringLiteral("KdfIterations");
const QString kKdfMemoryValue = QStringLiteral("KdfMemory");
// One text value per file ("NoProtectOffer0", "NoProtectOffer1"...): a path is no good as a
// value name.
const QString kNoProtectOfferValue = QStringLiteral("NoProtectOffer");

QString HiveOrDefault(const QString& hivePath) {
    return hivePath.isEmpty() ? DeviceHivePath() : hivePath;
}

}  // namespace

RegistryKey::RegistryKey(const QString& hivePath) : m_hive(hivePath) {}

bool RegistryKey::Open(const QString& path) {
    (void)Close();
    m_key = m_hive.openKey(path);
    return m_key.has_value();
}

bool RegistryKey::Create(const QString& path) {
    (void)Close();
    m_key = m_hive.createKey(path);
    // Marked as changed even when the key was there before, so Close flushes after any successful
    // Create.
    m_dirty = m_key.has_value();
    return m_key.has_value();
}

std::uint32_t RegistryKey::ReadDword(const QString& name, std::uint32_t fallback) const {
    if (!m_key) {
        return fallback;
    }
    return m_key->readNumber(name).valueOr(fallback);
}

bool RegistryKey::WriteDword(const QString& name, std::uint32_t value) {
    if (!m_key || !m_key->writeNumber(name, value)) {
        return false;
    }
    m_dirty = true;
    return true;
}

QStringList RegistryKey::ReadTexts(const QString& prefix) const {
    QStringList texts;
    if (!m_key) {
        return texts;
    }
    for (int i = 0;; ++i) {
        const platform::RegistryValue<QString> text = m_key->readText(prefix + QString::number(i));
        if (!text.ok()) {
            return texts;
        }
        texts.append(text.value);
    }
}

bool RegistryKey::WriteTexts(const QString& prefix, const QStringList& texts) {
    if (!m_key) {
        return false;
    }
    // The numbers run from 0 without a gap because ReadTexts stops at the first one missing. Going
    // from three texts to one writes 0, deletes 1 and 2, and ends when deleting 3 reports false.
    for (int i = 0; i < texts.size(); ++i) {
        if (!m_key->writeText(prefix + QString::number(i), texts[i])) {
            return false;
        }
    }
    // A shorter list leaves no stale entry behind it.
    for (auto i = texts.size(); m_key->deleteValue(prefix + QString::number(i)); ++i) {
    }
    m_dirty = true;
    return true;
}

bool RegistryKey::Close() {
    m_key.reset();
    if (!m_dirty) {
        return true;
    }
    // Cleared before the flush, so a second Close, such as the destructor's after SaveSettings has
    // closed the key, writes nothing more.
    m_dirty = false;
    return m_hive.flush();
}

void DeviceSettings::LoadSettings(const QString& hivePath) {
    RegistryKey key(HiveOrDefault(hivePath));
    // Create and not Open, so that a first run finds its key made; if that fails, the record keeps
    // the values it had.
    if (!key.Create(QString::fromLatin1(kSettingsKey))) {
        return;
    }
    // Flags of 5 is 1 + 4: hide the password and lock when inactive, but do not lock on a switch.
    // A missing value reads as 7, which also replaces the struct's own bLockOnSwitch of 0.
    const std::uint32_t flags = key.ReadDword(kFlagsValue, kDefaultFlags);
    bHidePwd = (flags & kHidePwdBit) != 0;
    bLockOnSwitch = (flags & kLockOnSwitchBit) != 0;
    bLockIfInactive = (flags & kLockIfInactiveBit) != 0;

    const auto lockTime = static_cast<std::int32_t>(
        key.ReadDword(kLockTimeValue, static_cast<std::uint32_t>(iLockTime)));
    // The hive holds unsigned numbers, so 0xFFFFFFFF comes back as -1. That, 0 and 1200001 all
    // fail this test and give the default 120000, not the nearest limit.
    iLockTime = (lockTime >= 1 && lockTime <= kMaxLockTime) ? lockTime : kDefaultLockTime;
    const auto clipboardTime = static_cast<std::int32_t>(
        key.ReadDword(kClipboardTimeValue, static_cast<std::uint32_t>(kDefaultClipboardTime)));
    // Unlike the lock time, 0 is accepted here because it has a meaning of its own; only negative
    // numbers are replaced.
    iClipboardTime = clipboardTime >= 0 ? clipboardTime : kDefaultClipboardTime;
    generator =
        PasswordOptions::FromStored(key.ReadDword(kGenLengthValue, PasswordOptions::kDefaultLength),
                                    key.ReadDword(kGenCharsValue, PasswordOptions::kDefaultFlags));
    // Out of what a reader accepts, a vault written with it would never open again.
    const std::uint32_t iterations = key.ReadDword(kKdfIterationsValue, KdfParams{}.iterations);
    // Iterations and memory are tested separately, so one bad number does not reset the other.
    iKdfIterations = (iterations >= kMinIterations && iterations <= kMaxIterations)
                         ? iterations
                         : KdfParams{}.iterations;
    const std::uint32_t memory = key.ReadDword(kKdfMemoryValue, KdfParams{}.memoryKiB);
    iKdfMemory =
        (memory >= kMinMemoryKiB && memory <= kMaxMemoryKiB) ? memory : KdfParams{}.memoryKiB;
    noProtectOffer = key.ReadTexts(kNoProtectOfferValue);
}

void DeviceSettings::SaveSettings(const QString& hivePath) const {
    RegistryKey key(HiveOrDefault(hivePath));
    if (!key.Create(QString::fromLatin1(kSettingsKey))) {
        return;
    }
    // The reverse of the unpacking in LoadSettings: hiding the password and locking on a switch,
    // without the inactivity lock, gives 1 + 2 = 3. A new switch needs its bit in both places.
    const std::uint32_t flags = (bHidePwd ? kHidePwdBit : 0) |
                                (bLockOnSwitch ? kLockOnSwitchBit : 0) |
                                (bLockIfInactive ? kLockIfInactiveBit : 0);
    key.WriteDword(kFlagsValue, flags);
    key.WriteDword(kLockTimeValue, static_cast<std::uint32_t>(iLockTime));
    key.WriteDword(kClipboardTimeValue, static_cast<std::uint32_t>(iClipboardTime));
    key.WriteDword(kGenLengthValue, static_cast<std::uint32_t>(generator.length));
    key.WriteDword(kGenCharsValue, generator.PackedFlags());
    key.WriteDword(kKdfIterationsValue, iKdfIterations);
    key.WriteDword(kKdfMemoryValue, iKdfMemory);
    key.WriteTexts(kNoProtectOfferValue, noProtectOffer);
    // Write errors are not reported.
    (void)key.Close();
}

DeviceSettings& Settings() {
    // Built at the first call and kept until exit, so callers may hold the reference and all of
    // them change the same record.
    static DeviceSettings settings;
    return settings;
}

QString DeviceHivePath() {
    return platform::Folders::deviceHivePath();
}

}  // namespace cofrix::device
