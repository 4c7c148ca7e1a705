// Load and save of whole vaults by each engine, beside the floor: reading the file's bytes and
// running RC4 once over every block it holds.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>

#include "device/store/DeviceStore.h"
#include "device/store/ListDeviceTree.h"
#include "support/TempDir.h"
#include "vault/PasswordCheck.h"
#include "vault/SafeSave.h"
#include "vault/VaultContent.h"
#include "vault/VaultFixtures.h"
#include "vault/VaultMerge.h"

namespace {

using namespace cofrix;

constexpr int kItemsPerCategory = 50;

// A vault of `items` items, every other one with a note, in a private folder.
struct VaultOnDisk {
    explicit VaultOnDisk(int items) {
        std::vector<test::PlainCategory> categories;
        for (int i = 0; i < items; ++i) {
            if (i % kItemsPerCategory == 0) {
                categories.push_back({u"Category " + Number(i / kItemsPerCategory), 1, {}});
            }
            test::PlainItem item{.description = u"Item " + Number(i),
                                 .info = {u"4111 1111 1111 1111", u"1234", u"12/2030", u"Jane Doe"},
                                 .note = i % 2 ? u"" : u"A note that says something useful."};
            categories.back().items.push_back(item);
        }
        test::WriteDesktopVault(File(), u"bench", categories);
    }
    static std::u16string Number(int n) {
        const std::string digits = std::to_string(n);
        return std::u16string(digits.begin(), digits.end());
    }
    std::filesystem::path File() const { return dir / "CXData3.pnd"; }
    test::TempDir dir;
};

void BM_Floor(benchmark::State& state) {
    VaultOnDisk vault(static_cast<int>(state.range(0)));
    const FieldCipher cipher(u"bench");
    for (auto _ : state) {
        Bytes content;
        ReadWholeFile(vault.File(), content);
        // Visit each text block once, where the layout puts it.
        std::uint8_t* at = content.data() + 20;
        auto crypt = [&](std::size_t size) {
            cipher.Crypt({at, size});
            at += size;
        };
        auto number = [&](std::size_t size) {
            std::int32_t value = 0;
            std::memcpy(&value, at, size);
            at += size;
            return size == 2 ? static_cast<std::int16_t>(value) : value;
        };
        const std::int32_t categories = number(4);
        for (std::int32_t c = 0; c < categories; ++c) {
            crypt(kDescLen);
            number(4);
            const std::int32_t items = number(4);
            for (std::int32_t i = 0; i < items; ++i) {
                crypt(kDescLen);
                at += 4;
                for (int f = 0; f < kNumInfoFields; ++f) {
                    crypt(kInfoLen);
                }
                if (number(2) > 0) {
                    crypt(kNoteLen);
                }
                at += 8;
            }
        }
        benchmark::DoNotOptimize(content.data());
    }
}

void BM_DesktopLoad(benchmark::State& state) {
    VaultOnDisk vault(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto loaded = test::LoadDesktopVault(vault.File(), u"bench");
        if (loaded->result != LoadResult::Success) {
            state.SkipWithError("load failed");
        }
    }
}

void BM_DesktopSave(benchmark::State& state) {
    VaultOnDisk vault(static_cast<int>(state.range(0)));
    auto loaded = test::LoadDesktopVault(vault.File(), u"bench");
    for (auto _ : state) {
        if (!loaded->store.SaveData(loaded->model)) {
            state.SkipWithError("save failed");
        }
    }
}

struct DeviceVault {
    explicit DeviceVault(const std::filesystem::path& folder) : store(folder) {}
    device::DeviceStore store;
    device::ListDeviceTree tree;
};

std::unique_ptr<DeviceVault> LoadDevice(const std::filesystem::path& folder) {
    auto vault = std::make_unique<DeviceVault>(folder);
    const auto typed = device::DeviceCipher::HashPassword(u"bench");
    if (!vault->store.OpenDataFile() || vault->store.InitCrypto(u"bench") < 0 ||
        !HashesEqual(*typed, vault->store.PwdHash()) || !vault->store.Load(vault->tree)) {
        return nullptr;
    }
    return vault;
}

void BM_DeviceLoad(benchmark::State& state) {
    VaultOnDisk vault(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!LoadDevice(vault.dir.path())) {
            state.SkipWithError("load failed");
        }
    }
}

void BM_DeviceSave(benchmark::State& state) {
    VaultOnDisk vault(static_cast<int>(state.range(0)));
    auto loaded = LoadDevice(vault.dir.path());
    for (auto _ : state) {
        if (!loaded || !loaded->store.SaveData(loaded->tree)) {
            state.SkipWithError("save failed");
        }
    }
}

// Two vaults from one base that differ in 100 items: 50 changed on each side.
struct DivergedVaults {
    explicit DivergedVaults(int items) : vault(items) {
        ReadWholeFile(vault.File(), base);
        theirs = Diverge(0, u"Theirs ");
        ours = Diverge(1, u"Ours ");
        test::WriteFile(TheirFile(), theirs);
        test::WriteFile(OurFile(), ours);
    }
    // Changes the description of 50 items spread over the vault.
    Bytes Diverge(int offset, const std::u16string& prefix) const {
        VaultContent content = DecodeVault(base, Engine::Desktop, key);
        int changed = 0;
        for (std::size_t c = offset; c < content.categories.size() && changed < 50; c += 2) {
            for (std::size_t i = 0; i < 5 && i < content.categories[c].items.size(); ++i) {
                key.EncryptStringInto(prefix + VaultOnDisk::Number(changed++),
                                      content.categories[c].items[i].desc);
            }
        }
        return EncodeVault(ContentView(content), content.fieldDescs, key);
    }
    std::filesystem::path TheirFile() const { return vault.dir / "theirs.pnd"; }
    std::filesystem::path OurFile() const { return vault.dir / "ours.pnd"; }

    VaultOnDisk vault;
    FieldCipher key{u"bench"};
    Bytes base;
    Bytes theirs;
    Bytes ours;
};

// The baseline for the merge: loading both sides' files.
void BM_MergeLoadBoth(benchmark::State& state) {
    DivergedVaults vaults(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto theirs = test::LoadDesktopVault(vaults.TheirFile(), u"bench");
        auto ours = test::LoadDesktopVault(vaults.OurFile(), u"bench");
        if (theirs->result != LoadResult::Success || ours->result != LoadResult::Success) {
            state.SkipWithError("load failed");
        }
    }
}

// What a save does once the file changed elsewhere: read the base and the file on disk, and
// merge them with the vault in memory.
void BM_Merge(benchmark::State& state) {
    DivergedVaults vaults(static_cast<int>(state.range(0)));
    auto ours = test::LoadDesktopVault(vaults.OurFile(), u"bench");
    const FieldCipher& key = vaults.key;
    for (auto _ : state) {
        const VaultContent base = DecodeVault(vaults.base, Engine::Desktop, key);
        const VaultContent theirs = DecodeVault(vaults.theirs, Engine::Desktop, key);
        MergePlan plan = MergeVaults(base, theirs, NodesView(ours->model),
                                     ours->store.GetFieldDescriptions(), {key, key, key, key});
        if (plan.addedItems.size() != 50 || plan.removedItems.size() != 50) {
            state.SkipWithError("unexpected merge");
        }
        benchmark::DoNotOptimize(plan);
    }
}

#define VAULT_SIZES ->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Floor) VAULT_SIZES;
BENCHMARK(BM_DesktopLoad) VAULT_SIZES;
BENCHMARK(BM_DesktopSave) VAULT_SIZES;
BENCHMARK(BM_DeviceLoad) VAULT_SIZES;
BENCHMARK(BM_DeviceSave) VAULT_SIZES;
BENCHMARK(BM_MergeLoadBoth)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Merge)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
