#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <system_error>

namespace cofrix::device {

// Numbers of the handheld program's string table.
namespace ids {
inline constexpr int kAppName = 128;
inline constexpr int kCryptoUnavailable = 300;
inline constexpr int kWrongPassword = 301;
inline constexpr int kNumberOfItems = 302;
inline constexpr int kDefaultCategory = 305;
inline constexpr int kMoveTo = 306;
inline constexpr int kCreateCopy = 307;
inline constexpr int kDelete = 308;
inline constexpr int kDeleteCategoryQuestion = 309;
inline constexpr int kDeleteItemQuestion = 310;
inline constexpr int kFirstTypeName = 2900;
inline constexpr int kNewCategoryTip = 3500;
inline constexpr int kNewItemTip = 3501;
inline constexpr int kModifyTip = 3504;
inline constexpr int kTogglePasswordTip = 3505;
inline constexpr int kLockTip = 3506;
inline constexpr int kToolsMenu = 32777;
inline constexpr int kViewMenu = 32780;
inline constexpr int kExpandAll = 32782;
inline constexpr int kCollapseAll = 32783;
inline constexpr int kChangePassword = 32784;
inline constexpr int kOptions = 32785;
inline constexpr int kNewCategory = 32789;
inline constexpr int kNewItem = 32791;
inline constexpr int kModify = 32793;
inline constexpr int kTogglePassword = 32797;
inline constexpr int kLock = 32799;
inline constexpr int kFieldDescriptions = 32803;
inline constexpr int kFind = 32806;
inline constexpr int kCopy = 32807;
inline constexpr int kAbout = 57664;
}  // namespace ids

// The text of string number id; empty when the table has no such string.
QString LoadDeviceString(int id);

// Name of item type 0 to 4; empty for another type.
QString ItemTypeName(int type);

// Default label of field 0 to 6 (Info1 to Info7) of item type 0 to 4; empty otherwise.
QString DefaultFieldLabel(int type, int field);

// Texts of the dialogs and messages that the string table does not number.
namespace texts {
QString UnlockPrompt();
QString BlankPassword();
QString PasswordMismatch();
// "Error: %d" with the number of the store's error (its errno).
QString ErrorNumber(std::error_code error);
// The data file `file` (a name: paths are wider than the screen) is there but cannot be
// opened, for `cause`; the program then closes.
QString DataFileUnreadable(const QString& file, const QString& cause);
// A load stopped at `cause`: the backup is offered next, or what was read opens read only.
QString LoadFailed(const QString& file, const QString& cause, bool backupFollows);
// Changes made elsewhere in the data file.
// The documents folder is missing and cannot be made (a file of that name, no rights).
QString DocumentsFolderUnusable(const QString& folder, const QString& reason);
// After a failed load, when a backup exists.
QString AskOpenBackup(const QString& backup);
// Shown while a vault that was not read completely is open: nothing is written back.
QString ReadOnlyNote();
QString MergedNote();
QString ConflictCopyFound(const QString& name);
QString TwoVersions(const QStringList& items);
QString KeptOurPassword();
QString OtherFilePassword();
QString NotMerged(const QString& copy);
// A conflict copy under another password: asked for, then which password stays.
QString CopyPassword(const QString& name);
QString ChooseCopyPassword(const QString& name);
QString OurPasswordButton();
QString CopyPasswordButton();
QString TookCopyPassword();
// The sync service's copies of the backup, offered for removal in one question.
QString BackupCopiesFound(int count);
// Our own "not merged" copies whose contents the vault holds all of now.
QString HeldCopiesFound(int count);
// Another vault was renamed onto the data file `name` and merged with ours.
QString OtherVaultMerged(const QString& name);
// A merge would delete more than half of the items: asked first, told after.
QString ConfirmRemovals(std::size_t removing, std::size_t held);
QString RemovedKeptCopy(std::size_t removing, std::size_t held, const QString& copy);
// Shown while a key is derived off the interface thread.
QString CheckingPassword();
QString SettingUpPassword();
QString ProtectingVault();
// The offer to protect a vault kept in the old format, and what came of it.
QString ProtectOffer();
QString ProtectButton();
QString NotNowButton();
QString DoNotAskAgain();
QString VaultProtected();
}  // namespace texts

}  // namespace cofrix::device
