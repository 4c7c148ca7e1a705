#pragma once

#include <QString>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace cofrix {
class VaultKey;
}  // namespace cofrix

namespace cofrix::platform {
class MessageBoxPresenter;
}  // namespace cofrix::platform

class QWidget;

namespace cofrix::device {

class CategoryTree;
class DeviceStore;
struct DeviceSettings;

// Why the store could not read or write, given the cause it returned: the file and what was
// not read or written.
[[nodiscard]] QString StoreFailureText(const DeviceStore& store, std::error_code error);

// Opens the vault when the program starts: asks for the password and loads the data file into
// the tree, or starts a new vault when there is none. After a load that stopped it offers the
// backup once, or leaves what was read for a run that writes nothing. Runs once a program run.
class VaultOpener {
public:
    enum class Outcome {
        Opened,
        // What could be read is shown; nothing may be written back.
        ReadOnly,
        // Nothing to show: the person cancelled, or the file cannot be used. Already told.
        Closed,
    };
    struct Result {
        Outcome outcome = Outcome::Closed;
        // The keys to protect a vault in an old format with, when the person asked for that.
        std::unique_ptr<VaultKey> protectWith;
    };

    VaultOpener(DeviceStore& store, CategoryTree& tree, DeviceSettings& settings,
                platform::MessageBoxPresenter& boxes, QWidget* window);
    ~VaultOpener();
    VaultOpener(const VaultOpener&) = delete;
    VaultOpener& operator=(const VaultOpener&) = delete;

    [[nodiscard]] Result Open();

private:
    [[nodiscard]] Result UnlockExisting();
    [[nodiscard]] bool CreateNewVault();
    // After a failed load: asks, once, to put the backup in the data file's place.
    [[nodiscard]] bool OfferBackup();
    // After unlocking a vault in an old format: offers, unless declined for good for this
    // file, to protect it with the password typed at the unlock. The keys, when taken.
    [[nodiscard]] std::unique_ptr<VaultKey> OfferProtection(const std::u16string& password);
    [[nodiscard]] std::filesystem::path BackupPath() const;
    // For the messages: the data file's name, and why the store could not read it.
    [[nodiscard]] QString DataFileName() const;
    void ShowError(const QString& text);

    DeviceStore& m_store;
    CategoryTree& m_tree;
    DeviceSettings& m_settings;
    platform::MessageBoxPresenter& m_boxes;
    QWidget* m_window;
    bool m_backupOffered = false;
};

}  // namespace cofrix::device
