// Feeds arbitrary bytes to the handheld engine's loader as its data file, skipping the password
// check so that the whole body is read.
#include <cstdint>

#include "device/store/DeviceStore.h"
#include "device/store/ListDeviceTree.h"
#include "fuzz/FuzzSupport.h"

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
    ListDeviceTree tree;
    // A load that fails part way leaves what it read in the tree: that is decrypted too.
    (void)store.Load(tree);
    for (int c = 0; c < tree.CategoryCount(); ++c) {
        for (int i = 0; i < tree.ItemCount(c); ++i) {
            const ItemRecord& item = tree.Item(c, i);
            (void)store.DecryptString(item.mInfoNote.data(), item.mInfoNote.size());
        }
    }
    return 0;
}
