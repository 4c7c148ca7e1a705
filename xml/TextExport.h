#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "vault/Bytes.h"
#include "vault/DataStore.h"
#include "xml/XmlEncoding.h"

namespace cofrix {

// How an export ended: empty after success, otherwise the error's own text for the warning box.
struct [[nodiscard]] ExportResult {
    std::string error;
    [[nodiscard]] bool Succeeded() const { return error.empty(); }
};

// Writes the vault in clear text as a "CofrixItems" document: categories and items in the
// order the tree hands them over, every field decrypted with the store's key.
class TextExport {
public:
    static constexpr std::int32_t CurrentVersion = kCurrentVersion;

    // An entry of XmlEncoding::Types, or the name of another encoding the platform knows.
    explicit TextExport(std::string_view encoding = XmlEncoding::Types[XmlEncoding::kDefaultIndex]);
    // The encoding at a setting index (the stored XML encoding setting).
    static TextExport ForSetting(int index);

    // Replaces `file` with the complete document, or leaves it untouched after a failure.
    [[nodiscard]] ExportResult ToXml(const std::filesystem::path& file, const VaultView& vault,
                                     const DataStore& store) const;

    // The same document in memory. It holds the vault in clear: wipe it when done.
    [[nodiscard]] ExportResult ToBytes(const VaultView& vault, const DataStore& store,
                                       Bytes& document) const;

    [[nodiscard]] const std::string& Encoding() const { return m_encoding; }

private:
    std::string m_encoding;
    std::string m_setupError;
};

}  // namespace cofrix
