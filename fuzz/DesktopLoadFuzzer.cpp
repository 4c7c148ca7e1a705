// Feeds arbitrary bytes to the desktop engine's loader as a data file, answering the seeds'
// password so that the whole body is read, then decrypts every field of what came out.
#include <cstdint>

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cofrix;
    if (IsProtectedFile({data, size})) {
        return 0;
    }
    fuzz::LoadedVault vault(fuzz::ScratchFolder() / "CXData3.pnd");
    if (!vault.Load({data, size}) && !vault.store.IsKeyed()) {
        return 0;
    }
    // Only that nothing breaks matters, not the text.
    for (const auto& category : vault.tree.Nodes()) {
        for (const auto& entry : category->items) {
            const DataItem& item = *entry->record;
            (void)vault.store.DecryptString(*item.Desc());
            for (int i = 1; i <= 7; ++i) {
                (void)vault.store.DecryptString(*item.Info(i));
            }
            (void)vault.store.DecryptString(*item.GetInfoNote());
        }
    }
    return 0;
}
