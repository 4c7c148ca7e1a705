#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

#include "platform/Registry.h"
#include "vault/Envelope.h"
#include "vault/PasswordGenerator.h"

namespace cofrix::desktop {

// A settings value that is stored but cannot be turned into what the program needs.
class ConfigConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Window position and size; a width of 0 means no bounds were ever stored.
struct WindowBounds {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;

    bool operator==(const WindowBounds&) const = default;
};

// The desktop program's persistent settings, kept in its settings hive under
// "Software\Cofrix", and the rule that decides where the data file is.
class Configs {
public:
    static constexpr const char* kKeyPath = "Software\\Cofrix";
    static constexpr const char* kDefaultDataFile = "CXData3.pnd";
    static constexpr std::int32_t kDefaultClipboardTime = 30000;

    // The settings of the hive at hivePath, with their defaults until Load().
    explicit Configs(const QString& hivePath);
    // The settings of the user's desktop hive.
    Configs();

    // Reads every value; throws ConfigConversionError for a value that does not convert.
    void Load();
    // Writes every value; false when the hive file cannot be written.
    [[nodiscard]] bool Save();

    // The synchronisation folder of the handheld partnership, as stored; absent when no
    // partnership is known. Opening creates the keys it looks in.
    [[nodiscard]] static std::optional<QString> GetSyncDir(platform::Registry& hive);

    [[nodiscard]] bool IsHidePassword() const { return m_hidePwd; }
    void SetHidePassword(bool value) { m_hidePwd = value; }
    [[nodiscard]] std::int16_t GetXmlEncoding() const { return m_xmlEncoding; }
    void SetXmlEncoding(std::int16_t value) { m_xmlEncoding = value; }
    [[nodiscard]] bool IsTimedLock() const { return m_timedLock; }
    void SetTimedLock(bool value) { m_timedLock = value; }
    [[nodiscard]] std::int32_t GetLockTime() const { return m_lockTime; }
    void SetLockTime(std::int32_t milliseconds) { m_lockTime = milliseconds; }
    // How long a copied value stays on the clipboard; 0 means until the lock or the exit.
    [[nodiscard]] std::int32_t GetClipboardTime() const { return m_clipboardTime; }
    void SetClipboardTime(std::int32_t milliseconds) { m_clipboardTime = milliseconds; }
    // What the item editor's password generator makes.
    [[nodiscard]] const PasswordOptions& GetGeneratorOptions() const { return m_generator; }
    void SetGeneratorOptions(const PasswordOptions& options) { m_generator = options; }
    // Writes the generator's values alone: they change while the program runs, and the other
    // values are written when it ends.
    [[nodiscard]] bool SaveGeneratorOptions();
    // The key derivation a new vault, a new password or a protection gets ("KdfIterations",
    // "KdfMemory" in KiB); values a reader would refuse fall back to the defaults. Read only,
    // like the addresses below.
    [[nodiscard]] const KdfParams& GetKdf() const { return m_kdf; }
    // Whether the user asked never to be offered the protection of this data file again.
    [[nodiscard]] bool IsProtectOfferDeclined(const QString& dataFile);
    // Remembers it at once: the offer comes up long before the settings are written at the end.
    [[nodiscard]] bool DeclineProtectOffer(const QString& dataFile);
    // The data file of this run: the one given on the command line, else the remembered one.
    [[nodiscard]] const QString& DataFilename() const {
        return m_runDataFilename.isEmpty() ? m_dataFilename : m_runDataFilename;
    }
    // A file the user chose: used from now on and remembered.
    void SetDataFilename(const QString& path) {
        m_dataFilename = path;
        m_runDataFilename.clear();
    }
    // A file for this run only; Save() keeps the remembered one.
    void UseDataFileForRun(const QString& path) { m_runDataFilename = path; }
    // Whether this run's data file was given on the command line.
    [[nodiscard]] bool IsDataFileForRun() const { return !m_runDataFilename.isEmpty(); }
    // The maker's home and support pages, opened by the Help menu. Read only: a changed
    // address is set in the hive by hand.
    [[nodiscard]] const QString& WebsiteAddress() const { return m_website; }
    [[nodiscard]] const QString& SupportAddress() const { return m_support; }

    static constexpr const char* kDefaultWebsite = "https://www.example.com/cofrix/";
    static constexpr const char* kDefaultSupport = "https://www.example.com/cofrix/support.html";

    // Read and written directly by the main window.
    WindowBounds WinBound;

    platform::Registry& Hive() { return m_hive; }

private:
    QString LocateDataFile(platform::RegistryKey& key);

    platform::Registry m_hive;
    bool m_hidePwd = true;
    std::int16_t m_xmlEncoding = 0;
    bool m_timedLock = true;
    std::int32_t m_lockTime = 60000;
    std::int32_t m_clipboardTime = kDefaultClipboardTime;
    PasswordOptions m_generator;
    KdfParams m_kdf;
    QString m_dataFilename;
    QString m_runDataFilename;
    QString m_website = QString::fromLatin1(kDefaultWebsite);
    QString m_support = QString::fromLatin1(kDefaultSupport);
};

}  // namespace cofrix::desktop
