#include "device/store/DeviceStore.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "vault/SafeSave.h"
#include "vault/VaultBody.h"

namespace cofrix::device {

namespace {

// Inserts what the reader finds into the tree, each item under the category read last.
class TreeSink : public VaultBodySink {
public:
    TreeSink(DeviceTree& tree, const FieldCipher& cipher) : tree_(tree), cipher_(cipher) {}

    void OnCategory(std::u16string name, std::int32_t icon) override {
        category_ = tree_.InsertCategory(name, icon);
    }

    void OnItem(RawItemRecord& raw) override {
        auto record = std::make_unique<ItemRecord>();
        record->FromRaw(raw);
        std::u16string description = cipher_.DecryptString(record->mDesc);
        const std::int32_t icon = record->wIcon;
        tree_.InsertItem(category_, description, icon, std::move(record));
        SecureWipe(description);
    }

private:
    DeviceTree& tree_;
    const FieldCipher& cipher_;
    DeviceTree::CategoryHandle category_ = nullptr;
};

}  // namespace

DeviceStore::DeviceStore(const std::filesystem::path& documentsFolder)
    : DeviceStore(documentsFolder / kDataFileName, documentsFolder / kBackupFileName) {}

DeviceStore::DeviceStore(std::filesystem::path dataFile, std::filesystem::path backupFile)
    : dataFile_(std::move(dataFile)),
      backupFile_(std::move(backupFile)),
      cipherFactory_([] { return std::make_unique<DeviceCipher>(); }) {}

DeviceStore::~DeviceStore() {
    file_.Close();
    SecureWipe(pwdHash_.data(), pwdHash_.size());
    SecureWipe(checkBlock_);
}

bool DeviceStore::OpenDataFile() {
    dataPath_ = dataFile_;
    if (!file_.OpenExisting(dataPath_)) {
        lastError_ = file_.LastError();
        return false;
    }
    try {
        BinaryReader& in = file_.Reader();
        iVersion = in.ReadInt32();
        if (iVersion < kCurrentVersion) {
            in.ReadBytes(checkBlock_);
        } else {
            in.ReadBytes(pwdHash_);
        }
    } catch (const EndOfData&) {
        lastError_ = kErrorEndOfData;
        file_.Close();
        return false;
    }
    return true;
}

std::int32_t DeviceStore::InitCrypto(std::u16string_view pwd) {
    cipher_.reset();
    auto cipher = cipherFactory_();
    if (!cipher) {
        return kOutOfMemory;
    }
    if (const std::int32_t result = cipher->Open(pwd); result < 0) {
        return result;
    }
    cipher_ = std::move(cipher);
    if (iVersion < kCurrentVersion) {
        pwdHash_ = cipher_->GetHashValue();
    }
    return kSuccess;
}

std::int32_t DeviceStore::ChangePassword(std::u16string_view newPwd) {
    const std::int32_t result = InitCrypto(newPwd);
    if (result >= 0) {
        pwdHash_ = cipher_->GetHashValue();
    }
    return result;
}

bool DeviceStore::CheckOldPassword() const {
    const FieldCipher* key = Key();
    if (key == nullptr) {
        return false;
    }
    std::u16string word = key->DecryptOldString(checkBlock_);
    const bool right = word == kCheckWord;
    SecureWipe(word);
    return right;
}

bool DeviceStore::Load(DeviceTree& tree) {
    const FieldCipher* key = Key();
    if (key == nullptr || !file_.IsOpen()) {
        lastError_ = EBADF;
        file_.Close();
        return false;
    }
    try {
        TreeSink sink(tree, *key);
        fieldDescs_ = ReadVaultBody(file_.Reader(), iVersion, Engine::Device, *key, sink);
    } catch (const EndOfData&) {
        lastError_ = kErrorEndOfData;
        file_.Close();
        return false;
    }
    file_.Close();
    bLoadSuccess = true;
    return true;
}

bool DeviceStore::SaveData(const DeviceTree& tree) {
    if (!bLoadSuccess) {
        return true;
    }
    const FieldCipher* key = Key();
    if (key == nullptr) {
        lastError_ = EBADF;
        return false;
    }
    Bytes content;
    try {
        const int categories = tree.CategoryCount();
        std::size_t allItems = 0;
        for (int c = 0; c < categories; ++c) {
            allItems += static_cast<std::size_t>(std::max(0, tree.ItemCount(c)));
        }
        VaultFileWriter writer(*key, MaxFileSize(static_cast<std::size_t>(categories), allItems));
        writer.WriteHeader(cipher_->GetHashValue());
        writer.WriteCategoryCount(categories);
        for (int c = 0; c < categories; ++c) {
            const int items = tree.ItemCount(c);
            writer.WriteCategory(tree.CategoryName(c), tree.CategoryIcon(c), items);
            for (int i = 0; i < items; ++i) {
                tree.Item(c, i).WriteItemRecord(writer.Out());
            }
        }
        writer.WriteFieldDescriptions(fieldDescs_);
        content = writer.Take();
    } catch (const std::invalid_argument&) {
        lastError_ = EINVAL;
        return false;
    }
    // A missing data file simply has no backup yet.
    RefreshBackup(dataPath_, backupFile_);
    if (auto error = ReplaceFileAtomically(dataPath_, content)) {
        lastError_ = static_cast<std::uint32_t>(error.value());
        return false;
    }
    return true;
}

void DeviceStore::InitNewFile() {
    dataPath_ = dataFile_;
    bLoadSuccess = true;
    iVersion = kCurrentVersion;
    if (cipher_) {
        pwdHash_ = cipher_->GetHashValue();
    }
    fieldDescs_ = {};
}

const FieldCipher* DeviceStore::Key() const {
    return cipher_ ? cipher_->Key() : nullptr;
}

bool DeviceStore::EncryptString(std::u16string_view text, std::size_t size,
                                std::uint8_t* block) const {
    const FieldCipher* key = Key();
    if (key == nullptr || text.size() * 2 > size) {
        return false;
    }
    key->EncryptStringInto(text, {block, size});
    return true;
}

std::u16string DeviceStore::DecryptString(const std::uint8_t* block, std::size_t size) const {
    const FieldCipher* key = Key();
    return key ? key->DecryptString({block, size}) : std::u16string();
}

std::u16string DeviceStore::DecryptOldString(const std::uint8_t* block, std::size_t size) const {
    const FieldCipher* key = Key();
    return key ? key->DecryptOldString({block, size}) : std::u16string();
}

}  // namespace cofrix::device
