/*
 * Turns the bytes of a data file into categories and records, and a vault back into bytes. Reading
 * takes off the envelope of a protected file and passes the body to a sink; ContentSink collects
 * it into a VaultContent. Writing builds the current image and leaves the sealing to the key.
 */
#include "vault/VaultContent.h"

#include <algorithm>

#include "vault/BinaryIo.h"
#include "vault/PasswordCheck.h"
#include "vault/VaultBody.h"

namespace cofrix {

namespace {

class ContentSink : public VaultBodySink {
public:
    explicit ContentSink(VaultContent& content) : m_content(content) {}

    void OnCategory(std::u16string name, std::int32_t icon) override {
        m_content.categories.push_back({std::move(name), icon, {}});
    }
    void OnItem(ItemRecord& item) override {
        if (!m_content.categories.empty()) {
            m_content.categories.back().items.push_back(item);
        }
        item.ClearItemRecord();
    }

private:
    VaultContent& m_content;
};

}  // namespace

FieldDescriptions ReadVaultFile(std::span<const std::uint8_t> file, Engine engine,
                                const VaultKey& key, VaultBodySink& sink) {
    if (IsProtectedFile(file)) {
        if (key.Envelope() == nullptr) {
            throw RefusedFile(EnvelopeError::WrongPassword);
        }
        Bytes image;
        if (const std::error_code refused = key.Envelope()->Open(file, image)) {
            throw RefusedFile(refused);
        }
        // Wipes the opened image on every way out from here, exceptions included, and after the
        // nested read has finished with it.
        struct Wipe {
            Bytes& bytes;
            ~Wipe() { SecureWipe(bytes); }
        } wipe{image};
        // The sealed image is a current file of the same password; anything else was not
        // written by a reader of this format.
        const VaultHeader inner = VaultHeader::Read(image);
        // Refusing a protected inner image also keeps the recursion one level deep.
        if (inner.version < kCurrentVersion || inner.IsProtected() || !inner.OpenedBy(key)) {
            throw RefusedFile(EnvelopeError::Damaged);
        }
        // The temporary key lives until the nested call returns; it has the same block keys but no
        // envelope.
        return ReadVaultFile(image, engine, *key.Unprotected(), sink);
    }
    const VaultHeader header = VaultHeader::Read(file);
    // The body starts after the version and the header block: at byte 20 in a current file, at 36
    // in an older one.
    BinaryReader in(file.subspan(4 + header.block.size()));
    return ReadVaultBody(in, header.version, engine, key.Blocks(), sink);
}

VaultContent DecodeVault(std::span<const std::uint8_t> file, Engine engine, const VaultKey& key) {
    VaultContent content;
    content.hash = key.Blocks().Hash();
    ContentSink sink(content);
    content.fieldDescs = ReadVaultFile(file, engine, key, sink);
    return content;
}

Bytes EncodeVault(const VaultView& vault, const FieldDescriptions& fieldDescs,
                  const FieldCipher& key) {
    const int categories = vault.CategoryCount();
    std::size_t allItems = 0;
    for (int c = 0; c < categories; ++c) {
        // A negative count would turn into a huge size in the cast.
        allItems += static_cast<std::size_t>(std::max(0, vault.ItemCount(c)));
    }
    VaultFileWriter writer(key, MaxFileSize(static_cast<std::size_t>(categories), allItems));
    writer.WriteHeader(key.Hash());
    writer.WriteCategoryCount(categories);
    for (int c = 0; c < categories; ++c) {
        const int items = vault.ItemCount(c);
        writer.WriteCategory(vault.CategoryName(c), vault.CategoryIcon(c), items);
        for (int i = 0; i < items; ++i) {
            // Records go out without the key, so their blocks must already be encrypted under the
            // one whose hash is in the header; names and labels are encrypted by the writer.
            WriteItemRecord(writer.Out(), vault.Item(c, i));
        }
    }
    writer.WriteFieldDescriptions(fieldDescs);
    return writer.Take();
}

}  // namespace cofrix

namespace cofrix {

Bytes EncodeVault(const VaultView& vault, const FieldDescriptions& fieldDescs,
                  const VaultKey& key) {
    return key.WrapImage(EncodeVault(vault, fieldDescs, key.Blocks()));
}

}  // namespace cofrix
