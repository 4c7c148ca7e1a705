/*
 * Checks that an export to XML followed by an import gives back the same data. One test sends
 * awkward texts through the encoding settings 0 to 6, lets xmllint judge the file and compares the
 * import with its source. The other starts from a vault file on disk, adds the vault's own export
 * to it, then saves and reopens it. Both compare plain values, which are read through the store
 * that holds the key.
 */
#include <gtest/gtest.h>

#include "vault/SafeSave.h"
#include "xml/XmlTestSupport.h"

namespace cofrix::test {
namespace {

namespace fs = std::filesystem;

// Reserved characters, Latin, CJK, Hangul, characters outside the BMP, line ends and tabs.
constexpr std::u16string_view kMix = u"&<>\"' é€中文かな한\U0001F600\U00020BB7]]>\r\n\t";

// A vault with every text at its limit, in categories whose order is the tree's.
std::vector<PlainCategory> FullVault() {
    auto item = [](std::u16string_view pattern, std::int16_t type, std::int16_t icon) {
        PlainItem plain{.description = Fill(pattern, DataItem::DescCharLen),
                        .note = Fill(pattern, DataItem::NoteCharLen),
                        .type = type,
                        .icon = icon};
        for (auto& info : plain.info) {
            info = Fill(pattern, DataItem::InfoCharLen);
        }
        return plain;
    };
    // The patterns carry different risks: "]]>" would end a CDATA section, and a lone "\r" written
    // literally would come back as "\n", because XML parsers normalise line ends. Types 0 to 4
    // each occur once.
    return {
        {Fill(kMix, DataItem::DescCharLen),
         45,
         {item(kMix, 4, 45),
          item(u"\U0001F600]]>", 1, 0),
          item(u"\r", 2, 7),
          {.description = u"empty fields", .type = 3, .icon = 1}}},
        {u"Empty", 0, {}},
        {u"plain ASCII", 9, {item(u"0123456789", 0, 9)}},
    };
}

class RoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(RoundTrip, EveryListedEncodingGivesBackWhatWentOut) {
    KeyedStore keyed;
    const std::vector<PlainCategory> vault = FullVault();
    const Vault model = BuildVault(keyed.store, vault);
    TempDir dir;
    const fs::path file = dir / "export.xml";
    const ExportResult exported =
        TextExport::ForSetting(GetParam()).ToXml(file, model, keyed.store);
    ASSERT_TRUE(exported.Succeeded()) << exported.error;

    std::string lint;
    // EXPECT lets the import run even after xmllint refuses the file, so one run shows both
    // results.
    EXPECT_TRUE(XmllintAccepts(file, &lint)) << lint;

    const ImportResult imported = TextImport(kIconCount).ImportData(file, keyed.store);
    ASSERT_EQ(imported.outcome, ImportResult::Outcome::Imported) << imported.error;
    EXPECT_EQ(Plain(keyed.store, imported.categories), vault);
}

// Range leaves out its end and gives 0 to 6; the bound must be kept in step with
// XmlEncoding::Types, which is indexed below without a check. GoogleTest takes letters, digits and
// underscores in these names, so a name such as "iso-8859-1" is cut to "iso88591". The cast
// matters because isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Encodings, RoundTrip, ::testing::Range(0, 7), [](const auto& info) {
    std::string name(XmlEncoding::Types[static_cast<std::size_t>(info.param)]);
    std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
    return name;
});

// Export and import into the same vault double it; the store saves both copies, and the
// export itself neither changes nor saves the vault.
TEST(RoundTrip, ImportingAnExportDoublesTheVaultAndSurvivesSaveAndReopen) {
    TempDir dir;
    const fs::path vaultFile = dir / "CXData3.pnd";
    const std::vector<PlainCategory> vault = {
        {u"Bank", 1, {{.description = u"Giro", .info = {u"DE00 1234"}, .note = u"n", .icon = 3}}},
        {u"Web", 2, {{.description = u"Mail", .type = 3}, {.description = u"Shop", .type = 3}}},
    };
    WriteDesktopVault(vaultFile, u"secret", vault);
    auto loaded = LoadDesktopVault(vaultFile, u"secret");
    ASSERT_EQ(loaded->result, LoadResult::Success);
    const Bytes before = ReadFile(vaultFile);

    const fs::path xmlFile = dir / "vault.xml";
    ASSERT_TRUE(TextExport().ToXml(xmlFile, loaded->tree, loaded->store).Succeeded());
    EXPECT_EQ(ReadFile(vaultFile), before);
    // A backup beside the vault would point to a save, even to one that wrote identical bytes.
    EXPECT_FALSE(fs::exists(BackupPathFor(vaultFile)));

    ImportResult imported = TextImport(kIconCount).ImportData(xmlFile, loaded->store);
    ASSERT_EQ(imported.outcome, ImportResult::Outcome::Imported) << imported.error;
    EXPECT_EQ(ReadFile(vaultFile), before);
    for (auto& category : imported.categories) {
        Vault::Category& node = loaded->tree.InsertCategory(category.name, category.icon);
        for (auto& item : category.items) {
            // The items are moved out, so imported no longer holds usable ones after this loop.
            loaded->tree.InsertItem(node, std::move(item));
        }
    }
    ASSERT_TRUE(loaded->store.SaveData(loaded->tree));

    auto reopened = LoadDesktopVault(vaultFile, u"secret");
    ASSERT_EQ(reopened->result, LoadResult::Success);
    // Namesakes are not merged: the expected order is Bank, Web, Bank, Web, with the imported pair
    // behind the loaded one.
    std::vector<PlainCategory> doubled = vault;
    doubled.insert(doubled.end(), vault.begin(), vault.end());
    EXPECT_EQ(Plain(reopened->store, reopened->tree), doubled);
}

}  // namespace
}  // namespace cofrix::test
