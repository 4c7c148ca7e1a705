// Feeds arbitrary bytes to the desktop engine's loader as a data file, answering the seeds'
// password so that the whole body is read, then decrypts every field of what came out.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "vault/DataStore.h"
#include "vault/Envelope.h"
#include "vault/VaultModel.h"

namespace {

// A plain write: the fuzzer needs speed, not a safe replace.
void WriteScratch(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

class QuietSink : public cofrix::StoreErrorSink {
public:
    void ShowStoreError(const std::string&, Severity) override {}
    void ReportFileCorrupt() override {}
};

std::filesystem::path ScratchFile() {
    static const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                              ("cofrix-fuzz-desktop-" + std::to_string(getpid()));
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A protected file would derive its key from parameters the input chooses: the envelope
    // has a fuzzer of its own, with a fixed key.
    if (cofrix::IsProtectedFile({data, size})) {
        return 0;
    }
    WriteScratch(ScratchFile(), data, size);
    QuietSink sink;
    cofrix::DataStore store(ScratchFile(), sink);
    cofrix::VaultModel model;
    model.Attach(store);
    store.CheckPassword.Add([](cofrix::DataStore&, cofrix::CheckPasswordEventArgs& e) {
        e.CheckPassed = true;
        e.Pwd = u"fuzz";
    });
    if (store.Load() == cofrix::LoadResult::Success || store.IsKeyed()) {
        for (const auto& category : model.Categories()) {
            for (const auto& item : category.items) {
                (void)store.DecryptString(*item->Desc());
                for (int i = 1; i <= 7; ++i) {
                    (void)store.DecryptString(*item->Info(i));
                }
                (void)store.DecryptString(*item->GetInfoNote());
            }
        }
    }
    return 0;
}
