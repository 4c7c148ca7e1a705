#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "vault/DataStore.h"

namespace cofrix {

// A category read from a document, with its new, encrypted records, ready to join a tree.
struct ImportedCategory {
    std::u16string name;
    std::int32_t icon = 0;
    std::vector<std::shared_ptr<DataItem>> items;
};

// How an import ended, and what it brought.
struct [[nodiscard]] ImportResult {
    enum class Outcome {
        Imported,        // `categories` holds the new categories, in document order
        ForeignRoot,     // the root is not "CofrixItems": nothing added, nothing to show
        Unreadable,      // the file could not be read; `error` says why
        NotWellFormed,   // `error` holds the parser's own message
        MissingVersion,  // the root has no "Version": show the "BadXmlFormat" message
        Invalid,         // the document breaks the format; `error` says where
    };

    Outcome outcome = Outcome::Imported;
    std::string error;
    std::vector<ImportedCategory> categories;

    // True when the file was read, whether or not it held a vault.
    [[nodiscard]] bool Succeeded() const {
        return outcome == Outcome::Imported || outcome == Outcome::ForeignRoot;
    }
};

// Reads a "CofrixItems" document into new categories and items, encrypted with the store's
// key. The whole document is checked before anything is made, so a refused file adds nothing.
// The parser reaches no network, loads no DTD and expands no entity other than the
// predefined ones. A store without a key is a caller's error: std::logic_error.
class TextImport {
public:
    // `iMaxIconIndex`: the number of tree icons; icon numbers from 0 below it are kept.
    explicit TextImport(std::int32_t iMaxIconIndex);

    [[nodiscard]] ImportResult ImportData(const std::filesystem::path& file,
                                          const DataStore& store) const;
    [[nodiscard]] ImportResult ImportDocument(std::span<const std::uint8_t> document,
                                              const DataStore& store) const;

private:
    std::int32_t m_maxIcon;
    std::int32_t m_maxType = DataStore::NumTypes;
};

}  // namespace cofrix
