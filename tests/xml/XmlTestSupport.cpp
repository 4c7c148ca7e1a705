/*
 * Moves test data between plain structs and encrypted records, runs the importer on text held in
 * memory, and handles the files that tests write or check. BuildVault encrypts plain categories
 * into a vault, and the Plain overloads decrypt a vault or an import result back into the same
 * form, so the two can be compared directly. The operators and PrintTo functions let GoogleTest
 * compare such values and show them when they differ.
 */
#include "xml/XmlTestSupport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "vault/TextConvert.h"

namespace cofrix::test {

Vault BuildVault(const DataStore& store, const std::vector<PlainCategory>& categories) {
    Vault tree;
    for (const auto& category : categories) {
        Vault::Category& node = tree.InsertCategory(category.name, category.icon);
        for (const auto& item : category.items) {
            tree.InsertItem(node, MakeItem(store, item));
        }
    }
    return tree;
}

// The store must hold the key that the records were encrypted with, as each one is decrypted here.
std::vector<PlainCategory> Plain(const DataStore& store, const Vault& vault) {
    std::vector<PlainCategory> plain;
    for (const auto& category : vault.Nodes()) {
        PlainCategory out{category->name, category->icon, {}};
        for (const auto& item : category->items) {
            out.items.push_back(Decrypt(store, *item->record));
        }
        plain.push_back(std::move(out));
    }
    return plain;
}

std::vector<PlainCategory> Plain(const DataStore& store,
                                 const std::vector<ImportedCategory>& categories) {
    std::vector<PlainCategory> plain;
    for (const auto& category : categories) {
        PlainCategory out{category.name, category.icon, {}};
        for (const auto& item : category.items) {
            out.items.push_back(Decrypt(store, *item));
        }
        plain.push_back(std::move(out));
    }
    return plain;
}

// Repeats the pattern up to exactly the given number of UTF-16 units without splitting a surrogate
// pair. If one unit is left and a pair is next, "x" fills it: an emoji pattern with 3 units gives
// the emoji and "x". The pattern must not be empty, because its size is the divisor.
std::u16string Fill(std::u16string_view pattern, std::size_t units) {
    std::u16string text;
    std::size_t i = 0;
    while (text.size() < units) {
        const char16_t unit = pattern[i % pattern.size()];
        const bool pairStart = unit >= 0xD800 && unit <= 0xDBFF;
        if (pairStart && text.size() + 2 > units) {
            text.push_back(u'x');
            break;
        }
        text.push_back(unit);
        if (pairStart) {
            text.push_back(pattern[(i + 1) % pattern.size()]);
            ++i;
        }
        ++i;
    }
    return text;
}

// Passes the length along with the pointer, so UTF-16 documents with zero bytes arrive whole.
ImportResult ImportText(const DataStore& store, const std::string& document) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(document.data());
    return TextImport(kIconCount).ImportDocument({bytes, document.size()}, store);
}

// Binary mode keeps line ends and encoded bytes as they are. A file that cannot be opened yields
// an empty string.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// Requires silence as well as exit status 0, so a mere warning also counts as rejection. A missing
// xmllint is recorded as a test failure, not skipped.
bool XmllintAccepts(const std::filesystem::path& file, std::string* messages) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) {
        ADD_FAILURE() << "xmllint is not installed (libxml2-utils)";
        return false;
    }
    const std::string command = "xmllint --noout --nonet '" + file.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char chunk[256];
    while (pipe != nullptr && std::fgets(chunk, sizeof chunk, pipe) != nullptr) {
        output += chunk;
    }
    // pclose waits for the command and returns its status. The -1 used when no pipe was opened
    // does not read as a normal exit on Linux, so the result is false.
    const int status = pipe != nullptr ? ::pclose(pipe) : -1;
    if (messages != nullptr) {
        *messages = output;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && output.empty();
}

bool operator==(const PlainItem& a, const PlainItem& b) {
    return a.description == b.description && a.info == b.info && a.note == b.note &&
           a.type == b.type && a.icon == b.icon;
}

bool operator==(const PlainCategory& a, const PlainCategory& b) {
    return a.name == b.name && a.icon == b.icon && a.items == b.items;
}

// GoogleTest finds this by its name and argument types. Converting to UTF-8 makes failure messages
// readable.
void PrintTo(const PlainItem& item, std::ostream* out) {
    *out << "{" << ToUtf8(item.description) << " |";
    for (const auto& info : item.info) {
        *out << " [" << ToUtf8(info) << "]";
    }
    *out << " note [" << ToUtf8(item.note) << "] type " << item.type << " icon " << item.icon
         << "}";
}

void PrintTo(const PlainCategory& category, std::ostream* out) {
    *out << "{" << ToUtf8(category.name) << " icon " << category.icon << ":";
    for (const auto& item : category.items) {
        *out << ' ';
        PrintTo(item, out);
    }
    *out << "}";
}

}  // namespace cofrix::test
