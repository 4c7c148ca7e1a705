/*
 * Supplies the program's wording in two ways: numbered strings looked up in a hash, and functions
 * that build the texts without a number. The hash is filled from kTable at the first lookup.
 * ItemTypeName and DefaultFieldLabel work out a number from the item type and field and pass it to
 * LoadDeviceString, so the numbers within a block have to stay consecutive. The functions in texts
 * keep no state and return finished strings, with any name, count or reason already filled in.
 * Some of them promise the user an action, such as a saved copy, that the caller has to carry out.
 */
#include "device/shell/DeviceStrings.h"

#include <QHash>

namespace cofrix::device {

namespace {

struct Entry {
    int id;
    const char* text;
};

// The whole numbered table in one place.
constexpr Entry kTable[] = {
    {128, "Cofrix"},
    {300,
     "Unable to initialize cryptography: the cipher library could not be started. Please "
     "make sure the program is installed completely."},
    {301, "The password is incorrect. Please try again."},
    {302, "Number of Items: %d"},
    {305, "General"},
    {306, "Move To..."},
    {307, "Create Copy"},
    {308, "Delete"},
    {309, "Do you want to delete this category and all its items?"},
    {310, "Do you want to delete this item?"},

    {2900, "General Info"},
    {2901, "Credit/Bank Card"},
    {2902, "Personal Card"},
    {2903, "Login Info"},
    {2904, "Account Info"},

    {3010, "Info 1:"},
    {3011, "Info 2:"},
    {3012, "Expire On:"},
    {3013, "Info 4:"},
    {3014, "Info 5:"},
    {3015, "Info 6:"},
    {3016, "Info 7:"},

    {3030, "Card No.:"},
    {3031, "PIN:"},
    {3032, "Expire On:"},
    {3033, "Credit Limit:"},
    {3034, "Web:"},
    {3035, "Report Lost:"},
    {3036, "Service:"},

    {3050, "Card No.:"},
    {3051, "PIN:"},
    {3052, "Valid Until:"},
    {3053, "Info 4:"},
    {3054, "Web:"},
    {3055, "Info 6:"},
    {3056, "Service:"},

    {3070, "User ID:"},
    {3071, "Password:"},
    {3072, "Valid Until:"},
    {3073, "Info 4:"},
    {3074, "Web:"},
    {3075, "Info 6:"},
    {3076, "Service:"},

    {3090, "Account:"},
    {3091, "PIN:"},
    {3092, "Opened On:"},
    {3093, "Withdrawl Limit:"},
    {3094, "Web:"},
    {3095, "Other Info:"},
    {3096, "Service Line:"},

    {3500, "New Category"},
    {3501, "New Item"},
    {3504, "Modify"},
    {3505, "Toggle Password"},
    {3506, "Lock Cofrix"},

    {32777, "Tools"},
    {32780, "View"},
    {32782, "Expand All"},
    {32783, "Collapse All"},
    {32784, "Change Password..."},
    {32785, "Options..."},
    {32789, "New Category..."},
    {32791, "New Item..."},
    {32793, "Modify..."},
    {32797, "Toggle Password"},
    {32799, "Lock Cofrix"},
    {32803, "Field Descriptions..."},
    {32806, "Find"},
    {32807, "Copy"},
    {57664, "About..."},
};

// The first label number of each item type, in type order. Type 3 starts at 3070, so its field 1
// is 3071, "Password:". A new type needs an entry here, seven labels and a name in kTable, and
// wider range tests in ItemTypeName and DefaultFieldLabel.
constexpr int kFieldLabelBase[] = {3010, 3030, 3050, 3070, 3090};

const QHash<int, QString>& Table() {
    // Built once, at the first call; the language makes other threads wait until it is complete.
    // Nothing changes it afterwards, so the reference can be shared.
    static const QHash<int, QString> table = [] {
        QHash<int, QString> built;
        for (const Entry& entry : kTable) {
            // insert replaces, so of two entries with the same number the later one in kTable
            // would win.
            built.insert(entry.id, QString::fromUtf8(entry.text));
        }
        return built;
    }();
    return table;
}

}  // namespace

QString LoadDeviceString(int id) {
    // An unknown number gives an empty QString, so a missing text shows as a blank and not as an
    // error. Text 302 comes back with its %d still in it, and QString::arg does not fill that kind
    // of marker.
    return Table().value(id);
}

QString ItemTypeName(int type) {
    // The sum below could otherwise hit an unrelated string: type 110 would reach 3010 and be
    // named "Info 1:".
    if (type < 0 || type > 4) {
        return {};
    }
    return LoadDeviceString(ids::kFirstTypeName + type);
}

QString DefaultFieldLabel(int type, int field) {
    // Guards the array index as well as the lookup: kFieldLabelBase has five entries, and field 20
    // of type 0 would land on 3030, the first label of type 1.
    if (type < 0 || type > 4 || field < 0 || field > 6) {
        return {};
    }
    return LoadDeviceString(kFieldLabelBase[type] + field);
}

namespace texts {

// The program's name is written out here and in DataFileUnreadable, so changing string 128 does
// not change these texts.
QString UnlockPrompt() {
    return QStringLiteral("Please enter the password to unlock Cofrix.");
}

QString BlankPassword() {
    return QStringLiteral("Blank password is not allowed. Please enter a password.");
}

QString PasswordMismatch() {
    return QStringLiteral(
        "The confirmation password does not match your new password.  Please re-enter your new "
        "password.");
}

QString ErrorNumber(std::error_code error) {
    // Takes the value of the portable condition, which for an errno is the same number: a refused
    // permission, EACCES on Linux, gives "Error: 13".
    return QStringLiteral("Error: %1").arg(error.default_error_condition().value());
}

QString DataFileUnreadable(const QString& file, const QString& cause) {
    // Short: the message box has a narrow column on this screen.
    return QStringLiteral(
               "%1 cannot be opened: %2\n\nCofrix closes, leaving the file alone. Make it "
               "readable, or move it away for a new vault.")
        .arg(file, cause);
}

QString LoadFailed(const QString& file, const QString& cause, bool backupFollows) {
    const QString next = backupFollows
                             ? QStringLiteral("Its backup is offered next.")
                             : QStringLiteral(
                                   "Read only: nothing is saved. To edit again, put a good copy "
                                   "of the file in its place.");
    // All three values go in with one arg call, which fills the markers in a single pass. With
    // chained calls a file name containing %2 would be taken for a marker and filled with the
    // cause.
    return QStringLiteral("%1 could not be read: %2\n\n%3").arg(file, cause, next);
}

QString DocumentsFolderUnusable(const QString& folder, const QString& reason) {
    return QStringLiteral("The documents folder cannot be created:\n%1\n%2").arg(folder, reason);
}

// The text promises that the unreadable file is kept, so a caller that opens the backup must not
// overwrite or delete that file.
QString AskOpenBackup(const QString& backup) {
    return QStringLiteral(
               "The data file could not be read completely. Do you want to open the backup "
               "%1 instead?\n\nThe unreadable file is kept beside it.")
        .arg(backup);
}

QString ReadOnlyNote() {
    return QStringLiteral(
        "Read only: the data file could not be read completely. Nothing is saved.");
}

QString MergedNote() {
    return QStringLiteral("Merged changes made elsewhere");
}

QString ConflictCopyFound(const QString& name) {
    return QStringLiteral(
               "Another version of your vault was found beside it, made by the synchronisation "
               "service when both devices changed it. Merge it now?\n\n%1")
        .arg(name);
}

// The names are appended and not put in with arg, so a percent sign in an item's name stays as it
// is. Two items, "Bank" and "Mail", give two lines below the sentence.
QString TwoVersions(const QStringList& items) {
    return QStringLiteral(
               "Changes made elsewhere were merged. These items were changed here and there, "
               "so both versions are kept:\n") +
           items.join(u'\n');
}

QString KeptOurPassword() {
    return QStringLiteral(
        "The password was also changed on another device. That change was not taken: this "
        "vault keeps its own password.");
}

// Unlike KeptOurPassword, which only reports, this text asks for input: the merge waits for the
// other password.
QString OtherFilePassword() {
    return QStringLiteral(
        "The vault was changed on another device and now has another password. Enter that "
        "password to merge the changes.");
}

QString NotMerged(const QString& copy) {
    // An empty copy means there is no file to name: the merge failed and so did writing this vault
    // beside the data file.
    if (copy.isEmpty()) {
        return QStringLiteral(
            "The vault was changed on another device and could not be merged. This vault could "
            "not be written beside it either.");
    }
    return QStringLiteral(
               "The vault was changed on another device and could not be merged. This vault "
               "was written to:\n%1")
        .arg(copy);
}

QString CopyPassword(const QString& name) {
    return QStringLiteral(
               "%1 opens with another password: it was changed on one of the devices. Enter "
               "that password to merge it.")
        .arg(name);
}

// OurPasswordButton and CopyPasswordButton are worded as answers to this question, so the three
// texts have to change together.
QString ChooseCopyPassword(const QString& name) {
    return QStringLiteral(
               "%1 has another password than this vault: it was changed on one of the devices. "
               "Which password should the merged vault keep?")
        .arg(name);
}

QString OurPasswordButton() {
    return QStringLiteral("This vault's");
}

QString CopyPasswordButton() {
    return QStringLiteral("The copy's");
}

// Belongs to the answer CopyPasswordButton, and is true only once the vault has been written under
// the copy's password.
QString TookCopyPassword() {
    return QStringLiteral("The vault now opens with the password of the merged copy.");
}

QString BackupCopiesFound(int count) {
    // A count, not the names: they are wider than the screen.
    return QStringLiteral(
               "The synchronisation service also made %1 copies of the backup. Each device "
               "keeps its own backup, so they are not needed. Remove them?")
        .arg(count);
}

// The count stands in brackets, so the sentence reads the same for one copy as for several.
QString HeldCopiesFound(int count) {
    return QStringLiteral(
               "Copies of the vault that could not be merged before (%1) are beside it. Everything "
               "they hold is in the vault now, so they are not needed. Remove them?")
        .arg(count);
}

QString OtherVaultMerged(const QString& name) {
    return QStringLiteral(
               "%1 was replaced by another vault; both were merged, keeping everything each "
               "held.")
        .arg(name);
}

// For 3 and 5 the text says "delete 3 of the 5 items". It also tells the user that the present
// vault is saved first and that No keeps every item, so the caller has to save before deleting and
// offer a No.
QString ConfirmRemovals(std::size_t removing, std::size_t held) {
    return QStringLiteral(
               "The vault was changed on another device, and merging it would delete %1 of the "
               "%2 items here.\n\nDelete them? This vault as it is now is first saved beside "
               "the data file. No keeps every item.")
        .arg(removing)
        .arg(held);
}

// The numbers go in first and the path last, because each chained arg searches the result of the
// one before. A path put in earlier that contained a marker such as %2 would swallow a number
// meant for the sentence.
QString RemovedKeptCopy(std::size_t removing, std::size_t held, const QString& copy) {
    return QStringLiteral(
               "Changes made on another device deleted %1 of the %2 items here. The vault as it "
               "was is kept in:\n%3")
        .arg(removing)
        .arg(held)
        .arg(copy);
}

QString CheckingPassword() {
    return QStringLiteral("Checking the password...");
}

QString SettingUpPassword() {
    return QStringLiteral("Setting up the password...");
}

QString ProtectingVault() {
    return QStringLiteral("Protecting the vault...");
}

// ProtectButton and NotNowButton are the answers to this offer. DoNotAskAgain goes with it; the
// files it was chosen for are kept in noProtectOffer of DeviceSettings.
QString ProtectOffer() {
    return QStringLiteral(
        "This vault is kept in an old format: anyone with a copy of this file can read it "
        "without the password.");
}

QString ProtectButton() {
    return QStringLiteral("Protect it");
}

QString NotNowButton() {
    return QStringLiteral("Not now");
}

QString DoNotAskAgain() {
    return QStringLiteral("Do not ask again for this file");
}

// Speaks for the backup as well as the vault, so it may be shown only after both have been written
// in the protected format.
QString VaultProtected() {
    return QStringLiteral(
        "The vault and its backup are now protected: only the password opens them. Copies "
        "made elsewhere (the sync service's versions, other backups) still hold the old "
        "format.");
}

}  // namespace texts

}  // namespace cofrix::device
