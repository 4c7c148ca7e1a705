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
    explicit EventSink(DataStore& store) : store_(store) {}

    void OnCategory(std::u16string name, std::int32_t icon) override {
        CategoryEventArgs args{std::move(name), icon};
        store_.LoadCategory.Raise(store_, args);
    }

    void OnItem(RawItemRecord& item) override {
        ItemEventArgs args{std::make_shared<DataItem>(std::move(item))};
        store_.LoadItem.Raise(store_, args);
    }

private:
    DataStore& store_;
};

}  // namespace

ItemRecordView NodesView::Item(int category, int index) const {
    const DataItem* item = nodes_.Item(category, index);
    if (item == nullptr) {
        throw MissingRecord();
    }
    return item->View();
}

class DataStore::Party final : public SyncParty {
public:
    Party(DataStore& store, const CategoryNodes& nodes) : store_(store), view_(nodes) {}

    const VaultView& Ours() override { return view_; }
    const FieldDescriptions& OurLabels() override { return store_.FieldDescs; }
    const FieldCipher& OurKey() override { return store_.Cipher(); }
    std::optional<std::u16string> AskFilePassword(
        const std::function<bool(std::u16string_view)>& accepts) override {
        FilePasswordEventArgs args{accepts, {}};
        store_.FilePassword.Raise(store_, args);
        if (args.Pwd.empty() || !accepts(args.Pwd)) {
            return std::nullopt;
        }
        return std::u16string(args.Pwd);
    }
    void TakePassword(std::u16string_view password) override { store_.InitCrypto(password); }
    void ApplyMerge(MergePlan& plan) override {
        store_.FieldDescs = plan.fieldDescs;
        MergeEventArgs args{plan};
        store_.MergeChanges.Raise(store_, args);
    }
    Bytes Encode() override { return EncodeVault(view_, store_.FieldDescs, store_.Cipher()); }

private:
    DataStore& store_;
    NodesView view_;
};

DataStore::DataStore(std::filesystem::path dataFile, StoreErrorSink& errors)
    : dataFile_(std::move(dataFile)),
      errors_(errors),
      sync_(dataFile_, BackupPathFor(dataFile_), Engine::Desktop) {}

DataStore::~DataStore() {
    Close();
    SecureWipe(PwdHash.data(), PwdHash.size());
}

LoadResult DataStore::Fail(const std::string& text) {
    errors_.ShowStoreError(text, StoreErrorSink::Severity::Error);
    return LoadResult::Failed;
}

LoadResult DataStore::Load() {
    Bytes content;
    if (auto error = ReadWholeFile(dataFile_, content)) {
        return Fail(error.message());
    }
    BinaryReader in(content);
    try {
        iVersion = in.ReadInt32();
        if (iVersion < kOldestDesktopVersion) {
            return LoadResult::VersionNotSupported;
        }
        CheckPasswordEventArgs check;
        check.Version = iVersion;
        check.Password.resize(iVersion < kCurrentVersion ? PwdLen : HashLen);
        in.ReadBytes(check.Password);
        CheckPassword.Raise(*this, check);
        if (!check.CheckPassed) {
            return LoadResult::AuthenticationFailed;
        }
        InitCrypto(check.Pwd);
        SecureWipe(check.Pwd);

        EventSink sink(*this);
        FieldDescs = ReadVaultBody(in, iVersion, Engine::Desktop, Cipher(), sink);
    } catch (const EndOfData& error) {
        SecureWipe(content);
        return Fail(error.what());
    }
    sync_.SetBase(std::move(content), PwdHash);
    bLoadSuccess = true;
    return LoadResult::Success;
}

bool DataStore::SaveData(const CategoryNodes& nodes) {
    if (!bLoadSuccess) {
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
    if (!bLoadSuccess) {
        return {};
    }
    return Sync(nodes, false);
}

SyncResult DataStore::MergeOtherFile(const CategoryNodes& nodes,
                                     const std::filesystem::path& other) {
    SyncResult result;
    if (!bLoadSuccess) {
        result.outcome = SyncResult::Outcome::Failed;
        result.error = std::make_error_code(std::errc::operation_not_permitted);
        return result;
    }
    try {
        Party party(*this, nodes);
        return sync_.MergeOther(other, party);
    } catch (const MissingRecord&) {
        errors_.ReportFileCorrupt();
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
        result = write ? sync_.Save(party) : sync_.Refresh(party);
    } catch (const MissingRecord&) {
        errors_.ReportFileCorrupt();
        result.outcome = SyncResult::Outcome::Unchanged;
        return result;
    } catch (const std::exception& error) {
        // A text too long for its block or a record without its blocks: nothing is written.
        errors_.ShowStoreError(error.what(), StoreErrorSink::Severity::Error);
        result.outcome = SyncResult::Outcome::Failed;
        return result;
    }
    if (result.backupError) {
        errors_.ShowStoreError(BackupNotRefreshedText(BackupPathFor(dataFile_), result.backupError),
                               StoreErrorSink::Severity::Warning);
    }
    if (result.notSyncedError) {
        errors_.ShowStoreError(FileErrorText(dataFile_, result.notSyncedError),
                               StoreErrorSink::Severity::Warning);
    }
    if (result.outcome == SyncResult::Outcome::Failed) {
        const std::string text = write ? NotSavedText(result.errorFile, result.error)
                                       : FileErrorText(result.errorFile, result.error);
        errors_.ShowStoreError(text, StoreErrorSink::Severity::Error);
    }
    if (result.outcome == SyncResult::Outcome::Merged ||
        result.outcome == SyncResult::Outcome::NotMerged) {
        SyncEventArgs args{result};
        Synced.Raise(*this, args);
    }
    return result;
}

void DataStore::InitNewFile() {
    bLoadSuccess = true;
    iVersion = iDataVersion;
    FieldDescs = {};
}

void DataStore::InitCrypto(std::u16string_view pwd) {
    cipher_ = std::make_unique<FieldCipher>(pwd);
    PwdHash = cipher_->Hash();
}

const FieldCipher& DataStore::Cipher() const {
    if (!cipher_) {
        throw std::logic_error("the store has no key");
    }
    return *cipher_;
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
    cipher_.reset();
}

}  // namespace cofrix
