/*
 * Opens and saves vaults for the commands and turns what goes wrong into one message with an exit
 * code. The stores report through events and an error sink; the handlers added here collect those
 * reports in the vault struct, and they are read once the store call has returned. A desktop vault
 * is opened first, then changed in memory, then passed to SaveDesktop, after which PrintMerges can
 * tell what that save took in. The handheld path has no events and works from returned error codes
 * instead.
 */
#include "cli/VaultOpen.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#include "cli/PasswordPrompt.h"
#include "vault/SafeSave.h"
#include "vault/TextConvert.h"

namespace cofrix::cli {

namespace {

// One line on the terminal.
std::string OneLine(std::string text) {
    // ProblemText puts a line break after its first sentence, so "The changes were not
    // saved.\nFILE: cause" comes out here as a single line.
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

}  // namespace

// Warnings go to a list of their own, so LastError never gives one as the cause of a failed load
// or save.
void RecordingErrorSink::ReportFileProblem(const FileProblem& problem) {
    (problem.IsWarning() ? m_warnings : m_errors).push_back(OneLine(ProblemText(problem)));
}

void RecordingErrorSink::ReportLoadFailure(const std::string& cause) {
    m_errors.push_back(OneLine(cause));
}

void RecordingErrorSink::ReportFileCorrupt() {
    m_errors.push_back("the vault in memory is damaged; nothing was saved");
}

std::string Describe(const std::filesystem::path& file, const std::string& cause) {
    return file.string() + ": " + cause;
}

// Keeps a text such as "v.dat: denied" from becoming "v.dat: v.dat: denied"; the name may stand
// anywhere in the text.
std::string NamingFile(const std::filesystem::path& file, const std::string& text) {
    return text.find(file.string()) == std::string::npos ? Describe(file, text) : text;
}

std::string ProblemText(const FileProblem& problem) {
    using Step = FileProblem::Step;
    const std::string named = Describe(problem.file, problem.error.message());
    // Tested before the general save case, which would otherwise catch it and lose the advice to
    // remove items.
    if (problem.step == Step::Save && problem.error == FileError::TooLarge) {
        return "The changes were not saved: the vault would be larger than 256 MB and could not "
               "be opened again. Remove some items and save again.\n" +
               problem.file.string();
    }
    if (problem.step == Step::Save) {
        return "The changes were not saved.\n" + named;
    }
    // A folder that was not synced does not mean the backup is stale, so that case falls through
    // to the plain "file: cause" text.
    if (problem.step == Step::BackupRefresh && problem.error != FileError::FolderNotSynced) {
        return "The backup was not refreshed; the changes were saved.\n" + named;
    }
    return named;
}

int Fail(const Failure& failure) {
    std::cerr << "cofrix-cli: " << failure.message << '\n';
    return failure.exitCode;
}

// 64 keeps a mistyped command line apart from the 1, 2 and 3 that the failures in this file use.
int Usage(const std::string& text) {
    std::cerr << "usage: cofrix-cli " << text << '\n';
    return 64;
}

std::optional<std::u16string> AskPassword(const std::string& file) {
    return ReadPassword("Master password for " + file + ": ");
}

// Adds the handlers before Load so that they are in place when the store needs a key. Call it once
// for each vault, as another call would add the handlers a second time. No failure does not prove
// that a file was read: see the missing file below.
std::optional<Failure> OpenDesktop(DesktopVault& vault, std::u16string_view password) {
    vault.tree.Attach(vault.store);
    // The keys come from the request, so a protected file is derived for once.
    vault.store.CheckPassword.Add([password, &vault](DataStore&, CheckPasswordEventArgs& e) {
        // Unlock leaves its reason in unlockError, which the switch below reads to tell a wrong
        // password from a file that failed in another way.
        e.Key = e.Request.Unlock(password, &vault.unlockError);
    });
    const auto& file = vault.store.DataFile();
    // Kept in the vault rather than in the handler, so a command can put its own wording there
    // after this call.
    vault.filePasswordPrompt = file.string() +
                               " was changed elsewhere and has another password now. "
                               "Its password, to merge the changes: ";
    vault.store.FilePassword.Add([&vault](DataStore&, FilePasswordEventArgs& e) {
        auto typed = ReadPassword(vault.filePasswordPrompt);
        // Without an answer e.Key is left untouched, so the store gets no key from here.
        if (typed) {
            e.Key = e.Request.Unlock(*typed);
            SecureWipe(*typed);
        }
    });
    vault.store.Synced.Add(
        [&vault](DataStore&, SyncEventArgs& e) { vault.synced.push_back(e.Result); });
    switch (vault.store.Load()) {
        case LoadResult::Success:
        // A missing file is no failure here, which leaves room for a vault that is yet to be
        // written. Callers that need an existing file check IsLoaded afterwards.
        case LoadResult::FileNotFound:
            return std::nullopt;
        case LoadResult::AuthenticationFailed:
            // Only a reason other than a wrong password is shown in its own words, with exit code
            // 1. An empty unlockError also ends as "wrong password" with 2.
            if (vault.unlockError && vault.unlockError != EnvelopeError::WrongPassword) {
                return Failure{Describe(file, vault.unlockError.message())};
            }
            return Failure{Describe(file, "wrong password"), 2};
        case LoadResult::VersionNotSupported:
            return Failure{Describe(file, "version " + std::to_string(vault.store.Version()) +
                                              " is not supported by the desktop engine"),
                           3};
        case LoadResult::Failed:
            break;
    }
    // The load result carries no cause, so the text is the last error the sink recorded, if there
    // is one.
    return Failure{Describe(file, vault.errors.LastError().value_or("cannot be read")), 1};
}

std::string DeviceFailureText(const device::DeviceStore& store, std::error_code error) {
    const std::filesystem::path& file = store.DataPath();
    // The store's own record comes first because it knows the step and the file; the bare code is
    // only the fallback.
    if (const auto& failure = store.LastFailure()) {
        return NamingFile(file, ProblemText(*failure));
    }
    return Describe(file, error == std::errc::no_message_available
                              ? "the file ends early"
                              : std::strerror(error.default_error_condition().value()));
}

std::optional<Failure> OpenDevice(DeviceVault& vault, std::u16string_view password) {
    auto& store = vault.store;
    // Has to come first: the version tested next is read from the opened file, and the cipher must
    // be set up before Load reads the items.
    if (const std::error_code error = store.OpenDataFile()) {
        return Failure{DeviceFailureText(store, error)};
    }
    // A protected file is checked by the derivation that gives its keys: one, not two.
    if (store.Version() != kProtectedVersion && !store.AcceptsPassword(password)) {
        return Failure{Describe(store.DataPath(), "wrong password"), 2};
    }
    if (const std::error_code error = store.InitCrypto(password)) {
        // For a protected file this is the first test of the password, so it gives the same
        // message and code 2 as the check above.
        if (error == EnvelopeError::WrongPassword) {
            return Failure{Describe(store.DataPath(), "wrong password"), 2};
        }
        return Failure{Describe(store.DataPath(), store.Version() == kProtectedVersion
                                                      ? error.message()
                                                      : "cannot set up the cipher")};
    }
    if (const std::error_code error = store.Load(vault.tree)) {
        return Failure{DeviceFailureText(store, error)};
    }
    return std::nullopt;
}

// Stricter than OpenDesktop: a file that was not loaded, a missing one included, is a failure
// here.
std::optional<Failure> OpenDesktopAsking(DesktopVault& vault, const std::string& file) {
    auto password = AskPassword(file);
    if (!password) {
        return Failure{Describe(file, "no password given")};
    }
    WipeOnExit wipe(*password);
    if (auto failure = OpenDesktop(vault, *password)) {
        return failure;
    }
    if (!vault.store.IsLoaded()) {
        return Failure{Describe(file, "cannot be read")};
    }
    return std::nullopt;
}

std::optional<Failure> LeftAlone(const DesktopVault& vault) {
    // Only the last result counts. An empty notMergedCopy means that this vault was written
    // nowhere; otherwise the message names the file that now holds it.
    if (vault.synced.empty() || vault.synced.back().outcome != SyncResult::Outcome::NotMerged) {
        return std::nullopt;
    }
    const auto& copy = vault.synced.back().notMergedCopy;
    return Failure{
        Describe(vault.store.DataFile(), copy.empty() ? "changed elsewhere with another password; "
                                                        "nothing was saved"
                                                      : "changed elsewhere with another password; "
                                                        "left alone, this vault was written to " +
                                                            copy.string())};
}

std::optional<Failure> SaveDesktop(DesktopVault& vault) {
    // Results of earlier calls must go first, or LeftAlone and PrintMerges would report them as
    // part of this save.
    vault.synced.clear();
    const bool saved = vault.store.SaveData(vault.tree);
    // Asked before `saved` is looked at, whatever its value, because it names the real cause:
    // another password on the changed file.
    if (auto failure = LeftAlone(vault)) {
        return failure;
    }
    if (!saved) {
        return Failure{NamingFile(vault.store.DataFile(),
                                  vault.errors.LastError().value_or("cannot be written"))};
    }
    return std::nullopt;
}

void PrintMerges(const DesktopVault& vault) {
    for (const auto& result : vault.synced) {
        if (result.outcome != SyncResult::Outcome::Merged) {
            continue;
        }
        std::cout << "merged changes made elsewhere\n";
        if (result.otherVault) {
            std::cout << vault.store.DataFile().string()
                      << " was replaced by another vault; both were merged, keeping everything "
                         "each held\n";
        }
        // For a merged result this path holds the vault as it was before the deletions; in
        // LeftAlone the same field names where this vault was written instead.
        if (!result.notMergedCopy.empty()) {
            std::cout << "changes made elsewhere deleted " << result.removedItems << " of the "
                      << result.heldItems << " items; the vault as it was is kept in "
                      << result.notMergedCopy.string() << '\n';
        } else if (result.removalsKept) {
            std::cout << "changes made elsewhere would delete " << result.removedItems << " of the "
                      << result.heldItems
                      << " items; the vault as it was could not be kept beside the file, so "
                         "every item was kept\n";
        }
        if (result.keptOurPassword) {
            std::cout << "the password was changed elsewhere too; this vault keeps its own\n";
        }
        for (const auto& item : result.twoVersions) {
            std::cout << "two versions kept: " << ToUtf8(item.category) << " / "
                      << ToUtf8(item.description) << '\n';
        }
    }
}

}  // namespace cofrix::cli
