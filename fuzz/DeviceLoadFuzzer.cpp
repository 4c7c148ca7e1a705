// Feeds arbitrary bytes to the handheld engine's loader as its data file, skipping the password
// check so that the whole body is read.
#include <cstdint>

#include "device/store/DeviceStore.h"
#include "fuzz/FuzzSupport.h"
#include "vault/Vault.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cofrix::device;
    if (cofrix::IsProtectedFile({data, size})) {
        return 0;
    }
    const auto& folder = cofrix::fuzz::ScratchFolder();
    cofrix::fuzz::WriteScratch(folder / kDataFileName, {data, size});
    DeviceStore store(folder);
    if (store.OpenDataFile() || store.InitCrypto(cofrix::fuzz::kPassword)) {
        return 0;
    }
    // The check's answer is skipped on purpose, so that a body behind any header is read.
    (void)store.CheckOldPassword();
    // Descriptions are decrypted as the window's tree does.
    cofrix::Vault tree({}, [&store](const cofrix::DescBlock& block) {
        return store.DecryptString(block.data(), block.size());
    });
    // A load that fails part way leaves what it read in the tree: that is decrypted too.
    (void)store.Load(tree);
    for (int c = 0; c < tree.CategoryCount(); ++c) {
        for (int i = 0; i < tree.ItemCount(c); ++i) {
            const cofrix::ItemRecordView item = tree.Item(c, i);
            (void)store.DecryptString(item.note.data(), item.note.size());
        }
    }
    return 0;
}
