/*
 * Carries a vault out to an XML file and back in. Both commands check their arguments, then open
 * the vault with a password that is asked for. Export writes the tree straight to the output file
 * and leaves the vault unsaved. Import reads the whole XML first, adds its categories and items to
 * the tree in memory and then saves, so a file that is refused changes nothing in the vault.
 */
#include <algorithm>
#include <iostream>

#include "cli/Commands.h"
#include "cli/VaultOpen.h"
#include "xml/TextExport.h"
#include "xml/TextImport.h"

namespace cofrix::cli {

namespace {

// Names of different length are unequal, since both ends are given to std::equal. The casts matter
// because std::tolower is undefined for a negative char.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// A listed entry by its name in any case ("default" for the first); any other name is left
// for the platform to look up.
std::string EncodingNamed(const std::string& name) {
    if (SameIgnoringCase(name, "default")) {
        return std::string(XmlEncoding::Types[XmlEncoding::kDefaultIndex]);
    }
    for (const auto entry : XmlEncoding::Types) {
        // Gives back the list's own spelling, not the one typed.
        if (SameIgnoringCase(name, entry)) {
            return std::string(entry);
        }
    }
    return name;
}

// Splits "--encoding NAME" off the arguments.
bool TakeEncoding(Arguments& args, std::string& encoding) {
    encoding = XmlEncoding::Types[XmlEncoding::kDefaultIndex];
    const auto flag = std::find(args.begin(), args.end(), "--encoding");
    if (flag == args.end()) {
        return true;
    }
    // The flag was the last word, so there is no name to read and no second word to erase.
    if (flag + 1 == args.end()) {
        return false;
    }
    encoding = EncodingNamed(*(flag + 1));
    args.erase(flag, flag + 2);
    return true;
}

}  // namespace

int RunExport(const Arguments& given) {
    Arguments args = given;
    std::string encoding;
    if (!TakeEncoding(args, encoding) || args.size() != 2) {
        return Usage("export FILE OUT.xml [--encoding NAME]");
    }
    const std::string& file = args[0];
    const std::filesystem::path out = args[1];
    // Shown before the password is asked for, so the user can still stop before anything is
    // written.
    std::cerr << "cofrix-cli: warning: " << out.string()
              << " will hold the vault in plain text, NOT encrypted.\n";
    DesktopVault vault(file);
    if (auto failure = OpenDesktopAsking(vault, file)) {
        return Fail(*failure);
    }
    const ExportResult result = TextExport(encoding).ToXml(out, vault.tree, vault.store);
    if (!result.Succeeded()) {
        return Fail({result.error});
    }
    return 0;
}

int RunImport(const Arguments& args) {
    if (args.size() != 2) {
        return Usage("import FILE IN.xml");
    }
    const std::string& file = args[0];
    const std::filesystem::path in = args[1];
    DesktopVault vault(file);
    if (auto failure = OpenDesktopAsking(vault, file)) {
        return Fail(*failure);
    }
    ImportResult result = TextImport(kIconCount).ImportData(in, vault.store);
    using Outcome = ImportResult::Outcome;
    switch (result.outcome) {
        case Outcome::Imported:
            break;
        // Another kind of XML file is told to the user but ends with status 0, unlike the failures
        // below, and the vault is not saved.
        case Outcome::ForeignRoot:
            std::cerr << "cofrix-cli: " << Describe(in, "the root element is not CofrixItems")
                      << "; nothing imported\n";
            return 0;
        case Outcome::MissingVersion:
            return Fail({Describe(in, "the CofrixItems element has no Version attribute")});
        case Outcome::Unreadable:
            return Fail({result.error});
        case Outcome::NotWellFormed:
        case Outcome::Invalid:
            return Fail({Describe(in, result.error)});
    }
    std::size_t items = 0;
    const std::size_t categories = result.categories.size();
    for (auto& category : result.categories) {
        items += category.items.size();
        // The reference is used only for this category's items, before the next category is
        // inserted. The names and items are moved out of `result`, which serves no further purpose
        // after the loop.
        Vault::Category& node = vault.tree.InsertCategory(std::move(category.name), category.icon);
        for (auto& item : category.items) {
            vault.tree.InsertItem(node, std::move(item));
        }
    }
    // Up to here the import exists only in memory; if the save fails, no counts are printed.
    if (auto failure = SaveDesktop(vault)) {
        return Fail(*failure);
    }
    // Warnings do not change the exit status, because the vault itself has been saved by now.
    for (const auto& warning : vault.errors.Warnings()) {
        std::cerr << "cofrix-cli: " << NamingFile(BackupPathFor(file), warning) << '\n';
    }
    std::cout << "imported " << categories << " categories, " << items << " items\n";
    PrintMerges(vault);
    return 0;
}

}  // namespace cofrix::cli
