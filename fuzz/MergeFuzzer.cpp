// Feeds three arbitrary data files to the sync of a data file: the base as last read, the vault
// in memory (ours), and the file on disk (theirs) that another writer left. The merged vault
// must be written and read back whole.
#include <cstdint>
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "vault/DataFileSync.h"

namespace {

using namespace cofrix;
using namespace cofrix::fuzz;

// Ours: a Vault loaded from the second file, merged into as a window's tree is.
class ModelParty final : public SyncParty {
public:
    explicit ModelParty(LoadedVault& vault)
        : m_vault(vault), m_view(vault.tree), m_labels(vault.store.GetFieldDescriptions()) {}

    const VaultView& Ours() override { return m_view; }
    const FieldDescriptions& OurLabels() override { return m_labels; }
    const VaultKey& OurKey() override { return m_key ? *m_key : *m_vault.store.Key(); }
    std::unique_ptr<VaultKey> AskFileKey(const KeyRequest& request) override {
        return request.Unlock(kPassword);
    }
    void TakeKey(std::unique_ptr<VaultKey> key) override { m_key = std::move(key); }
    void ApplyMerge(MergePlan& plan) override {
        if (plan.fieldDescsChanged) {
            m_labels = plan.fieldDescs;
        }
        m_vault.tree.ApplyMerge(plan);
    }
    Bytes Encode() override { return EncodeVault(m_view, m_labels, OurKey()); }
    // Keeping every item writes no "not merged" copy.
    std::optional<bool> ConfirmRemovals(std::size_t, std::size_t) override { return false; }

    void CheckRoundTrip() { fuzz::CheckRoundTrip(m_view, m_labels, OurKey()); }

private:
    LoadedVault& m_vault;
    const VaultView& m_view;
    FieldDescriptions m_labels;
    std::unique_ptr<VaultKey> m_key;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto files = SplitFiles({data, size}, 3);
    if (files.empty() || AnyProtected(files)) {
        return 0;
    }
    LoadedVault ours(ScratchFolder() / "ours.pnd");
    if (!ours.Load(files[1])) {
        return 0;
    }
    const auto dataFile = ScratchFolder() / "CXData3.pnd";
    WriteScratch(dataFile, files[2]);
    DataFileSync sync(dataFile, ScratchFolder() / "CXData3.bak", Engine::Desktop);
    sync.SetBase(Bytes(files[0].begin(), files[0].end()), *ours.store.Key());
    ModelParty party(ours);
    const SyncResult result = sync.Refresh(party);
    if (result.outcome == SyncResult::Outcome::Merged) {
        party.CheckRoundTrip();
    }
    return 0;
}
