#include "device/store/DeviceStore.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "vault/SafeSave.h"
#include "vault/VaultBody.h"

namespace cofrix::device {

namespace {

// Adds an item node for a record read or merged in; its text is the decrypted description.
void InsertRecord(DeviceTree& tree, DeviceTree::CategoryHandle category, RawItemRecord& raw,
                  const FieldCipher& key) {
    auto record = std::make_unique<ItemRecord>();
    record->FromRaw(raw);
    std::u16string description = key.DecryptString(record->mDesc);
    const std::int32_t icon = record->wIcon;
    tree.InsertItem(category, description, icon, std::move(record));
    SecureWipe(description);
}

// Inserts what the reader finds into the tree, each item under the category read last.
class TreeSink : public VaultBodySink {
public:
    TreeSink(DeviceTree& tree, const FieldCipher& cipher) : tree_(tree), cipher_(cipher) {}

    void OnCategory(std::u16string name, std::int32_t icon) override {
        category_ = tree_.InsertCategory(name, icon);
    }

    void OnItem(RawItemRecord& raw) override { InsertRecord(tree_, category_, raw, cipher_); }

private:
    DeviceTree& tree_;
    const FieldCipher& cipher_;
    DeviceTree::CategoryHandle category_ = nullptr;
};

// The tree as the merge and the writer read it.
class TreeView final : public VaultView {
public:
    explicit TreeView(const DeviceTree& tree) : tree_(tree) {}
    int CategoryCount() const override { return tree_.CategoryCount(); }
    std::u16string CategoryName(int category) const override {
        return tree_.CategoryName(category);
    }
    std::int32_t CategoryIcon(int category) const override { return tree_.CategoryIcon(category); }
    int ItemCount(int category) const override { return tree_.ItemCount(category); }
    ItemRecordView Item(int category, int index) const override {
        const ItemRecord& item = tree_.Item(category, index);
        return {item.mDesc,
                {item.mInfo[0], item.mInfo[1], item.mInfo[2], item.mInfo[3], item.mInfo[4],
                 item.mInfo[5], item.mInfo[6]},
                item.mInfoNote,
                item.iNoteLength,
                item.wType,
                item.wIcon,
                item.ModifyDate};
    }

private:
    const DeviceTree& tree_;
};

// Applies a merge to the tree; new items get their description decrypted for their node.
class TreeMergeTarget final : public MergeTarget {
public:
    TreeMergeTarget(DeviceTree& tree, const FieldCipher& key) : tree_(tree), key_(key) {}

    Node CategoryNode(int category) override { return tree_.CategoryAt(category); }
    Node ItemNode(int category, int index) override { return tree_.ItemAt(category, index); }
    void RemoveItem(Node item) override { tree_.RemoveItem(item); }
    void RemoveCategory(Node category) override { tree_.RemoveCategory(category); }
    void SetCategoryIcon(Node category, std::int32_t icon) override {
        tree_.SetCategoryIcon(category, icon);
    }
    Node AddCategory(const std::u16string& name, std::int32_t icon) override {
        return tree_.InsertCategory(name, icon);
    }
    void AddItem(Node category, RawItemRecord& raw) override {
        InsertRecord(tree_, category, raw, key_);
    }
    void ReplaceRecord(Node item, RawItemRecord& raw) override {
        auto record = std::make_unique<ItemRecord>();
        record->FromRaw(raw);
        tree_.ReplaceRecord(item, std::move(record));
    }

private:
    DeviceTree& tree_;
    const FieldCipher& key_;
};

}  // namespace

class DeviceStore::Party final : public SyncParty {
public:
    Party(DeviceStore& store, DeviceTree& tree) : store_(store), tree_(tree), view_(tree) {}

    const VaultView& Ours() override { return view_; }
    const FieldDescriptions& OurLabels() override { return store_.fieldDescs_; }
    const FieldCipher& OurKey() override { return *store_.Key(); }
    std::optional<std::u16string> AskFilePassword(
        const std::function<bool(std::u16string_view)>& accepts) override {
        return store_.host_ ? store_.host_->AskFilePassword(accepts) : std::nullopt;
    }
    void TakePassword(std::u16string_view password) override {
        if (store_.ChangePassword(password)) {
            throw std::runtime_error("the cipher could not be set up");
        }
    }
    void ApplyMerge(MergePlan& plan) override {
        store_.fieldDescs_ = plan.fieldDescs;
        TreeMergeTarget target(tree_, *store_.Key());
        ApplyMergePlan(plan, target);
        tree_.MergeDone();
    }
    Bytes Encode() override { return EncodeVault(view_, store_.fieldDescs_, *store_.Key()); }

private:
    DeviceStore& store_;
    DeviceTree& tree_;
    TreeView view_;
};

DeviceStore::DeviceStore(const std::filesystem::path& documentsFolder)
    : DeviceStore(documentsFolder / kDataFileName, documentsFolder / kBackupFileName) {}

DeviceStore::DeviceStore(std::filesystem::path dataFile, std::filesystem::path backupFile)
    : dataFile_(std::move(dataFile)),
      backupFile_(std::move(backupFile)),
      cipherFactory_([] { return std::make_unique<DeviceCipher>(); }),
      sync_(dataFile_, backupFile_, Engine::Device) {}

DeviceStore::~DeviceStore() {
    file_.Close();
    SecureWipe(pwdHash_.data(), pwdHash_.size());
    SecureWipe(checkBlock_);
}

bool DeviceStore::OpenDataFile() {
    dataPath_ = dataFile_;
    // A file read anew is checked against its own header until its key is set up.
    cipher_.reset();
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
        lastError_ = ENODATA;
        file_.Close();
        return false;
    }
    return true;
}

std::error_code DeviceStore::InitCrypto(std::u16string_view pwd) {
    cipher_.reset();
    auto cipher = cipherFactory_();
    if (!cipher) {
        return std::make_error_code(std::errc::not_enough_memory);
    }
    if (const std::error_code error = cipher->Open(pwd)) {
        return error;
    }
    cipher_ = std::move(cipher);
    if (iVersion < kCurrentVersion) {
        pwdHash_ = cipher_->GetHashValue();
    }
    return {};
}

std::error_code DeviceStore::ChangePassword(std::u16string_view newPwd) {
    const std::error_code error = InitCrypto(newPwd);
    if (!error) {
        pwdHash_ = cipher_->GetHashValue();
    }
    return error;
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

bool DeviceStore::AcceptsPassword(std::u16string_view typed) const {
    if (cipher_ == nullptr && iVersion < kCurrentVersion) {
        return CheckBlockAccepts(checkBlock_, typed);
    }
    std::optional<PasswordHash> hash = DeviceCipher::HashPassword(typed);
    if (!hash) {
        return false;
    }
    const bool match = HashesEqual(*hash, pwdHash_);
    SecureWipe(hash->data(), hash->size());
    return match;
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
        lastError_ = ENODATA;
        file_.Close();
        return false;
    }
    sync_.SetBase(file_.TakeContent(), key->Hash());
    file_.Close();
    bLoadSuccess = true;
    return true;
}

bool DeviceStore::SaveData(DeviceTree& tree) {
    if (!bLoadSuccess) {
        return true;
    }
    const SyncResult result = Sync(tree, true);
    if (result.outcome == SyncResult::Outcome::NotMerged) {
        return !result.notMergedCopy.empty();
    }
    return result.outcome != SyncResult::Outcome::Failed;
}

SyncResult DeviceStore::RefreshFromDisk(DeviceTree& tree) {
    if (!bLoadSuccess) {
        return {};
    }
    return Sync(tree, false);
}

SyncResult DeviceStore::MergeOtherFile(DeviceTree& tree, const std::filesystem::path& other) {
    SyncResult result;
    if (!bLoadSuccess || Key() == nullptr) {
        result.outcome = SyncResult::Outcome::Failed;
        result.error = std::make_error_code(std::errc::operation_not_permitted);
        return result;
    }
    try {
        Party party(*this, tree);
        return sync_.MergeOther(other, party);
    } catch (const std::exception&) {
        result.outcome = SyncResult::Outcome::Failed;
        result.error = std::make_error_code(std::errc::invalid_argument);
    }
    return result;
}

SyncResult DeviceStore::Sync(DeviceTree& tree, bool write) {
    SyncResult result;
    if (Key() == nullptr) {
        lastError_ = EBADF;
        result.outcome = SyncResult::Outcome::Failed;
        result.error = {EBADF, std::system_category()};
        Describe(result, write);
        return result;
    }
    try {
        Party party(*this, tree);
        result = write ? sync_.Save(party) : sync_.Refresh(party);
    } catch (const std::invalid_argument&) {
        result.outcome = SyncResult::Outcome::Failed;
        result.error = std::make_error_code(std::errc::invalid_argument);
    } catch (const std::runtime_error&) {
        result.outcome = SyncResult::Outcome::Failed;
        result.error = std::make_error_code(std::errc::operation_not_supported);
    }
    if (result.error) {
        lastError_ = static_cast<std::uint32_t>(result.error.default_error_condition().value());
    }
    Describe(result, write);
    if (host_ && (result.outcome == SyncResult::Outcome::Merged ||
                  result.outcome == SyncResult::Outcome::NotMerged)) {
        host_->Synced(result);
    }
    return result;
}

void DeviceStore::Describe(const SyncResult& result, bool write) {
    failureText_.clear();
    warningText_.clear();
    if (result.outcome == SyncResult::Outcome::Failed) {
        const auto& file = result.errorFile.empty() ? dataFile_ : result.errorFile;
        failureText_ = write ? NotSavedText(file, result.error) : FileErrorText(file, result.error);
    }
    if (result.backupError) {
        warningText_ = BackupNotRefreshedText(backupFile_, result.backupError);
    }
    if (result.notSyncedError) {
        // Appended in two steps: GCC 12 at -O3 warns falsely about "" + a string.
        if (!warningText_.empty()) {
            warningText_ += '\n';
        }
        warningText_ += FileErrorText(dataFile_, result.notSyncedError);
    }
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
