/*
 * Takes the vault from file to tree in a fixed order: open the file, get a key, hand it to the
 * store, load into the model, then offer protection for an old format. A missing file branches off
 * to a new vault instead. A failed load can go round once more with the backup in the data file's
 * place, and m_backupOffered keeps that to a single round. Failures are shown here, so the caller
 * only has to act on the outcome.
 */
#include "device/app/VaultOpener.h"

#include <QMessageBox>
#include <QSignalBlocker>

#include <optional>
#include <system_error>

#include "device/app/CategoryTree.h"
#include "device/app/KeyPrompt.h"
#include "device/dialogs/ChgPwdDlg.h"
#include "device/dialogs/PasswordDialogParts.h"
#include "device/dialogs/ProtectOfferDlg.h"
#include "device/dialogs/UnlockDlg.h"
#include "device/shell/DeviceSettings.h"
#include "device/shell/DeviceStrings.h"
#include "device/store/DeviceStore.h"
#include "platform/BackupRestore.h"
#include "platform/FileProblemText.h"
#include "platform/MessageBoxes.h"
#include "platform/VaultItemModel.h"
#include "vault/Bytes.h"

namespace cofrix::device {

namespace {

// Handed to each prompt anew, so a backup opened after a failed load gets its own three attempts.
constexpr int kPasswordAttempts = 3;

}  // namespace

VaultOpener::VaultOpener(DeviceStore& store, CategoryTree& tree, DeviceSettings& settings,
                         platform::MessageBoxPresenter& boxes, QWidget* window)
    : m_store(store), m_tree(tree), m_settings(settings), m_boxes(boxes), m_window(window) {}

VaultOpener::~VaultOpener() = default;

VaultOpener::Result VaultOpener::Open() {
    const std::error_code error = m_store.OpenDataFile();
    if (!error) {
        return UnlockExisting();
    }
    if (error == std::errc::no_such_file_or_directory) {
        // No keys go back with a new vault: the store already took its key in CreateNewVault.
        return {CreateNewVault() ? Outcome::Opened : Outcome::Closed, nullptr};
    }
    // A file that is there but cannot be read must not be replaced by a new vault.
    ShowError(texts::DataFileUnreadable(DataFileName(), StoreFailureText(m_store, error)));
    return {};
}

// Expects the store to have opened the data file already. It calls itself after a restored backup
// was opened, and that file is unlocked with a prompt of its own.
VaultOpener::Result VaultOpener::UnlockExisting() {
    UnlockDlg prompt;
    std::unique_ptr<VaultKey> key = AskForKey(
        prompt, m_window, kPasswordAttempts, [this] { return m_store.UnlockRequest(); },
        [this](const QString& text) { ShowError(text); });
    if (!key) {
        return {};
    }
    // A true result is an error. The key has been given away by then, so the opening ends here
    // instead of asking again.
    if (m_store.TakeKey(std::move(key))) {
        ShowError(LoadDeviceString(ids::kCryptoUnavailable));
        return {};
    }
    // Kept for the offer to protect an old vault, wiped once that is answered.
    std::u16string typed = prompt.TakePassword();
    WipeOnExit wipeTyped(typed);

    platform::VaultItemModel& model = m_tree.Model();
    // EndLoad comes before the error is looked at, so that a load that stopped halfway also leaves
    // the model out of its loading state.
    model.BeginLoad();
    const std::error_code loadError = m_store.Load(model);
    model.EndLoad();
    Result result{Outcome::Opened, nullptr};
    if (loadError) {
        // What was read so far stays on screen; the store will not write it back. A protected
        // file shows nothing of a content that does not authenticate.
        std::error_code error;
        // Worked out before OfferBackup runs, because that call sets the flag, and only to let the
        // message announce the question that follows it. With the error argument, a path that
        // cannot be examined counts as no backup instead of throwing.
        const bool backupFollows =
            !m_backupOffered && std::filesystem::is_regular_file(BackupPath(), error);
        ShowError(
            texts::LoadFailed(DataFileName(), StoreFailureText(m_store, loadError), backupFollows));
        // If the backup fails to load too, the flag is already set: the second pass skips this
        // block and ends as ReadOnly with what the backup gave.
        if (!m_backupOffered && OfferBackup()) {
            const std::error_code openError = m_store.OpenDataFile();
            if (!openError) {
                // The inner call has made its own selection and protection offer, so its result is
                // passed on whole.
                return UnlockExisting();
            }
            ShowError(
                texts::DataFileUnreadable(DataFileName(), StoreFailureText(m_store, openError)));
            // Closed and not ReadOnly, since OfferBackup has emptied the model and nothing is left
            // to show.
            return {};
        }
        result.outcome = Outcome::ReadOnly;
    }
    if (model.CategoryCount() > 0) {
        m_tree.Select(model.CategoryIndex(0));
    }
    // A vault read only in part gets no offer, as protecting it would mean writing it back.
    if (result.outcome == Outcome::Opened) {
        result.protectWith = OfferProtection(typed);
    }
    return result;
}

std::unique_ptr<VaultKey> VaultOpener::OfferProtection(const std::u16string& password) {
    if (m_store.Version() >= kProtectedVersion) {
        return nullptr;
    }
    // The absolute, normalised path makes different spellings of one file match in the list:
    // "docs/../a.pnd" and "a.pnd" give the same entry. Links are not resolved.
    const QString file = QString::fromStdU16String(
        std::filesystem::absolute(m_store.DataPath()).lexically_normal().u16string());
    if (m_settings.noProtectOffer.contains(file)) {
        return nullptr;
    }
    ProtectOfferDlg offer(password, m_settings.Kdf());
    offer.exec(m_window);
    // Stored before the choice is looked at, so it holds whatever else was answered.
    if (offer.DoNotAskAgain()) {
        m_settings.noProtectOffer.append(file);
        m_settings.SaveSettings();
    }
    if (!offer.ProtectChosen()) {
        return nullptr;
    }
    std::unique_ptr<VaultKey> key = offer.TakeKey();
    // A failure to make the keys is told but does not stop the opening: the caller gets null and
    // the outcome stays Opened.
    if (!key) {
        ShowError(KeyFailureText(offer.KeyError()));
    }
    return key;
}

std::filesystem::path VaultOpener::BackupPath() const {
    return m_store.DataPath().parent_path() / kBackupFileName;
}

QString VaultOpener::DataFileName() const {
    return QString::fromStdU16String(m_store.DataPath().filename().u16string());
}

QString StoreFailureText(const DeviceStore& store, std::error_code error) {
    const std::optional<FileProblem>& failure = store.LastFailure();
    return failure ? platform::FileProblemText(*failure) : texts::ErrorNumber(error);
}

bool VaultOpener::OfferBackup() {
    // Set before the checks below, so a missing backup, a refusal or a failed restore uses up the
    // offer as well.
    m_backupOffered = true;
    const std::filesystem::path data = m_store.DataPath();
    const std::filesystem::path backup = BackupPath();
    std::error_code error;
    if (!std::filesystem::is_regular_file(backup, error)) {
        return false;
    }
    if (m_boxes.show(m_window, LoadDeviceString(ids::kAppName),
                     texts::AskOpenBackup(QString::fromLatin1(kBackupFileName)),
                     QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                     QMessageBox::Yes) != QMessageBox::Yes) {
        return false;
    }
    std::filesystem::path kept;
    // The model is still untouched at this point, so after a failed restore the caller can go on
    // read-only with what was loaded.
    if (const std::error_code failed = platform::RestoreBackup(data, backup, kept)) {
        ShowError(QString::fromStdString(failed.message()));
        return false;
    }
    // What the damaged file gave is dropped; the backup is read from the start.
    const QSignalBlocker quiet(&m_tree);
    // The blocker holds back only the tree's own signals until the return, not those of the model.
    m_tree.Model().Clear();
    return true;
}

bool VaultOpener::CreateNewVault() {
    ChgPwdDlg first(m_boxes);
    first.SetFirstPassword(true);
    // A new vault is protected from the start.
    first.SetKeyMaking(KeyRequest{}, m_settings.Kdf());
    std::unique_ptr<VaultKey> key = first.RunUntilKey(m_window);
    if (!key) {
        return false;
    }
    // The file is set up only once the store has accepted the key; a cancel or a failure before
    // that leaves no category behind.
    if (m_store.TakeKey(std::move(key))) {
        ShowError(LoadDeviceString(ids::kCryptoUnavailable));
        return false;
    }
    m_store.InitNewFile();
    // New items need a category to go into, so the vault starts with one, already selected.
    m_tree.Select(m_tree.Model().InsertCategory(LoadDeviceString(ids::kDefaultCategory), 0));
    return true;
}

void VaultOpener::ShowError(const QString& text) {
    m_boxes.show(m_window, LoadDeviceString(ids::kAppName), text, QMessageBox::Critical);
}

}  // namespace cofrix::device
