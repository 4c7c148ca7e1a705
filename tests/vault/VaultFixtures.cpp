/*
 * Makes vault files for the tests and reads them back. On the way out, plain texts are encrypted
 * by a store that already holds its key, put into a tree and saved, so the key has to be set
 * before the first item is made. On the way in, a tree is attached, a handler answers the password
 * event, the store loads, and Decrypt turns a record back into plain texts. LegacyWriter does
 * without the store: its constructor writes the header, and the caller then adds counts,
 * categories and items in file order.
 */
#include "vault/VaultFixtures.h"

#include <fstream>
#include <stdexcept>

#include "vault/PasswordCheck.h"

namespace cofrix::test {

std::shared_ptr<DataItem> MakeItem(const DataStore& store, const PlainItem& plain) {
    auto item = std::make_shared<DataItem>();
    item->SetDesc(store.EncryptString(plain.description, DataItem::DescLen));
    // The record numbers its info fields from 1 and the array from 0, so info[1] becomes field 2;
    // Decrypt shifts them back the same way.
    for (int i = 0; i < 7; ++i) {
        item->SetInfo(
            i + 1, store.EncryptString(plain.info[static_cast<std::size_t>(i)], DataItem::InfoLen));
    }
    // The length is that of the clear text in UTF-16 units and must fit 16 bits, so at most 32767.
    item->SetInfoNote(store.EncryptString(plain.note, DataItem::NoteLen),
                      static_cast<std::int16_t>(plain.note.size()));
    item->wType = plain.type;
    item->wIcon = plain.icon;
    if (plain.modifyDate != 0) {
        item->ModifyDate = plain.modifyDate;
    }
    return item;
}

std::unique_ptr<VaultKey> ProtectedKey(std::u16string_view password) {
    std::error_code error;
    auto key = VaultKey::Create(password, kTestKdf, error);
    // Thrown here with the cause, so that a test stops at once and does not go on with a null key.
    if (!key) {
        throw std::runtime_error("test keys could not be derived: " + error.message());
    }
    return key;
}

namespace {

Vault WriteVault(const std::filesystem::path& file, std::unique_ptr<VaultKey> key,
                 const std::vector<PlainCategory>& categories, const FieldDescriptions& labels) {
    // Declared before the store that is given it, and so destroyed after it.
    RecordingSink sink;
    DataStore store(file, sink);
    store.InitNewFile();
    // Must come before the loop below: MakeItem encrypts with the key the store holds at that
    // moment.
    store.SetKey(std::move(key));
    store.GetFieldDescriptions() = labels;
    Vault tree;
    for (const auto& category : categories) {
        Vault::Category& node = tree.InsertCategory(category.name, category.icon);
        for (const auto& item : category.items) {
            tree.InsertItem(node, MakeItem(store, item));
        }
    }
    // A message in the sink counts as a failure even when the save returns true.
    if (!store.SaveData(tree) || !sink.shown.empty()) {
        throw std::runtime_error("fixture vault could not be written");
    }
    return tree;
}

}  // namespace

Vault WriteDesktopVault(const std::filesystem::path& file, std::u16string_view password,
                        const std::vector<PlainCategory>& categories,
                        const FieldDescriptions& labels) {
    return WriteVault(file, std::make_unique<VaultKey>(HashPassword(password)), categories, labels);
}

Vault WriteDesktopVault(const std::filesystem::path& file, const VaultKey& key,
                        const std::vector<PlainCategory>& categories,
                        const FieldDescriptions& labels) {
    // WriteVault takes ownership of its key; the clone leaves the caller's own key usable for
    // loading later.
    return WriteVault(file, key.Clone(), categories, labels);
}

void WriteTruncatedVault(const std::filesystem::path& file, std::u16string_view password) {
    const PlainItem item{.description = u"Bank", .icon = 0};
    WriteDesktopVault(file, password,
                      {{u"First", 1, {item}}, {u"Second", 2, {item, item}}, {u"Third", 3, {}}});
    Bytes bytes = ReadFile(file);
    // Version, hash, count, the first category (name, icon, count, one record of
    // kItemRecordLen bytes) and a little of the second.
    const std::size_t firstCategory = 4 + 16 + 4 + kDescLen + 4 + 4;
    bytes.resize(firstCategory + kItemRecordLen + 40);
    WriteFile(file, bytes);
}

std::unique_ptr<LoadedDesktopVault> LoadDesktopVault(const std::filesystem::path& file,
                                                     std::u16string_view password) {
    auto vault = std::make_unique<LoadedDesktopVault>(file);
    vault->tree.Attach(vault->store);
    // The handler outlives this function inside the store, so it keeps a pointer to the counter.
    // The vault is on the heap, so that address stays good when the unique_ptr is returned.
    auto* prompts = &vault->passwordPrompts;
    vault->store.CheckPassword.Add(
        [password = std::u16string(password), prompts](DataStore&, CheckPasswordEventArgs& e) {
            ++*prompts;
            e.Key = e.Request.Unlock(password);
        });
    vault->result = vault->store.Load();
    return vault;
}

std::unique_ptr<LoadedDesktopVault> LoadDesktopVault(const std::filesystem::path& file,
                                                     const VaultKey& key) {
    auto vault = std::make_unique<LoadedDesktopVault>(file);
    vault->tree.Attach(vault->store);
    auto* prompts = &vault->passwordPrompts;
    // The key is captured by reference: it must live as long as the returned store may ask for a
    // password.
    vault->store.CheckPassword.Add([&key, prompts](DataStore&, CheckPasswordEventArgs& e) {
        ++*prompts;
        // When the header does not match the key, e.Key is left as it was and the prompt is still
        // counted.
        if (e.Request.header.OpenedBy(key)) {
            e.Key = key.Clone();
        }
    });
    vault->result = vault->store.Load();
    return vault;
}

// The modify date is not copied back: it stays 0 in the result, whatever the record holds.
PlainItem Decrypt(const DataStore& store, const DataItem& item) {
    PlainItem plain;
    plain.description = store.DecryptString(*item.Desc());
    for (int i = 0; i < 7; ++i) {
        plain.info[static_cast<std::size_t>(i)] = store.DecryptString(*item.Info(i + 1));
    }
    // A length of zero leaves the note empty without touching the note pointer.
    if (item.GetNoteLength() > 0) {
        plain.note = store.DecryptString(*item.GetInfoNote());
    }
    plain.type = item.wType;
    plain.icon = item.wIcon;
    return plain;
}

LegacyWriter::LegacyWriter(std::int32_t version, std::u16string_view password)
    : version_(version), cipher_(password) {
    const Bytes check = OldBlock(kCheckWord, kCheckBlockLen);
    // An old block is read up to its first zero character: the check word must have none.
    for (std::size_t i = 0; i < kCheckWord.size() * 2; i += 2) {
        if (check[i] == 0 && check[i + 1] == 0) {
            throw std::logic_error("pick another test password: its check word has a zero pair");
        }
    }
    out_.WriteInt32(version);
    out_.WriteBytes(check);
}

// Encrypts first and pads afterwards; the other order would encrypt the padding too. Three
// characters give 6 encrypted bytes, then zeros up to size, and a text longer than the block is
// cut there.
std::vector<std::uint8_t> LegacyWriter::OldBlock(std::u16string_view text, std::size_t size) const {
    Bytes cipherText = ToUtf16Le(text);
    cipher_.Crypt(cipherText);
    cipherText.resize(size, 0);
    return cipherText;
}

void LegacyWriter::Category(std::u16string_view name, std::int32_t icon, std::int32_t itemCount) {
    // Version 2 keeps the category name in the clear, while its item texts are still encrypted.
    if (version_ == kVersion2) {
        Bytes clear = ToUtf16Le(name);
        clear.resize(kDescLen, 0);
        out_.WriteBytes(clear);
    } else {
        out_.WriteBytes(OldBlock(name, kDescLen));
    }
    out_.WriteInt32(icon);
    out_.WriteInt32(itemCount);
}

// The tail depends on the version. Below kVersion2 an item ends after its info fields; kVersion2
// adds a note block, even for an empty note; later ones write the note's length, a block if there
// is a note, and the date. The date argument is therefore unused up to kVersion2.
void LegacyWriter::Item(const PlainItem& item, FileTime date) {
    out_.WriteBytes(OldBlock(item.description, kDescLen));
    out_.WriteInt16(item.type);
    out_.WriteInt16(item.icon);
    for (const auto& info : item.info) {
        out_.WriteBytes(OldBlock(info, kInfoLen));
    }
    if (version_ == kVersion2) {
        out_.WriteBytes(OldBlock(item.note, kNoteLen));
        return;
    }
    if (version_ < kVersion2) {
        return;
    }
    out_.WriteInt16(static_cast<std::int16_t>(item.note.size()));
    if (!item.note.empty()) {
        out_.WriteBytes(OldBlock(item.note, kNoteLen));
    }
    out_.WriteInt64(date);
}

void WriteFile(const std::filesystem::path& file, const Bytes& content) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()),
              static_cast<std::streamsize>(content.size()));
}

// The stream buffer iterators take the bytes as they are, white space included. A file that cannot
// be opened reads as empty.
Bytes ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace cofrix::test
