#include <iostream>

#include "cli/Commands.h"
#include "cli/VaultOpen.h"
#include "vault/TextConvert.h"

namespace cofrix::cli {

int RunMerge(const Arguments& args) {
    if (args.size() != 2) {
        return Usage("merge FILE OTHER");
    }
    const std::string& file = args[0];
    const std::filesystem::path other = args[1];
    DesktopVault vault(file);
    if (auto failure = OpenDesktopAsking(vault, file)) {
        return Fail(*failure);
    }
    vault.filePasswordPrompt = "Master password for " + other.string() + ": ";
    const SyncResult merged = vault.store.MergeOtherFile(vault.model, other);
    switch (merged.outcome) {
        case SyncResult::Outcome::NotMerged:
            return Fail({Describe(other, "wrong password; nothing merged"), 2});
        case SyncResult::Outcome::Failed:
            return Fail({Describe(other, merged.error == std::errc::illegal_byte_sequence
                                             ? "the file ends early"
                                             : merged.error.message())});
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
    PrintMerges(vault);
    return 0;
}

}  // namespace cofrix::cli
