#include "cli/VaultOpen.h"

#include <cstring>
#include <iostream>

#include "cli/PasswordPrompt.h"
#include "vault/PasswordCheck.h"
#include "vault/SafeSave.h"

namespace cofrix::cli {

void RecordingErrorSink::ShowStoreError(const std::string& text, Severity severity) {
    (severity == Severity::Error ? errors_ : warnings_).push_back(text);
}

void RecordingErrorSink::ReportFileCorrupt() {
    errors_.push_back("the vault in memory is damaged; nothing was saved");
}

std::string Describe(const std::filesystem::path& file, const std::string& cause) {
    return file.string() + ": " + cause;
}

int Fail(const Failure& failure) {
    std::cerr << "cofrix-cli: " << failure.message << '\n';
    return failure.exitCode;
}

int Usage(const std::string& text) {
    std::cerr << "usage: cofrix-cli " << text << '\n';
    return 64;
}

std::optional<std::u16string> AskPassword(const std::string& file) {
    return ReadPassword("Master password for " + file + ": ");
}

std::optional<Failure> OpenDesktop(DesktopVault& vault, std::u16string_view password) {
    vault.model.Attach(vault.store);
    vault.store.CheckPassword.Add([password](DataStore&, CheckPasswordEventArgs& e) {
        if (HeaderAcceptsPassword(e.Version, e.Password, password)) {
            e.CheckPassed = true;
            e.Pwd = password;
        }
    });
    const auto& file = vault.store.DataFile();
    switch (vault.store.Load()) {
        case LoadResult::Success:
        case LoadResult::FileNotFound:
            return std::nullopt;
        case LoadResult::AuthenticationFailed:
            return Failure{Describe(file, "wrong password"), 2};
        case LoadResult::VersionNotSupported:
            return Failure{Describe(file, "version " + std::to_string(vault.store.Version()) +
                                              " is not supported by the desktop engine"),
                           3};
        case LoadResult::Failed:
            break;
    }
    return Failure{Describe(file, vault.errors.LastError().value_or("cannot be read")), 1};
}

std::optional<Failure> OpenDevice(DeviceVault& vault, std::u16string_view password) {
    auto& store = vault.store;
    if (!store.OpenDataFile()) {
        return Failure{
            Describe(store.DataPath(), store.LastError() == device::kErrorEndOfData
                                           ? "the file ends early"
                                           : std::strerror(static_cast<int>(store.LastError())))};
    }
    if (store.InitCrypto(password) < 0) {
        return Failure{Describe(store.DataPath(), "cannot set up the cipher")};
    }
    bool right = false;
    if (store.Version() >= kCurrentVersion) {
        const auto typed = device::DeviceCipher::HashPassword(password);
        right = typed && HashesEqual(*typed, store.PwdHash());
    } else {
        right = store.CheckOldPassword();
    }
    if (!right) {
        return Failure{Describe(store.DataPath(), "wrong password"), 2};
    }
    if (!store.Load(vault.tree)) {
        return Failure{
            Describe(store.DataPath(), store.LastError() == device::kErrorEndOfData
                                           ? "the file ends early"
                                           : std::strerror(static_cast<int>(store.LastError())))};
    }
    return std::nullopt;
}

std::optional<Failure> SaveDesktop(DesktopVault& vault) {
    if (!vault.store.SaveData(vault.model)) {
        return Failure{Describe(vault.store.DataFile(),
                                vault.errors.LastError().value_or("cannot be written"))};
    }
    return std::nullopt;
}

}  // namespace cofrix::cli
