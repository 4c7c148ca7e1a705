/*
 * Pins down the exact text of the XML export: layout, declarations, escaping, and the way notes
 * are cut into CDATA sections. Most tests build a small vault with a keyed store, export it to
 * memory and search or compare the bytes. The last two write real files in a temporary folder, to
 * check that a failed export leaves nothing behind and that a successful one replaces the old
 * content. The store passed to the exporter must be the one the vault was built with, since it
 * holds the key to the fields.
 */
#include <gtest/gtest.h>

#include "xml/XmlTestSupport.h"

namespace cofrix::test {
namespace {

namespace fs = std::filesystem;

std::string ExportText(const DataStore& store, const Vault& vault,
                       std::string_view encoding = "(Default)") {
    Bytes document;
    const ExportResult result = TextExport(encoding).ToBytes(vault, store, document);
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. After a failure
    // the caller still gets whatever bytes there are, and its own check runs on them.
    EXPECT_TRUE(result.Succeeded()) << result.error;
    return std::string(document.begin(), document.end());
}

TEST(TextExport, WritesTheDocumentLayoutInTreeOrder) {
    KeyedStore keyed;
    // Five of the seven fields are given, and one of those is empty; the export must still write
    // Info1 to Info7 in full.
    PlainItem visa{.description = u"Visa & <Gold>",
                   .info = {u"4111", u"p\"w'd", u"12/2030", u"", u"https://a.example/?x=1&y=2"},
                   .note = u"Line 1\nLine 2",
                   .type = 1,
                   .icon = 12};
    PlainItem bare{.description = u"Bare", .type = 0, .icon = 0};
    const Vault vault =
        BuildVault(keyed.store, {{u"Cards & \"Co\"", 3, {visa, bare}}, {u"Empty", 0, {}}});

    // Double quotes are escaped in element text as well as in attributes, while the apostrophe
    // stays as it is. An empty field keeps its start and end tags, an empty note keeps its CDATA
    // section, but a category without items closes itself.
    EXPECT_EQ(ExportText(keyed.store, vault),
              "<?xml version=\"1.0\"?>\n"
              "<CofrixItems Version=\"350\">\n"
              "  <Category Name=\"Cards &amp; &quot;Co&quot;\" Icon=\"3\">\n"
              "    <Item Icon=\"12\" Type=\"1\">\n"
              "      <Description>Visa &amp; &lt;Gold&gt;</Description>\n"
              "      <Info1>4111</Info1>\n"
              "      <Info2>p&quot;w'd</Info2>\n"
              "      <Info3>12/2030</Info3>\n"
              "      <Info4></Info4>\n"
              "      <Info5>https://a.example/?x=1&amp;y=2</Info5>\n"
              "      <Info6></Info6>\n"
              "      <Info7></Info7>\n"
              "      <Note><![CDATA[Line 1\nLine 2]]></Note>\n"
              "    </Item>\n"
              "    <Item Icon=\"0\" Type=\"0\">\n"
              "      <Description>Bare</Description>\n"
              "      <Info1></Info1>\n"
              "      <Info2></Info2>\n"
              "      <Info3></Info3>\n"
              "      <Info4></Info4>\n"
              "      <Info5></Info5>\n"
              "      <Info6></Info6>\n"
              "      <Info7></Info7>\n"
              "      <Note><![CDATA[]]></Note>\n"
              "    </Item>\n"
              "  </Category>\n"
              "  <Category Name=\"Empty\" Icon=\"0\"/>\n"
              "</CofrixItems>\n");
}

// The first bytes of each encoding's document: UTF-16 is little-endian with a byte-order
// mark; the others are ASCII-compatible.
TEST(TextExport, DeclaresEachListedEncodingByItsStandardName) {
    const struct {
        int index;
        std::string declaration;
    } cases[] = {
        {0, "<?xml version=\"1.0\"?>"},
        {1, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
        {2, "<?xml version=\"1.0\" encoding=\"UTF-16\"?>"},
        {3, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"},
        {4, "<?xml version=\"1.0\" encoding=\"Big5\"?>"},
        {5, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>"},
        {6, "<?xml version=\"1.0\" encoding=\"GB2312\"?>"},
    };
    // Fails as soon as the encoding table gains or loses an entry, so that the list above is
    // brought into line with it.
    ASSERT_EQ(std::size(cases), XmlEncoding::Types.size());
    KeyedStore keyed;
    const Vault vault = BuildVault(keyed.store, {{u"General", 0, {}}});
    for (const auto& c : cases) {
        SCOPED_TRACE(XmlEncoding::Types[static_cast<std::size_t>(c.index)]);
        Bytes document;
        ASSERT_TRUE(
            TextExport::ForSetting(c.index).ToBytes(vault, keyed.store, document).Succeeded());
        std::string start;
        if (c.index == 2) {
            ASSERT_GE(document.size(), 2u);
            EXPECT_EQ(document[0], 0xFF);
            EXPECT_EQ(document[1], 0xFE);
            // Starts at 2 to pass the byte-order mark and takes two bytes per character. The
            // declaration is ASCII, so the low byte is the character and the high byte must be 0;
            // "i + 1" keeps an odd last byte from being read as half a pair.
            for (std::size_t i = 2; i + 1 < document.size() && start.size() < c.declaration.size();
                 i += 2) {
                EXPECT_EQ(document[i + 1], 0);
                start.push_back(static_cast<char>(document[i]));
            }
        } else {
            // The length is cut to the document's size, so a document that is too short fails the
            // comparison below instead of being read past its end.
            start.assign(document.begin(),
                         document.begin() + static_cast<std::ptrdiff_t>(
                                                std::min(document.size(), c.declaration.size())));
        }
        EXPECT_EQ(start, c.declaration);
    }
}

// The item keeps its type and icon as signed numbers, and so does the document.
TEST(TextExport, WritesTypeAndIconAsSignedNumbers) {
    KeyedStore keyed;
    const Vault vault = BuildVault(keyed.store, {{u"N", 0, {{.type = -1, .icon = -2}}}});
    EXPECT_NE(ExportText(keyed.store, vault).find("<Item Icon=\"-2\" Type=\"-1\">"),
              std::string::npos);
}

// Text the encoding cannot hold is kept as numeric references, in attributes, in fields and
// in the note, whose CDATA section is split around them.
TEST(TextExport, KeepsCharactersTheEncodingLacksAsReferences) {
    KeyedStore keyed;
    PlainItem item{.description = u"中文 é", .note = u"a中b"};
    const Vault vault = BuildVault(keyed.store, {{u"中 café", 1, {item}}});
    const std::string text = ExportText(keyed.store, vault, "iso-8859-1");
    // U+4E2D is 20013 in decimal and has no place in ISO-8859-1, whereas é does and is written as
    // the single byte E9.
    EXPECT_NE(text.find("Name=\"&#20013; caf\xE9\""), std::string::npos) << text;
    EXPECT_NE(text.find("<Description>&#20013;&#25991; \xE9</Description>"), std::string::npos);
    // A reference is not recognised inside a CDATA section, so the section closes before it and a
    // new one opens after it.
    EXPECT_NE(text.find("<Note><![CDATA[a]]>&#20013;<![CDATA[b]]></Note>"), std::string::npos);
}

TEST(TextExport, SplitsTheNoteWhereASectionCouldNotCarryIt) {
    // "]]>" is cut between "]]" and ">", so neither section contains the full end mark. A carriage
    // return goes outside as &#13;, because a parser would turn a literal one into a line feed; at
    // the edge of a note this leaves an empty section beside it. The last note has a space before
    // ">", hence no end mark and no cut.
    const struct {
        std::u16string note;
        std::string element;
    } cases[] = {
        {u"x]]>y", "<Note><![CDATA[x]]]]><![CDATA[>y]]></Note>"},
        {u"]]>", "<Note><![CDATA[]]]]><![CDATA[>]]></Note>"},
        {u"a\r\nb", "<Note><![CDATA[a]]>&#13;<![CDATA[\nb]]></Note>"},
        {u"\r", "<Note><![CDATA[]]>&#13;<![CDATA[]]></Note>"},
        {u"]]] >", "<Note><![CDATA[]]] >]]></Note>"},
    };
    KeyedStore keyed;
    for (const auto& c : cases) {
        const Vault vault = BuildVault(keyed.store, {{u"N", 0, {{.note = c.note}}}});
        EXPECT_NE(ExportText(keyed.store, vault).find(c.element), std::string::npos) << c.element;
    }
}

// A failed export leaves no file and no temporary file behind, and an existing file as it was.
TEST(TextExport, FailuresReportTheirTextAndLeaveNoFile) {
    KeyedStore keyed;
    const Vault good = BuildVault(keyed.store, {{u"General", 0, {{.description = u"ok"}}}});
    // The bad character sits in the second item at info[1]; the message counts from 1 and
    // therefore says item 2 and "Info2".
    const Vault control = BuildVault(
        keyed.store, {{u"General", 0, {{.description = u"ok"}, {.info = {u"", u"a\x01"}}}}});
    Vault lost;
    lost.InsertItem(lost.InsertCategory(u"General", 0), nullptr);
    const struct {
        const char* name;
        TextExport exporter;
        const Vault* vault;
        std::string target;
        std::string error;
    } cases[] = {
        {"unknown encoding", TextExport("x-no-such-charset"), &good, "out.xml",
         "'x-no-such-charset' is not a supported encoding name."},
        {"setting outside the table", TextExport::ForSetting(7), &good, "out.xml",
         "The XML encoding setting 7 names no known encoding."},
        {"character XML cannot carry", TextExport(), &control, "out.xml",
         "Category 1, item 2, field \"Info2\" holds the character U+0001, which an XML file "
         "cannot carry."},
        {"item without a record", TextExport(), &lost, "out.xml",
         "Category 1, item 1 has no record."},
        {"missing folder", TextExport(), &good, "missing/out.xml", "No such file or directory"},
        {"target is a folder", TextExport(), &good, "folder", "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, holding exactly "folder" and "before.xml", is what makes
        // the count of 2 below meaningful.
        TempDir dir;
        fs::create_directory(dir / "folder");
        WriteText(dir / "before.xml", "old content");
        const fs::path target = dir / c.target;
        const ExportResult result = c.exporter.ToXml(target, *c.vault, keyed.store);
        EXPECT_FALSE(result.Succeeded());
        // Searches instead of comparing whole, since the system's own text, such as "Is a
        // directory", may stand within a longer message.
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
        // The message may name the offending character by its code but must not repeat the content
        // of the field, which is a user's secret data.
        EXPECT_TRUE(result.error.find("a\x01") == std::string::npos);
        // Asks for a regular file and not for mere existence, because in the last case the target
        // is the folder, which stays.
        EXPECT_FALSE(fs::is_regular_file(target));
        // Refused before the file: an existing target keeps its content.
        const ExportResult again = c.exporter.ToXml(dir / "before.xml", *c.vault, keyed.store);
        // The last two cases fail because of their target alone, so with "before.xml" the same
        // export succeeds and replaces the content. The check therefore applies to the cases that
        // fail here too.
        if (!again.Succeeded()) {
            EXPECT_EQ(ReadText(dir / "before.xml"), "old content");
        }
        int entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) {
            ++entries;
        }
        // The count holds for both outcomes, as a successful second export replaces "before.xml"
        // and adds no entry.
        EXPECT_EQ(entries, 2) << "a temporary file was left behind";
    }
}

TEST(TextExport, ReplacesAnExistingFileWhole) {
    KeyedStore keyed;
    const Vault vault = BuildVault(keyed.store, {{u"General", 0, {}}});
    TempDir dir;
    // The old content is far longer than the new document, so writing over it without cutting it
    // off would leave a tail of x that the comparison catches.
    WriteText(dir / "out.xml", std::string(100000, 'x'));
    ASSERT_TRUE(TextExport().ToXml(dir / "out.xml", vault, keyed.store).Succeeded());
    EXPECT_EQ(ReadText(dir / "out.xml"),
              "<?xml version=\"1.0\"?>\n<CofrixItems Version=\"350\">\n"
              "  <Category Name=\"General\" Icon=\"0\"/>\n</CofrixItems>\n");
}

}  // namespace
}  // namespace cofrix::test
