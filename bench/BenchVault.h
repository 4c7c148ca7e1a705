/*
 * Writes synthetic vaults into a temporary folder and times their loading and saving through the
 * desktop and the device store, with no window involved. VaultOnDisk writes the file in its
 * constructor, ahead of the timed loop, so that cost stays out of the figures. Loads read the file
 * afresh in each iteration, while saves load it once and then write the same tree repeatedly. The
 * free functions are inline because more than one benchmark program includes this header.
 */
#pragma once

// The vault every benchmark measures, and the vault library's own load and save of it: the
// figures the windows are held against, run beside them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/store/DeviceStore.h"
#include "support/TempDir.h"
#include "vault/PasswordCheck.h"
#include "vault/Vault.h"
#include "vault/VaultFixtures.h"

namespace cofrix::bench {

inline constexpr int kItemsPerCategory = 50;
inline constexpr char16_t kPassword[] = u"bench";

// The keys of the protected vaults measured, derived once at the writers' settings.
inline const VaultKey& ProtectedKeys() {
    // The lambda runs at the first call; a throw leaves the static unset, so the next call derives
    // again. The protected benchmarks call this before their loops, which keeps the derivation
    // untimed.
    static const std::unique_ptr<VaultKey> keys = [] {
        std::error_code error;
        auto made = VaultKey::Create(kPassword, KdfParams{}, error);
        if (!made) {
            throw std::runtime_error("the benchmark keys could not be derived");
        }
        return made;
    }();
    return *keys;
}

inline std::u16string DecimalText(int n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// A vault file of `items` items, `perCategory` in each category, every other one with a note;
// protected when keys are given.
inline void WriteBenchVault(const std::filesystem::path& file, int items, const VaultKey* keys,
                            int perCategory = kItemsPerCategory) {
    std::vector<test::PlainCategory> categories;
    for (int i = 0; i < items; ++i) {
        // Item 0 opens the first category, so back() below has an element to return. With 120
        // items and 50 per category, items 0, 50 and 100 each open one and the last holds 20.
        // perCategory must not be zero.
        if (i % perCategory == 0) {
            categories.push_back({u"Category " + DecimalText(i / perCategory), 1, {}});
        }
        test::PlainItem item{.description = u"Item " + DecimalText(i),
                             .info = {u"4111 1111 1111 1111", u"1234", u"12/2030", u"Jane Doe"},
                             .note = i % 2 ? u"" : u"A note that says something useful."};
        categories.back().items.push_back(item);
    }
    if (keys != nullptr) {
        test::WriteDesktopVault(file, *keys, categories);
    } else {
        test::WriteDesktopVault(file, kPassword, categories);
    }
}

// The bench vault in a private folder.
struct VaultOnDisk {
    explicit VaultOnDisk(int items, const VaultKey* keys = nullptr,
                         int perCategory = kItemsPerCategory) {
        WriteBenchVault(File(), items, keys, perCategory);
    }
    static std::u16string Number(int n) { return DecimalText(n); }
    // RunDesktop and RunDevice build this same name from the folder alone, so it has to change
    // there too.
    std::filesystem::path File() const { return dir / "CXData3.pnd"; }
    test::TempDir dir;
};

inline void BM_DesktopLoad(benchmark::State& state) {
    VaultOnDisk vault(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto loaded = test::LoadDesktopVault(vault.File(), kPassword);
        if (loaded->result != LoadResult::Success) {
            state.SkipWithError("load failed");
        }
    }
}

inline void BM_DesktopSave(benchmark::State& state) {
    VaultOnDisk vault(static_cast<int>(state.range(0)));
    auto loaded = test::LoadDesktopVault(vault.File(), kPassword);
    for (auto _ : state) {
        if (!loaded->store.SaveData(loaded->tree)) {
            state.SkipWithError("save failed");
        }
    }
}

// A protected vault loaded with keys already held, as after an unlock: no derivation.
inline void BM_ProtectedLoad(benchmark::State& state) {
    VaultOnDisk vault(static_cast<int>(state.range(0)), &ProtectedKeys());
    for (auto _ : state) {
        auto loaded = test::LoadDesktopVault(vault.File(), ProtectedKeys());
        // A plain file that loads would give a figure for the wrong case, so protection is checked
        // as well.
        if (loaded->result != LoadResult::Success || !loaded->store.IsProtected()) {
            state.SkipWithError("load failed");
        }
    }
}

inline void BM_ProtectedSave(benchmark::State& state) {
    VaultOnDisk vault(static_cast<int>(state.range(0)), &ProtectedKeys());
    auto loaded = test::LoadDesktopVault(vault.File(), ProtectedKeys());
    for (auto _ : state) {
        if (!loaded->store.SaveData(loaded->tree)) {
            state.SkipWithError("save failed");
        }
    }
}

// The tree's callback captures this, so an instance must stay at one address; LoadDevice therefore
// hands it out by pointer. store is declared first because the callback uses it, and so it
// outlives the tree.
struct DeviceVault {
    explicit DeviceVault(const std::filesystem::path& folder) : store(folder) {}
    device::DeviceStore store;
    // Descriptions are decrypted at the load, as the window's tree does.
    Vault tree{{}, [this](const DescBlock& block) {
                   return store.DecryptString(block.data(), block.size());
               }};
};

inline std::unique_ptr<DeviceVault> LoadDevice(const std::filesystem::path& folder) {
    auto vault = std::make_unique<DeviceVault>(folder);
    const auto typed = device::DeviceCipher::HashPassword(kPassword);
    // The store's three calls convert to true on failure, and the chain stops at the first one.
    // The cipher is set up and the password's hash compared before Load, which decrypts the
    // descriptions.
    if (vault->store.OpenDataFile() || vault->store.InitCrypto(kPassword) ||
        !HashesEqual(*typed, vault->store.PwdHash()) || vault->store.Load(vault->tree)) {
        return nullptr;
    }
    return vault;
}

inline void BM_DeviceLoad(benchmark::State& state) {
    VaultOnDisk vault(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!LoadDevice(vault.dir.path())) {
            state.SkipWithError("load failed");
        }
    }
}

inline void BM_DeviceSave(benchmark::State& state) {
    VaultOnDisk vault(static_cast<int>(state.range(0)));
    auto loaded = LoadDevice(vault.dir.path());
    for (auto _ : state) {
        // SaveData here is true on failure, the opposite of the desktop store's.
        if (!loaded || loaded->store.SaveData(loaded->tree)) {
            state.SkipWithError("save failed");
        }
    }
}

}  // namespace cofrix::bench
