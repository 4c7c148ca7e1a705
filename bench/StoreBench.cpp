// Load and save of whole vaults by each engine, beside the floors: for a load, reading the
// file's bytes and running RC4 once over every block it holds; for a save, writing the file's
// bytes once to a new file and syncing it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "bench/BenchVault.h"
#include "vault/Envelope.h"
#include "vault/SafeSave.h"
#include "vault/VaultContent.h"
#include "vault/VaultMerge.h"

namespace {

using namespace cofrix;
using namespace cofrix::bench;

void BM_Floor(benchmark::State& state) {
    VaultOnDisk vault(static_cast<int>(state.range(0)));
    const FieldCipher cipher(kPassword);
    for (auto _ : state) {
        Bytes content;
        if (ReadWholeFile(vault.File(), content)) {
            state.SkipWithError("read failed");
            break;
        }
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

void BM_SaveFloor(benchmark::State& state) {
    VaultOnDisk vault(static_cast<int>(state.range(0)));
    Bytes content;
    if (ReadWholeFile(vault.File(), content)) {
        state.SkipWithError("read failed");
        return;
    }
    const std::string pattern = (vault.dir / "floorXXXXXX").string();
    for (auto _ : state) {
        std::string name = pattern;
        const int fd = ::mkstemp(name.data());
        std::size_t done = 0;
        while (fd >= 0 && done < content.size()) {
            const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        if (fd < 0 || done != content.size() || ::fsync(fd) != 0 || ::close(fd) != 0) {
            state.SkipWithError("write failed");
        }
        state.PauseTiming();
        ::unlink(name.c_str());
        state.ResumeTiming();
    }
}

// One derivation of the envelope's key at the writers' settings: what an unlock waits for.
void BM_Derive(benchmark::State& state) {
    const Salt salt = EnvelopeKey::NewSalt();
    for (auto _ : state) {
        std::error_code error;
        auto key = EnvelopeKey::Derive(kPassword, salt, KdfParams{}, error);
        if (!key) {
            state.SkipWithError("derivation failed");
        }
    }
}

// Two vaults from one base that differ in 100 items: 50 changed on each side.
struct DivergedVaults {
    explicit DivergedVaults(int items) : vault(items) {
        if (ReadWholeFile(vault.File(), base)) {
            throw std::runtime_error("the vault could not be read");
        }
        theirs = Diverge(0, u"Theirs ");
        ours = Diverge(1, u"Ours ");
        test::WriteFile(TheirFile(), theirs);
        test::WriteFile(OurFile(), ours);
    }
    // Changes the description of 50 items spread over the vault.
    Bytes Diverge(int offset, const std::u16string& prefix) const {
        VaultContent content = DecodeVault(base, Engine::Desktop, keys);
        int changed = 0;
        for (std::size_t c = offset; c < content.categories.size() && changed < 50; c += 2) {
            for (std::size_t i = 0; i < 5 && i < content.categories[c].items.size(); ++i) {
                key.EncryptStringInto(prefix + VaultOnDisk::Number(changed++),
                                      content.categories[c].items[i].mDesc);
            }
        }
        return EncodeVault(ContentView(content), content.fieldDescs, key);
    }
    std::filesystem::path TheirFile() const { return vault.dir / "theirs.pnd"; }
    std::filesystem::path OurFile() const { return vault.dir / "ours.pnd"; }

    VaultOnDisk vault;
    VaultKey keys{HashPassword(kPassword)};
    const FieldCipher& key = keys.Blocks();
    Bytes base;
    Bytes theirs;
    Bytes ours;
};

// The baseline for the merge: loading both sides' files.
void BM_MergeLoadBoth(benchmark::State& state) {
    DivergedVaults vaults(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto theirs = test::LoadDesktopVault(vaults.TheirFile(), kPassword);
        auto ours = test::LoadDesktopVault(vaults.OurFile(), kPassword);
        if (theirs->result != LoadResult::Success || ours->result != LoadResult::Success) {
            state.SkipWithError("load failed");
        }
    }
}

// What a save does once the file changed elsewhere: read the base and the file on disk, and
// merge them with the vault in memory.
void BM_Merge(benchmark::State& state) {
    DivergedVaults vaults(static_cast<int>(state.range(0)));
    auto ours = test::LoadDesktopVault(vaults.OurFile(), kPassword);
    const FieldCipher& key = vaults.key;
    for (auto _ : state) {
        const VaultContent base = DecodeVault(vaults.base, Engine::Desktop, vaults.keys);
        const VaultContent theirs = DecodeVault(vaults.theirs, Engine::Desktop, vaults.keys);
        MergePlan plan = MergeVaults(base, theirs, ours->tree, ours->store.GetFieldDescriptions(),
                                     {key, key, key, key});
        if (plan.addedItems.size() != 50 || plan.removedItems.size() != 50) {
            state.SkipWithError("unexpected merge");
        }
        benchmark::DoNotOptimize(plan);
    }
}

#define VAULT_SIZES ->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Floor) VAULT_SIZES;
BENCHMARK(BM_SaveFloor) VAULT_SIZES;
BENCHMARK(BM_DesktopLoad) VAULT_SIZES;
BENCHMARK(BM_DesktopSave) VAULT_SIZES;
BENCHMARK(BM_DeviceLoad) VAULT_SIZES;
BENCHMARK(BM_DeviceSave) VAULT_SIZES;
BENCHMARK(BM_ProtectedLoad)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProtectedSave)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Derive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeLoadBoth)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Merge)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
