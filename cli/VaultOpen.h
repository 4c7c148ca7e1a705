#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "device/store/DeviceStore.h"
#include "vault/DataStore.h"
#include "vault/SafeSave.h"
#include "vault/Vault.h"

namespace cofrix::cli {

// A failure to tell the user: what went wrong with which file.
struct Failure {
    std::string message;
    int exitCode = 1;
};

// Remembers what the store would have shown in a message box.
class RecordingErrorSink : public StoreErrorSink {
public:
    void ReportFileProblem(const FileProblem& problem) override;
    void ReportFileCorrupt() override;
    void ReportLoadFailure(const std::string& cause) override;
    [[nodiscard]] std::optional<std::string> LastError() const {
        return m_errors.empty() ? std::nullopt : std::optional(m_errors.back());
    }
    [[nodiscard]] const std::vector<std::string>& Warnings() const { return m_warnings; }

private:
    std::vector<std::string> m_errors;
    std::vector<std::string> m_warnings;
};

// A vault opened with the desktop engine: the store and its items in file order.
struct DesktopVault {
    explicit DesktopVault(const std::filesystem::path& file) : store(file, errors) {}
    RecordingErrorSink errors;
    DataStore store;
    Vault tree;
    // What each save did with changes made elsewhere.
    std::vector<SyncResult> synced;
    // Asked when a file to merge does not open with this vault's password.
    std::string filePasswordPrompt;
    // Why the password given did not open the file.
    std::error_code unlockError;
};

// A vault opened with the handheld engine: the store and its items in file order.
struct DeviceVault {
    explicit DeviceVault(const std::filesystem::path& file) : store(file, BackupPathFor(file)) {}
    device::DeviceStore store;
    Vault tree;
};

[[nodiscard]] std::optional<Failure> OpenDesktop(DesktopVault& vault, std::u16string_view password);
// Opens the desktop vault in `file` with a password read as for every command.
[[nodiscard]] std::optional<Failure> OpenDesktopAsking(DesktopVault& vault,
                                                       const std::string& file);
[[nodiscard]] std::optional<Failure> OpenDevice(DeviceVault& vault, std::u16string_view password);

// Saves the desktop vault to its own file, merging what changed there meanwhile; a failure
// names the cause. A file left alone (another password, not given) is a failure too.
[[nodiscard]] std::optional<Failure> SaveDesktop(DesktopVault& vault);
// The failure of the last save when it left a file changed elsewhere alone.
[[nodiscard]] std::optional<Failure> LeftAlone(const DesktopVault& vault);
// Tells on standard output what the last save merged.
void PrintMerges(const DesktopVault& vault);

// Why the handheld store could not read or write its file: its own text, else the cause.
std::string DeviceFailureText(const device::DeviceStore& store, std::error_code error);
// What a store could not do with a file, in the words the windows use too.
std::string ProblemText(const FileProblem& problem);
// "FILE: cause"
std::string Describe(const std::filesystem::path& file, const std::string& cause);
// The text as it is when it names the file already, else "file: text".
std::string NamingFile(const std::filesystem::path& file, const std::string& text);

// Tells the user on standard error and gives the exit status.
int Fail(const Failure& failure);
int Usage(const std::string& text);

// The master password for `file`, as every command reads it.
[[nodiscard]] std::optional<std::u16string> AskPassword(const std::string& file);

}  // namespace cofrix::cli
