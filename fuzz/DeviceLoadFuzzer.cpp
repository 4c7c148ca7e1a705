// Feeds arbitrary bytes to the handheld engine's loader as its data file, skipping the password
// check so that the whole body is read.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "device/store/DeviceStore.h"
#include "device/store/ListDeviceTree.h"
#include "vault/Envelope.h"

namespace {

// A plain write: the fuzzer needs speed, not a safe replace.
void WriteScratch(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::filesystem::path ScratchFolder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() /
                    ("cofrix-fuzz-device-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cofrix::device;
    // A protected file would derive its key from parameters the input chooses: the envelope
    // has a fuzzer of its own, with a fixed key.
    if (cofrix::IsProtectedFile({data, size})) {
        return 0;
    }
    WriteScratch(ScratchFolder() / kDataFileName, data, size);
    DeviceStore store(ScratchFolder());
    if (!store.OpenDataFile() || store.InitCrypto(u"fuzz")) {
        return 0;
    }
    (void)store.CheckOldPassword();
    ListDeviceTree tree;
    store.Load(tree);
    for (int c = 0; c < tree.CategoryCount(); ++c) {
        for (int i = 0; i < tree.ItemCount(c); ++i) {
            const ItemRecord& item = tree.Item(c, i);
            (void)store.DecryptString(item.mInfoNote.data(), item.mInfoNote.size());
        }
    }
    return 0;
}
