// Feeds two arbitrary data files to the merge of a sync service's conflict copy: the first is
// loaded as the vault, the second merged into it. What came out must be written and read back
// whole.
#include <cstdint>

#include "fuzz/FuzzSupport.h"

using namespace cofrix;
using namespace cofrix::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto files = SplitFiles({data, size}, 2);
    if (files.empty() || AnyProtected(files)) {
        return 0;
    }
    LoadedVault vault(ScratchFolder() / "CXData3.pnd");
    if (!vault.Load(files[0])) {
        return 0;
    }
    const auto copy = ScratchFolder() / "CXData3.sync-conflict-20261214-101500-FUZZ.pnd";
    WriteScratch(copy, files[1]);
    const SyncResult merged = vault.store.MergeOtherFile(vault.tree, copy);
    if (merged.outcome == SyncResult::Outcome::Merged && vault.store.IsKeyed()) {
        CheckRoundTrip(vault.tree, vault.store.GetFieldDescriptions(), *vault.store.Key());
    }
    return 0;
}
