/*
 * Builds vault files on disk for the window tests. Complete vaults go through a real DataStore,
 * which encrypts each text before the model is saved, while the special cases are assembled byte
 * by byte or cut from a complete vault. A store error or a failed save is thrown as an exception,
 * so a test does not go on with a vault that was reported as unwritten.
 */
#include "VaultFiles.h"

#include <fstream>
#include <stdexcept>

#include "vault/BinaryIo.h"
#include "vault/DataStore.h"
#include "vault/FieldCipher.h"
#include "vault/VaultModel.h"

namespace cofrix::desktop::test {

namespace {

class NoErrors final : public StoreErrorSink {
public:
    // Throws whatever the severity, so even a mild complaint from the store ends the test's setup.
    void ShowStoreError(const std::string& text, Severity) override {
        throw std::runtime_error("test vault: " + text);
    }
    void ReportFileCorrupt() override { throw std::runtime_error("test vault corrupt"); }
};

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty result.
Bytes ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// The crypto has to be set up before the first EncryptString, as the records hold encrypted text
// from the start.
void WriteVault(const std::filesystem::path& path, const std::u16string& password,
                const std::vector<TestCategory>& categories,
                const FieldDescriptions& descriptions) {
    NoErrors errors;
    DataStore store(path, errors);
    store.InitNewFile();
    store.InitCrypto(password);
    store.GetFieldDescriptions() = descriptions;
    VaultModel model;
    for (const TestCategory& category : categories) {
        VaultModel::Category entry{category.name, category.icon, {}};
        for (const TestItem& item : category.items) {
            auto record = std::make_shared<DataItem>();
            record->wType = item.type;
            record->wIcon = item.icon;
            // Zero means the test gave no date, and the record keeps the one it was constructed
            // with.
            if (item.modifyDate != 0) {
                record->ModifyDate = item.modifyDate;
            }
            record->SetDesc(store.EncryptString(item.description, DataItem::DescLen));
            // SetInfo counts fields from 1 and the array from 0, so field 7 takes info[6].
            for (int field = 1; field <= 7; ++field) {
                record->SetInfo(field,
                                store.EncryptString(item.info[static_cast<std::size_t>(field - 1)],
                                                    DataItem::InfoLen));
            }
            // The length is that of the plain text in UTF-16 units and has to fit 16 bits, so at
            // most 32767.
            record->SetInfoNote(store.EncryptString(item.note, DataItem::NoteLen),
                                static_cast<std::int16_t>(item.note.size()));
            entry.items.push_back(record);
        }
        model.Categories().push_back(std::move(entry));
    }
    if (!store.SaveData(model)) {
        throw std::runtime_error("test vault not written");
    }
    store.Close();
}

void WriteVersion300(const std::filesystem::path& path, const std::u16string& password) {
    Bytes check = ToUtf16Le(kCheckWord);
    FieldCipher(password).Crypt(check);
    // A zero pair inside the encrypted word could not be told from the zero padding added below,
    // so such a password is refused here.
    for (std::size_t i = 0; i + 1 < check.size(); i += 2) {
        if (check[i] == 0 && check[i + 1] == 0) {
            throw std::logic_error("pick another test password: its check word has a zero pair");
        }
    }
    check.resize(kCheckBlockLen, 0);
    BinaryWriter out;
    out.WriteInt32(300);
    out.WriteBytes(check);
    out.WriteInt32(0);
    WriteBytes(path, out.Take());
}

void WriteVersionOnly(const std::filesystem::path& path, std::int32_t version) {
    BinaryWriter out;
    out.WriteInt32(version);
    out.WriteBytes(Bytes(16, 0));
    WriteBytes(path, out.Take());
}

void WriteTruncatedVault(const std::filesystem::path& path, const std::u16string& password) {
    TestItem item;
    item.description = u"Bank";
    WriteVault(path, password,
               {{u"First", 1, {item}}, {u"Second", 2, {item, item}}, {u"Third", 3, {}}});
    // The file still announces three categories but ends inside the second.
    Bytes bytes = ReadBytes(path);
    // Version, hash, count, the first category (name, icon, count, one record of
    // kItemRecordWithNoteLen bytes at most) and a little of the second.
    const std::size_t firstCategory = 4 + 16 + 4 + kDescLen + 4 + 4;
    bytes.resize(firstCategory + kItemRecordLen + 40);
    WriteBytes(path, bytes);
}

}  // namespace cofrix::desktop::test
