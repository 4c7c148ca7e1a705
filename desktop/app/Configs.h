#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

#include "platform/Registry.h"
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
    bool Save();

    // The synchronisation folder of the handheld partnership, as stored; absent when no
    // partnership is known. Opening creates the keys it looks in.
    static std::optional<QString> GetSyncDir(platform::Registry& hive);

    bool IsHidePassword() const { return bHidePwd; }
    void SetHidePassword(bool value) { bHidePwd = value; }
    std::int16_t GetXmlEncoding() const { return iXmlEncoding; }
    void SetXmlEncoding(std::int16_t value) { iXmlEncoding = value; }
    bool IsTimedLock() const { return bTimedLock; }
    void SetTimedLock(bool value) { bTimedLock = value; }
    std::int32_t GetLockTime() const { return iLockTime; }
    void SetLockTime(std::int32_t milliseconds) { iLockTime = milliseconds; }
    // How long a copied value stays on the clipboard; 0 means until the lock or the exit.
    std::int32_t GetClipboardTime() const { return iClipboardTime; }
    void SetClipboardTime(std::int32_t milliseconds) { iClipboardTime = milliseconds; }
    // What the item editor's password generator makes.
    const PasswordOptions& GetGeneratorOptions() const { return mGenerator; }
    void SetGeneratorOptions(const PasswordOptions& options) { mGenerator = options; }
    // Writes the generator's values alone: they change while the program runs, and the other
    // values are written when it ends.
    bool SaveGeneratorOptions();
    // The data file of this run: the one given on the command line, else the remembered one.
    const QString& DataFilename() const {
        return mRunDataFilename.isEmpty() ? mDataFilename : mRunDataFilename;
    }
    // A file the user chose: used from now on and remembered.
    void SetDataFilename(const QString& path) {
        mDataFilename = path;
        mRunDataFilename.clear();
    }
    // A file for this run only; Save() keeps the remembered one.
    void UseDataFileForRun(const QString& path) { mRunDataFilename = path; }
    // The maker's home and support pages, opened by the Help menu. Read only: a changed
    // address is set in the hive by hand.
    const QString& WebsiteAddress() const { return mWebsite; }
    const QString& SupportAddress() const { return mSupport; }

    static constexpr const char* kDefaultWebsite = "https://www.example.com/cofrix/";
    static constexpr const char* kDefaultSupport = "https://www.example.com/cofrix/support.html";

    // Read and written directly by the main window.
    WindowBounds WinBound;

    platform::Registry& Hive() { return hive_; }

private:
    QString LocateDataFile(platform::RegistryKey& key);

    platform::Registry hive_;
    bool bHidePwd = true;
    std::int16_t iXmlEncoding = 0;
    bool bTimedLock = true;
    std::int32_t iLockTime = 60000;
    std::int32_t iClipboardTime = kDefaultClipboardTime;
    PasswordOptions mGenerator;
    QString mDataFilename;
    QString mRunDataFilename;
    QString mWebsite = QString::fromLatin1(kDefaultWebsite);
    QString mSupport = QString::fromLatin1(kDefaultSupport);
};

}  // namespace cofrix::desktop
