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

struct CorruptVault {};

}  // namespace

DataStore::DataStore(std::filesystem::path dataFile, StoreErrorSink& errors)
    : dataFile_(std::move(dataFile)), errors_(errors) {}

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
        return Fail(error.what());
    }
    bLoadSuccess = true;
    return LoadResult::Success;
}

bool DataStore::SaveData(const CategoryNodes& nodes) {
    if (!bLoadSuccess) {
        return true;
    }
    Bytes content;
    try {
        const int categories = nodes.CategoryCount();
        std::size_t allItems = 0;
        for (int c = 0; c < categories; ++c) {
            allItems += static_cast<std::size_t>(std::max(0, nodes.ItemCount(c)));
        }
        VaultFileWriter writer(Cipher(),
                               MaxFileSize(static_cast<std::size_t>(categories), allItems));
        writer.WriteHeader(PwdHash);
        writer.WriteCategoryCount(categories);
        for (int c = 0; c < categories; ++c) {
            const int items = nodes.ItemCount(c);
            writer.WriteCategory(nodes.CategoryName(c), nodes.CategoryIcon(c), items);
            for (int i = 0; i < items; ++i) {
                const DataItem* item = nodes.Item(c, i);
                if (item == nullptr) {
                    throw CorruptVault{};
                }
                item->Store(writer.Out());
            }
        }
        writer.WriteFieldDescriptions(FieldDescs);
        content = writer.Take();
    } catch (const CorruptVault&) {
        errors_.ReportFileCorrupt();
        return true;
    } catch (const std::exception& error) {
        // A text too long for its block or a record without its blocks: nothing is written.
        errors_.ShowStoreError(error.what(), StoreErrorSink::Severity::Error);
        return false;
    }

    std::error_code exists;
    if (std::filesystem::exists(dataFile_, exists)) {
        if (auto error = RefreshBackup(dataFile_, BackupPathFor(dataFile_))) {
            errors_.ShowStoreError(error.message(), StoreErrorSink::Severity::Warning);
        }
    }
    if (auto error = ReplaceFileAtomically(dataFile_, content)) {
        errors_.ShowStoreError(error.message(), StoreErrorSink::Severity::Error);
        return false;
    }
    return true;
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
