// What the fuzz targets share: scratch files of their own, a store that shows nothing, the
// seeds' password, and inputs that hold several data files.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vault/DataStore.h"
#include "vault/Envelope.h"
#include "vault/Vault.h"
#include "vault/VaultContent.h"

namespace cofrix::fuzz {

// The password of every seed that fuzz/make_seeds.py writes.
inline constexpr std::u16string_view kPassword = u"fuzz";

// Between the files of an input that holds several; fuzz/make_seeds.py joins seeds with it.
inline constexpr std::string_view kFileSeparator = "\n--cofrix-next-file--\n";

// A folder of this process's own for the files it writes.
inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        auto path =
            std::filesystem::temp_directory_path() / ("cofrix-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// A plain write: the fuzzer needs speed, not a safe replace.
inline void WriteScratch(const std::filesystem::path& file, std::span<const std::uint8_t> data) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
}

// The input cut at the separators into exactly `count` files; fewer pieces leave it unused.
inline std::vector<std::span<const std::uint8_t>> SplitFiles(std::span<const std::uint8_t> input,
                                                             std::size_t count) {
    std::vector<std::span<const std::uint8_t>> files;
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    std::size_t start = 0;
    while (files.size() + 1 < count) {
        const std::size_t end = text.find(kFileSeparator, start);
        if (end == std::string_view::npos) {
            return {};
        }
        files.push_back(input.subspan(start, end - start));
        start = end + kFileSeparator.size();
    }
    files.push_back(input.subspan(start));
    return files;
}

// A protected file derives its key from parameters the input chooses, a deliberately slow
// derivation per input: the envelope has a fuzzer of its own, with a fixed key.
inline bool AnyProtected(const std::vector<std::span<const std::uint8_t>>& files) {
    for (const auto& file : files) {
        if (IsProtectedFile(file)) {
            return true;
        }
    }
    return false;
}

class QuietSink : public StoreErrorSink {
public:
    void ReportFileProblem(const FileProblem&) override {}
    void ReportFileCorrupt() override {}
    void ReportLoadFailure(const std::string&) override {}
};

// A merged vault, written as the stores write it and read back, holds what `vault` holds.
inline void CheckRoundTrip(const VaultView& vault, const FieldDescriptions& labels,
                           const VaultKey& key) {
    const VaultContent back = DecodeVault(EncodeVault(vault, labels, key), Engine::Desktop, key);
    if (static_cast<int>(back.categories.size()) != vault.CategoryCount()) {
        std::abort();
    }
    for (int c = 0; c < vault.CategoryCount(); ++c) {
        if (static_cast<int>(back.categories[static_cast<std::size_t>(c)].items.size()) !=
            vault.ItemCount(c)) {
            std::abort();
        }
    }
}

// The desktop engine's store on a scratch data file, filled into a Vault and answering every
// password question with the seeds' password.
struct LoadedVault {
    explicit LoadedVault(const std::filesystem::path& file) : store(file, sink) {
        tree.Attach(store);
        store.CheckPassword.Add([](DataStore&, CheckPasswordEventArgs& e) {
            e.CheckPassed = true;
            e.Pwd = kPassword;
        });
        store.FilePassword.Add([](DataStore&, FilePasswordEventArgs& e) { e.Pwd = kPassword; });
        // Nobody to ask: keeping every item writes no "not merged" copy.
        store.ConfirmRemovals.Add([](DataStore&, RemovalsEventArgs& e) { e.Remove = false; });
    }
    // Writes `data` as the data file and loads it; false when it does not load.
    bool Load(std::span<const std::uint8_t> data) {
        WriteScratch(store.DataFile(), data);
        return store.Load() == LoadResult::Success;
    }

    QuietSink sink;
    DataStore store;
    Vault tree;
};

}  // namespace cofrix::fuzz
