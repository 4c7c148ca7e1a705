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
#include "vault/VaultFixtures.h"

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

#define VAULT_SIZES ->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Floor) VAULT_SIZES;
BENCHMARK(BM_DesktopLoad) VAULT_SIZES;
BENCHMARK(BM_DesktopSave) VAULT_SIZES;
BENCHMARK(BM_DeviceLoad) VAULT_SIZES;
BENCHMARK(BM_DeviceSave) VAULT_SIZES;

}  // namespace

BENCHMARK_MAIN();
