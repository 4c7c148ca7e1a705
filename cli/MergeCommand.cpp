/*
 * Merges a second file into a vault and saves the result to the first file. The command line is
 * checked first, then the vault is opened with a password that is asked for, and the other file is
 * merged into the tree in memory. Nothing reaches the first file until SaveDesktop runs, so a
 * merge that fails or is refused ends the command before any save. The counts and kept versions
 * are printed only after that save has succeeded.
 */
#include <algorithm>
#include <iostream>

#include "cli/Commands.h"
#include "cli/VaultOpen.h"
#include "vault/SafeSave.h"
#include "vault/TextConvert.h"

namespace cofrix::cli {

namespace {

// Splits "--keep-password ours|copy" off the arguments.
bool TakeKeepPassword(Arguments& args, PasswordChoice& keep) {
    keep = PasswordChoice::Ours;
    const auto flag = std::find(args.begin(), args.end(), "--keep-password");
    if (flag == args.end()) {
        return true;
    }
    if (flag + 1 == args.end()) {
        return false;
    }
    if (*(flag + 1) == "ours") {
        keep = PasswordChoice::Ours;
    } else if (*(flag + 1) == "copy") {
        keep = PasswordChoice::Theirs;
    } else {
        return false;
    }
    // Taking out both words lets the flag stand anywhere: "--keep-password copy a b" leaves {a,
    // b}. A second flag would stay behind, and the caller's check for two arguments refuses it.
    args.erase(flag, flag + 2);
    return true;
}

// Whether `password` opens `other`: given first, it was meant for the copy.
bool OpensCopy(const std::filesystem::path& other, std::u16string_view password) {
    Bytes bytes;
    // A copy that cannot be read counts as not opened, and so does a damaged header below; the
    // caller then keeps its plain message.
    if (ReadWholeFile(other, bytes, nullptr, {.noFollow = true, .ownOnly = true})) {
        return false;
    }
    bool opens = false;
    try {
        opens = KeyRequest{VaultHeader::Read(bytes), std::nullopt}.Unlock(password) != nullptr;
    } catch (const FileFormatError&) {
    }
    SecureWipe(bytes);
    return opens;
}

std::string CopyFailure(const std::filesystem::path& other, std::error_code error) {
    if (error.category() == CopyErrorCategory()) {
        return other.string() + " " + error.message() + "; nothing merged";
    }
    return Describe(other, error.message());
}

}  // namespace

int RunMerge(const Arguments& given) {
    Arguments args = given;
    PasswordChoice keep{};
    if (!TakeKeepPassword(args, keep) || args.size() != 2) {
        return Usage("merge [--keep-password ours|copy] FILE OTHER");
    }
    const std::string& file = args[0];
    const std::filesystem::path other = args[1];
    DesktopVault vault(file);
    auto password = AskPassword(file);
    if (!password) {
        return Fail({Describe(file, "no password given")});
    }
    {
        WipeOnExit wipe(*password);
        if (auto failure = OpenDesktop(vault, *password)) {
            // OpenDesktop gives 2 only for a wrong password, so other failures never try the
            // password on the copy.
            if (failure->exitCode == 2 && OpensCopy(other, *password)) {
                failure->message = Describe(
                    file, "wrong password; it is the password of " + other.string() +
                              ", which has another password than " + file +
                              ": give the password of " + file + " first, then the copy's");
            }
            return Fail(*failure);
        }
    }
    // OpenDesktop reports no failure for a file that does not exist, so this check stops a merge
    // into nothing.
    if (!vault.store.IsLoaded()) {
        return Fail({Describe(file, "cannot be read")});
    }
    // Must follow OpenDesktop, which sets its own prompt; its handler reads this field only when
    // it asks.
    vault.filePasswordPrompt = "Master password for " + other.string() + ": ";
    vault.store.ChoosePassword.Add(
        [keep](DataStore&, ChoosePasswordEventArgs& e) { e.Choice = keep; });
    const SyncResult merged = vault.store.MergeOtherFile(vault.tree, other);
    switch (merged.outcome) {
        case SyncResult::Outcome::NotMerged:
            return Fail({Describe(other, "wrong password; nothing merged"), 2});
        case SyncResult::Outcome::Failed:
            return Fail({CopyFailure(other, merged.error)});
        default:
            break;
    }
    if (auto failure = SaveDesktop(vault)) {
        return Fail(*failure);
    }
    for (const auto& warning : vault.errors.Warnings()) {
        std::cerr << "cofrix-cli: " << NamingFile(BackupPathFor(file), warning) << '\n';
    }
    std::cout << "added " << merged.addedCategories << " categories, " << merged.addedItems
              << " items\n";
    for (const auto& item : merged.twoVersions) {
        std::cout << "two versions kept: " << ToUtf8(item.category) << " / "
                  << ToUtf8(item.description) << '\n';
    }
    if (merged.passwordKept == PasswordChoice::Ours) {
        std::cout << "the copy had another password; " << file
                  << " keeps its own (--keep-password copy takes the copy's)\n";
    } else if (merged.passwordKept == PasswordChoice::Theirs) {
        std::cout << "the copy had another password; " << file
                  << " now opens with the copy's password\n";
    }
    // SaveDesktop emptied the list before saving, so this tells of changes met during the save,
    // not of the merge counted above.
    PrintMerges(vault);
    return 0;
}

}  // namespace cofrix::cli
