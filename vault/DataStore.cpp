#include "vault/DataStore.h"

#include <algorithm>
#include <stdexcept>

#include "vault/BinaryIo.h"
#include "vault/SafeSave.h"
#include "vault/VaultBody.h"

namespace cofrix {

namespace {

// Hands what the reader finds to the store's subscribers.
class EventSink : public VaultBodySink {
public:
    explicit EventSink(DataStore& store) : m_store(store) {}

    void OnCategory(std::u16string name, std::int32_t icon) override {
        CategoryEventArgs args{std::move(name), icon};
        m_store.LoadCategory.Raise(m_store, args);
    }

    void OnItem(RawItemRecord& item) override {
        ItemEventArgs args{std::make_shared<DataItem>(std::move(item))};
        m_store.LoadItem.Raise(m_store, args);
    }

private:
    DataStore& m_store;
};

}  // namespace

ItemRecordView NodesView::Item(int category, int index) const {
    const DataItem* item = m_nodes.Item(category, index);
    if (item == nullptr) {
        throw MissingRecord();
    }
    return item->View();
}

class DataStore::Party final : public SyncParty {
public:
    Party(DataStore& store, const CategoryNodes& nodes) : m_store(store), m_view(nodes) {}

    const VaultView& Ours() override { return m_view; }
    const FieldDescriptions& OurLabels() override { return m_store.m_fieldDescs; }
    const FieldCipher& OurKey() override { return m_store.Cipher(); }
    std::optional<std::u16string> AskFilePassword(
        const std::function<bool(std::u16string_view)>& accepts) override {
        FilePasswordEventArgs args{accepts, {}};
        m_store.FilePassword.Raise(m_store, args);
        if (args.Pwd.empty() || !accepts(args.Pwd)) {
            return std::nullopt;
        }
        return std::u16string(args.Pwd);
    }
    void TakePassword(std::u16string_view password) override { m_store.InitCrypto(password); }
    void ApplyMerge(MergePlan& plan) override {
        m_store.m_fieldDescs = plan.fieldDescs;
        MergeEventArgs args{plan};
        m_store.MergeChanges.Raise(m_store, args);
    }
    Bytes Encode() override { return EncodeVault(m_view, m_store.m_fieldDescs, m_store.Cipher()); }

private:
    DataStore& m_store;
    NodesView m_view;
};

DataStore::DataStore(std::filesystem::path dataFile, StoreErrorSink& errors)
    : m_dataFile(std::move(dataFile)),
      m_errors(errors),
      m_sync(m_dataFile, BackupPathFor(m_dataFile), Engine::Desktop) {}

DataStore::~DataStore() {
    Close();
    SecureWipe(m_pwdHash.data(), m_pwdHash.size());
}

LoadResult DataStore::Fail(const std::string& text) {
    m_errors.ShowStoreError(text, StoreErrorSink::Severity::Error);
    return LoadResult::Failed;
}

LoadResult DataStore::Load() {
    Bytes content;
    if (auto error = ReadWholeFile(m_dataFile, content)) {
        return Fail(error.message());
    }
    BinaryReader in(content);
    try {
        m_version = in.ReadInt32();
        if (m_version < kOldestDesktopVersion) {
            return LoadResult::VersionNotSupported;
        }
        CheckPasswordEventArgs check;
        check.Version = m_version;
        check.Password.resize(m_version < kCurrentVersion ? PwdLen : HashLen);
        in.ReadBytes(check.Password);
        CheckPassword.Raise(*this, check);
        if (!check.CheckPassed) {
            return LoadResult::AuthenticationFailed;
        }
        InitCrypto(check.Pwd);
        SecureWipe(check.Pwd);

        EventSink sink(*this);
        m_fieldDescs = ReadVaultBody(in, m_version, Engine::Desktop, Cipher(), sink);
    } catch (const EndOfData& error) {
        SecureWipe(content);
        return Fail(error.what());
    }
    m_sync.SetBase(std::move(content), m_pwdHash);
    m_loadSuccess = true;
    return LoadResult::Success;
}

bool DataStore::SaveData(const CategoryNodes& nodes) {
    if (!m_loadSuccess) {
        return true;
    }
    // A damaged vault in memory was reported and ends the program: nothing more to say.
    const SyncResult result = Sync(nodes, true);
    if (result.outcome == SyncResult::Outcome::NotMerged) {
        return !result.notMergedCopy.empty();
    }
    return result.outcome != SyncResult::Outcome::Failed;
}

SyncResult DataStore::RefreshFromDisk(const CategoryNodes& nodes) {
    if (!m_loadSuccess) {
        return {};
    }
    return Sync(nodes, false);
}

SyncResult DataStore::MergeOtherFile(const CategoryNodes& nodes,
                                     const std::filesystem::path& other) {
    SyncResult result;
    if (!m_loadSuccess) {
        result.outcome = SyncResult::Outcome::Failed;
        result.error = std::make_error_code(std::errc::operation_not_permitted);
        return result;
    }
    try {
        Party party(*this, nodes);
        return m_sync.MergeOther(other, party);
    } catch (const MissingRecord&) {
        m_errors.ReportFileCorrupt();
    } catch (const std::exception&) {
    }
    result.outcome = SyncResult::Outcome::Failed;
    result.error = std::make_error_code(std::errc::invalid_argument);
    return result;
}

SyncResult DataStore::Sync(const CategoryNodes& nodes, bool write) {
    SyncResult result;
    try {
        Party party(*this, nodes);
        result = write ? m_sync.Save(party) : m_sync.Refresh(party);
    } catch (const MissingRecord&) {
        m_errors.ReportFileCorrupt();
        result.outcome = SyncResult::Outcome::Unchanged;
        return result;
    } catch (const std::exception& error) {
        // A text too long for its block or a record without its blocks: nothing is written.
        m_errors.ShowStoreError(error.what(), StoreErrorSink::Severity::Error);
        result.outcome = SyncResult::Outcome::Failed;
        return result;
    }
    if (result.backupError) {
        m_errors.ShowStoreError(
            BackupNotRefreshedText(BackupPathFor(m_dataFile), result.backupError),
            StoreErrorSink::Severity::Warning);
    }
    if (result.notSyncedError) {
        m_errors.ShowStoreError(FileErrorText(m_dataFile, result.notSyncedError),
                                StoreErrorSink::Severity::Warning);
    }
    if (result.outcome == SyncResult::Outcome::Failed) {
        const std::string text = write ? NotSavedText(result.errorFile, result.error)
                                       : FileErrorText(result.errorFile, result.error);
        m_errors.ShowStoreError(text, StoreErrorSink::Severity::Error);
    }
    if (result.outcome == SyncResult::Outcome::Merged ||
        result.outcome == SyncResult::Outcome::NotMerged) {
        SyncEventArgs args{result};
        Synced.Raise(*this, args);
    }
    return result;
}

void DataStore::InitNewFile() {
    m_loadSuccess = true;
    m_version = iDataVersion;
    m_fieldDescs = {};
}

void DataStore::InitCrypto(std::u16string_view pwd) {
    m_cipher = std::make_unique<FieldCipher>(pwd);
    m_pwdHash = m_cipher->Hash();
}

const FieldCipher& DataStore::Cipher() const {
    if (!m_cipher) {
        throw std::logic_error("the store has no key");
    }
    return *m_cipher;
}

Bytes DataStore::EncryptString(std::u16string_view str, std::size_t size) const {
    return Cipher().EncryptString(str, size);
}

std::u16string DataStore::DecryptString(std::span<const std::uint8_t> textData) const {
    return Cipher().DecryptString(textData);
}

std::u16string DataStore::DecryptString(std::span<const std::uint8_t> textData,
                                        std::size_t length) const {
    return Cipher().DecryptString(textData, length);
}

void DataStore::Close() {
    m_cipher.reset();
}

}  // namespace cofrix
