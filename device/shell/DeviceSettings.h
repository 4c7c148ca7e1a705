#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

#include "device/shell/ScreenDensity.h"
#include "platform/Registry.h"
#include "platform/SecretClipboard.h"
#include "vault/Envelope.h"
#include "vault/PasswordGenerator.h"

namespace cofrix::device {

inline constexpr char kSettingsKey[] = "Software\\Cofrix";
inline constexpr char kShellKey[] = "Software\\Microsoft\\Shell";

inline constexpr std::int32_t kDefaultLockTime = 120000;
inline constexpr std::int32_t kMaxLockTime = 1200000;
// The desktop's own default.
inline constexpr std::int32_t kDefaultClipboardTime = platform::SecretClipboard::kDefaultDelay;

// One key of the handheld's settings hive, opened for the life of this object; every
// change is written to the hive file when the key is closed.
class RegistryKey {
public:
    explicit RegistryKey(const QString& hivePath);
    ~RegistryKey() { (void)Close(); }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Opens an existing key.
    [[nodiscard]] bool Open(const QString& path);
    // Opens the key, creating it when missing.
    [[nodiscard]] bool Create(const QString& path);
    [[nodiscard]] bool IsOpen() const { return m_key.has_value(); }

    // fallback when the key is not open or the value is missing or not a number.
    [[nodiscard]] std::uint32_t ReadDword(const QString& name, std::uint32_t fallback) const;
    bool WriteDword(const QString& name, std::uint32_t value);
    // A list kept as the texts prefix0, prefix1... up to the first missing one.
    [[nodiscard]] QStringList ReadTexts(const QString& prefix) const;
    bool WriteTexts(const QString& prefix, const QStringList& texts);

    // Writes pending changes; false when the hive file cannot be written.
    [[nodiscard]] bool Close();

private:
    platform::Registry m_hive;
    std::optional<platform::RegistryKey> m_key;
    bool m_dirty = false;
};

// The handheld's settings, one record for the whole process.
struct DeviceSettings {
    std::uint16_t fontHeight = 80;  // tenths of a point
    std::uint8_t bold = 1;
    std::uint8_t bHidePwd = 1;
    std::uint8_t bLockIfInactive = 1;
    std::uint8_t bLockOnSwitch = 0;
    std::int32_t iLockTime = kDefaultLockTime;  // milliseconds
    // How long a copied value stays on the clipboard; 0 keeps it until the lock or the exit.
    std::int32_t iClipboardTime = kDefaultClipboardTime;  // milliseconds
    // What the item editor's password generator makes.
    PasswordOptions generator;
    // The cost of the key derivation for vaults protected from now on (a new vault, a new
    // password, protection); a file keeps the cost it was written with.
    std::uint32_t iKdfIterations = KdfParams{}.iterations;
    std::uint32_t iKdfMemory = KdfParams{}.memoryKiB;  // KiB
    // Data files in the old format whose owner asked not to be offered protection again.
    QStringList noProtectOffer;

    // Not saved: for this run only. The density that finger targets are sized for instead of
    // the primary screen's (TargetDensity); tests choose one.
    std::optional<ScreenDensity> targetDensity;

    [[nodiscard]] KdfParams Kdf() const { return {iKdfIterations, iKdfMemory}; }

    // hivePath: the settings hive; the handheld's own when empty.
    void LoadSettings(const QString& hivePath = {});
    void SaveSettings(const QString& hivePath = {}) const;
};

// The process's settings record.
DeviceSettings& Settings();

// The handheld's settings hive, $XDG_CONFIG_HOME/Cofrix/device.ini.
QString DeviceHivePath();

}  // namespace cofrix::device
