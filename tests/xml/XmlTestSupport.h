#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "vault/VaultFixtures.h"
#include "xml/TextExport.h"
#include "xml/TextImport.h"

namespace cofrix::test {

inline constexpr int kIconCount = 46;

// A keyed store in a private folder; nothing is written unless a test saves.
struct KeyedStore {
    KeyedStore() : store(dir / "CXData3.pnd", sink) {
        store.InitNewFile();
        store.InitCrypto(u"exchange");
    }
    TempDir dir;
    RecordingSink sink;
    DataStore store;
};

Vault BuildVault(const DataStore& store, const std::vector<PlainCategory>& categories);

// The categories and items in clear, to compare with what went in.
std::vector<PlainCategory> Plain(const DataStore& store, const Vault& vault);
std::vector<PlainCategory> Plain(const DataStore& store,
                                 const std::vector<ImportedCategory>& categories);

// `pattern` repeated up to exactly `units` UTF-16 units, never splitting a surrogate pair.
std::u16string Fill(std::u16string_view pattern, std::size_t units);

// Runs the document through the importer.
ImportResult ImportText(const DataStore& store, const std::string& document);

std::string ReadText(const std::filesystem::path& file);
void WriteText(const std::filesystem::path& file, const std::string& text);

// xmllint's verdict on a file: true when it is well-formed. Skips the test when xmllint is
// missing.
bool XmllintAccepts(const std::filesystem::path& file, std::string* messages = nullptr);

bool operator==(const PlainItem& a, const PlainItem& b);
bool operator==(const PlainCategory& a, const PlainCategory& b);
void PrintTo(const PlainItem& item, std::ostream* out);
void PrintTo(const PlainCategory& category, std::ostream* out);
}  // namespace cofrix::test
