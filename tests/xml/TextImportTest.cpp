/*
 * Feeds XML documents to the importer and compares the outcome, the error text and the decrypted
 * records with expected values. The string builders nest an item in a category and a category in a
 * root element, so a test replaces just the piece it is about. Most documents go from memory
 * through ImportText, while the tests on files call ImportData with a path. Imported records are
 * encrypted under the KeyedStore passed to the import, so the same store has to decrypt them
 * before they can be compared as plain text.
 */
#include <gtest/gtest.h>
#include <libxml/parserInternals.h>

#include "vault/SafeSave.h"
#include "vault/TextConvert.h"
#include "xml/XmlTestSupport.h"

namespace cofrix::test {
namespace {

namespace fs = std::filesystem;
using Outcome = ImportResult::Outcome;

// Holds all nine field elements, because an item that lacks one, such as Info3 or Note, is
// refused. A test of something else can use it without tripping that rule.
const std::string kFields =
    "<Description>d</Description><Info1/><Info2/><Info3/><Info4/><Info5/><Info6/><Info7/>"
    "<Note/>";

// Joins the pieces without escaping or checking, so callers can build broken items on purpose.
// Text that should reach the importer as data must already be escaped.
std::string Item(const std::string& attributes = "Icon=\"1\" Type=\"1\"",
                 const std::string& fields = kFields) {
    return "<Item " + attributes + ">" + fields + "</Item>";
}

std::string Document(const std::string& inside,
                     const std::string& rootAttributes = " Version=\"1\"") {
    return "<?xml version=\"1.0\"?>\n<CofrixItems" + rootAttributes + ">" + inside +
           "</CofrixItems>";
}

// The content comes first and the attributes second, the reverse of Item. Category(Item(),
// "Icon=\"1\"") therefore builds a category that has an item but no Name.
std::string Category(const std::string& items = "",
                     const std::string& attributes = "Name=\"C\" Icon=\"1\"") {
    return "<Category " + attributes + ">" + items + "</Category>";
}

// Every external resource libxml2 would open goes through the entity loader: recording it
// shows that a document made the parser reach for a file.
class ImportRefusal : public ::testing::Test {
protected:
    void SetUp() override {
        // The loader is one setting for the whole process, so the old one is kept here and put
        // back in TearDown. Otherwise later tests would still run with Record installed.
        saved_ = xmlGetExternalEntityLoader();
        // The counter is static and outlives each fixture object, so it has to start again at zero
        // for every test.
        loads_ = 0;
        xmlSetExternalEntityLoader(&Record);
    }
    // Runs after each test of the fixture, so every such test also checks that nothing external
    // was asked for, even when its body only looks at the import result.
    void TearDown() override {
        xmlSetExternalEntityLoader(saved_);
        EXPECT_EQ(loads_, 0) << "the parser tried to load an external resource";
    }
    // The null result makes the load fail, so a request is counted but no file is opened. It must
    // be static to serve as a C callback, which carries no pointer to the fixture; that is why
    // loads_ is static too.
    static xmlParserInputPtr Record(const char*, const char*, xmlParserCtxtPtr) {
        ++loads_;
        return nullptr;
    }
    static inline int loads_ = 0;
    xmlExternalEntityLoader saved_ = nullptr;
};

TEST_F(ImportRefusal, RefusedDocumentsAddNothing) {
    // Builds nested entities: a is ten characters and each of b to j refers ten times to the one
    // before it. Thus b expands to 100 characters, c to 1,000 and j to 10,000,000,000, from a
    // document of well under a few kilobytes.
    const std::string laughs =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE CofrixItems [\n <!ENTITY a \"aaaaaaaaaa\">\n" +
        [] {
            std::string entities;
            // Appends only: GCC 12 misreads `"&" + std::string(...)` at -O3 as an overlapping
            // copy (a false -Wrestrict).
            for (char e = 'b'; e <= 'j'; ++e) {
                entities.append(" <!ENTITY ").append(1, e).append(" \"");
                for (int i = 0; i < 10; ++i) {
                    // The entity refers to its predecessor, e - 1: the round for 'b' writes "&a;"
                    // ten times. Starting the loop at 'b' keeps the chain anchored on the literal
                    // text of a.
                    entities.append(1, '&').append(1, static_cast<char>(e - 1)).append(1, ';');
                }
                entities += "\">\n";
            }
            return entities;
        }() +
        "]>\n<CofrixItems Version=\"1\">" +
        Category(Item("Icon=\"1\" Type=\"1\"",
                      "<Description>&j;</Description><Info1/><Info2/><Info3/><Info4/><Info5/>"
                      "<Info6/><Info7/><Note/>")) +
        "</CofrixItems>";
    // Tries two routes to a file: the general entity x, used in element content, and the parameter
    // entity p, referenced inside the DOCTYPE itself. The second could trigger a load before the
    // root element is even reached.
    const std::string external =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE CofrixItems [ <!ENTITY x SYSTEM "
        "\"file:///etc/hostname\"> <!ENTITY % p SYSTEM \"file:///etc/hostname\"> %p; ]>\n"
        "<CofrixItems Version=\"1\">" +
        Category(Item("Icon=\"1\" Type=\"1\"",
                      "<Description>&x;</Description><Info1/><Info2/><Info3/><Info4/><Info5/>"
                      "<Info6/><Info7/><Note/>")) +
        "</CofrixItems>";
    // XML forbids a reference to an external entity in an attribute value, so this is expected as
    // NotWellFormed, while the same reference in element content is expected as Invalid.
    const std::string externalInAttribute =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE CofrixItems [ <!ENTITY x SYSTEM "
        "\"file:///etc/hostname\"> ]>\n<CofrixItems Version=\"1\">" +
        Category("", "Name=\"&x;\" Icon=\"1\"") + "</CofrixItems>";
    // The entity stands for plain text and needs no file, yet it is still expected to be refused:
    // the rule covers entity references declared by the document, not just external ones.
    // Predefined ones such as &amp; are accepted in ReadsTextContentAsWritten.
    const std::string internal =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE CofrixItems [ <!ENTITY e \"text\"> ]>\n"
        "<CofrixItems Version=\"1\">" +
        Category(Item("Icon=\"1\" Type=\"1\"",
                      "<Description>d</Description><Info1>&e;</Info1><Info2/><Info3/><Info4/>"
                      "<Info5/><Info6/><Info7/><Note/>")) +
        "</CofrixItems>";
    const std::string noInfo3 =
        "<Description>d</Description><Info1/><Info2/><Info4/><Info5/>"
        "<Info6/><Info7/><Note/>";
    const std::string noNote =
        "<Description>d</Description><Info1/><Info2/><Info3/><Info4/>"
        "<Info5/><Info6/><Info7/>";

    // The error column is a fragment to be found in the message, except that an empty one demands
    // an empty message. The rows for a foreign root and a missing Version rely on this, as only
    // the outcome tells them apart from other results.
    const struct {
        const char* name;
        std::string document;
        Outcome outcome;
        std::string error;
    } cases[] = {
        {"tags do not match", Document("<Category></CofrixItems>"), Outcome::NotWellFormed,
         "Opening and ending tag mismatch: Category line 2 and CofrixItems"},
        {"empty file", "", Outcome::NotWellFormed, "Document is empty"},
        {"bad bytes for the declared encoding",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CofrixItems Version=\"1\">\xFF</CofrixItems>",
         Outcome::NotWellFormed, "Input is not proper UTF-8"},
        {"another root", "<Other Version=\"1\">" + Category(Item()) + "</Other>",
         Outcome::ForeignRoot, ""},
        {"prefixed root", "<x:CofrixItems xmlns:x=\"urn:x\" Version=\"1\"/>", Outcome::ForeignRoot,
         ""},
        {"no Version", Document(Category(Item()), ""), Outcome::MissingVersion, ""},
        {"Version not a number", Document(Category(Item()), " Version=\"3.5\""), Outcome::Invalid,
         "Line 2: the \"Version\" attribute of the \"CofrixItems\" element is not a decimal "
         "integer."},
        {"Category without Name", Document(Category(Item(), "Icon=\"1\"")), Outcome::Invalid,
         "Line 2: the \"Category\" element has no \"Name\" attribute."},
        {"Category without Icon", Document(Category(Item(), "Name=\"C\"")), Outcome::Invalid,
         "the \"Category\" element has no \"Icon\" attribute."},
        {"Icon empty", Document(Category("", "Name=\"C\" Icon=\"\"")), Outcome::Invalid,
         "the \"Icon\" attribute of the \"Category\" element is not a decimal integer."},
        {"Icon beyond 32 bits", Document(Category("", "Name=\"C\" Icon=\"2147483648\"")),
         Outcome::Invalid, "is not a decimal integer."},
        {"item without Icon", Document(Category(Item("Type=\"1\""))), Outcome::Invalid,
         "the \"Item\" element has no \"Icon\" attribute."},
        {"item without Type", Document(Category(Item("Icon=\"1\""))), Outcome::Invalid,
         "the \"Item\" element has no \"Type\" attribute."},
        {"Type not a number", Document(Category(Item("Icon=\"1\" Type=\"0x1\""))), Outcome::Invalid,
         "the \"Type\" attribute of the \"Item\" element is not a decimal"},
        {"item of another name without Type", Document(Category("<Entry Icon=\"1\"/>")),
         Outcome::Invalid, "the \"Entry\" element has no \"Type\" attribute."},
        {"field missing", Document(Category(Item("Icon=\"1\" Type=\"1\"", noInfo3))),
         Outcome::Invalid, "the \"Item\" element has no \"Info3\" element."},
        {"Note missing", Document(Category(Item("Icon=\"1\" Type=\"1\"", noNote))),
         Outcome::Invalid, "the \"Item\" element has no \"Note\" element."},
        {"bad item after good categories",
         Document(Category(Item()) + Category(Item()) + "\n" +
                  Category(Item("Icon=\"x\" Type=\"1\""))),
         Outcome::Invalid, "Line 3: the \"Icon\" attribute of the \"Item\" element"},
        {"internal entity", internal, Outcome::Invalid,
         "the entity reference \"&e;\" is not accepted."},
        {"external entity", external, Outcome::Invalid,
         "the entity reference \"&x;\" is not accepted."},
        {"external entity in an attribute", externalInAttribute, Outcome::NotWellFormed,
         "Attribute references external entity 'x'"},
        {"billion laughs", laughs, Outcome::NotWellFormed, "Detected an entity reference loop"},
    };
    KeyedStore keyed;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult result = ImportText(keyed.store, c.document);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_TRUE(result.categories.empty());
        // A foreign root counts as success with nothing imported, so Succeeded() alone does not
        // show that any category was read. A missing Version also has an empty error but does not
        // count as success.
        EXPECT_EQ(result.Succeeded(), c.outcome == Outcome::ForeignRoot);
        if (c.error.empty()) {
            EXPECT_EQ(result.error, "");
        } else {
            EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
        }
    }
}

// Naming an external DTD is no reason for refusal: the import goes ahead and TearDown confirms
// that the DTD was never requested. The declaration and its line break take 21 + 1 = 22
// characters, and substr(22) drops them because a second XML declaration after the DOCTYPE would
// be malformed.
TEST_F(ImportRefusal, AnExternalDtdIsNotLoaded) {
    KeyedStore keyed;
    const ImportResult result =
        ImportText(keyed.store,
                   "<?xml version=\"1.0\"?>\n<!DOCTYPE CofrixItems SYSTEM \"/etc/cofrix.dtd\">\n" +
                       Document(Category(Item())).substr(22));
    EXPECT_EQ(result.outcome, Outcome::Imported);
    EXPECT_EQ(result.categories.size(), 1u);
}

TEST(TextImport, AnEncodingErrorKeepsItsPlaceButNotTheDocumentsBytes) {
    KeyedStore keyed;
    // "geheim" in Latin-1 under a UTF-8 declaration: libxml2 would quote it.
    const ImportResult result =
        ImportText(keyed.store,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CofrixItems Version=\"1\">"
                   "g\xE9heim</CofrixItems>");
    EXPECT_EQ(result.outcome, Outcome::NotWellFormed);
    EXPECT_EQ(result.error, "Input is not proper UTF-8, indicate encoding ! (line 2, column 27)");
}

TEST(TextImport, AHugeTextIsCutAsAnyAndAHugeFileIsNotRead) {
    KeyedStore keyed;
    // Fifty million characters is above the ten million that libxml2 allows in one text node by
    // default. The import must still succeed and keep the first 256.
    const std::string note(50'000'000, 'n');
    const ImportResult text = ImportText(
        keyed.store,
        Document(Category(Item("Icon=\"1\" Type=\"1\"",
                               "<Description>d</Description><Info1/><Info2/><Info3/><Info4/>"
                               "<Info5/><Info6/><Info7/><Note>" +
                                   note + "</Note>"))));
    ASSERT_EQ(text.outcome, Outcome::Imported);
    EXPECT_EQ(Decrypt(keyed.store, *text.categories.at(0).items.at(0)).note,
              std::u16string(256, u'n'));

    TempDir dir;
    const auto file = dir / "huge.xml";
    // resize_file needs an existing file, so an empty one is created first. Growing it to one byte
    // past the limit gives the size that is refused without the test having to write that much
    // data.
    WriteFile(file, {});
    fs::resize_file(file, cofrix::kMaxFileSize + 1);
    const ImportResult large = TextImport(kIconCount).ImportData(file, keyed.store);
    EXPECT_EQ(large.outcome, Outcome::Unreadable);
    EXPECT_EQ(large.error, "Cannot read \"" + file.string() + "\": " +
                               cofrix::make_error_code(cofrix::FileError::TooLarge).message());
}

TEST(TextImport, AMissingFileIsReported) {
    // The directory exists and only the file is absent, so the system's own wording for a missing
    // file is expected inside the message.
    TempDir dir;
    KeyedStore keyed;
    const ImportResult result = TextImport(kIconCount).ImportData(dir / "none.xml", keyed.store);
    EXPECT_EQ(result.outcome, Outcome::Unreadable);
    EXPECT_NE(result.error.find("No such file or directory"), std::string::npos) << result.error;
}

// Separates numbers that parse but are out of range from text that is no number. Category icon 45
// is kept while 46 and -1 become 0, and type 4 is kept while 5 becomes 0; nothing is refused. A
// value beyond 32 bits, such as 2147483648, is refused in RefusedDocumentsAddNothing, whereas
// -2147483648 still fits and becomes 0. Surrounding blanks and a plus sign are accepted.
TEST(TextImport, ReadsNumbersAndPutsThemInRange) {
    const struct {
        std::string version, categoryIcon, itemIcon, type;
        std::int32_t wantCategoryIcon;
        std::int16_t wantItemIcon, wantType;
    } cases[] = {
        {"1", "45", "0", "4", 45, 0, 4},
        {"350", "46", "46", "5", 0, 0, 0},
        {"-7", "-1", "-1", "-1", 0, 0, 0},
        {" +350 ", " 12 ", "+3", "\t2\n", 12, 3, 2},
        {"2147483647", "-2147483648", "30", "0", 0, 30, 0},
    };
    KeyedStore keyed;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version + "/" + c.categoryIcon + "/" + c.itemIcon + "/" + c.type);
        const ImportResult result = ImportText(
            keyed.store,
            Document(Category(Item("Icon=\"" + c.itemIcon + "\" Type=\"" + c.type + "\""),
                              "Name=\"C\" Icon=\"" + c.categoryIcon + "\""),
                     " Version=\"" + c.version + "\""));
        ASSERT_EQ(result.outcome, Outcome::Imported) << result.error;
        // A fatal check, because the lines below index the first category.
        ASSERT_EQ(result.categories.size(), 1u);
        EXPECT_EQ(result.categories[0].icon, c.wantCategoryIcon);
        EXPECT_EQ(result.categories[0].items.at(0)->wIcon, c.wantItemIcon);
        EXPECT_EQ(result.categories[0].items.at(0)->wType, c.wantType);
    }
}

TEST(TextImport, FindsCategoriesAnywhereAndTakesEveryElementChildAsAnItem) {
    KeyedStore keyed;
    // Packs several rules into one document: a category nested in another element is found, an
    // element with any name is an item, and comments, stray text and processing instructions
    // between items are skipped. Within Entry the fields come in reverse order, the unknown Extra
    // is ignored and the first of two Descriptions wins.
    const std::string document = Document(
        "<Group>" + Category("", "Name=\"deep\" Icon=\"2\"") + "</Group>" +
        Category("<!-- a comment -->stray text" + Item("Icon=\"4\" Type=\"3\"") +
                     "<?pi x?><Entry Icon=\"5\" Type=\"2\"><Note>n</Note><Info7>7</Info7>"
                     "<Info6/><Info5/><Info4/><Info3/><Info2/><Info1/><Extra/>"
                     "<Description>first</Description><Description>second</Description></Entry>",
                 "Icon=\"1\" Name=\"top\"") +
        Category("", "Name=\"top\" Icon=\"1\""));
    const ImportResult result = ImportText(keyed.store, document);
    ASSERT_EQ(result.outcome, Outcome::Imported) << result.error;
    // Vectors compare in order, so categories must come out in document order, and the two named
    // "top" must stay separate. Info7 lands in the last slot, index 6.
    EXPECT_EQ(Plain(keyed.store, result.categories),
              (std::vector<PlainCategory>{
                  {u"deep", 2, {}},
                  {u"top",
                   1,
                   {{.description = u"d", .type = 3, .icon = 4},
                    {.description = u"first",
                     .info = {u"", u"", u"", u"", u"", u"", u"7"},
                     .note = u"n",
                     .type = 2,
                     .icon = 5}}},
                  {u"top", 1, {}},
              }));
}

// Plain text and CDATA read alike; whitespace around the pieces is layout, whitespace alone
// is the value.
TEST(TextImport, ReadsTextContentAsWritten) {
    // Blanks outside the CDATA sections are dropped, but those between two sections stay, as in "a
    // b". Text without a section keeps its outer blanks. A literal CR LF reaches the importer as
    // LF because XML parsers normalize line ends, so a carriage return survives only when written
    // as &#13;.
    const struct {
        std::string note;
        std::u16string want;
    } cases[] = {
        {"<Note>plain &amp; text</Note>", u"plain & text"},
        {"<Note><![CDATA[plain & text]]></Note>", u"plain & text"},
        {"<Note>\n      <![CDATA[in a section]]>\n    </Note>", u"in a section"},
        {"<Note><![CDATA[a]]>&#13;<![CDATA[\nb]]></Note>", u"a\r\nb"},
        {"<Note><![CDATA[a]]> <![CDATA[b]]></Note>", u"a b"},
        {"<Note>   </Note>", u"   "},
        {"<Note>  two\n  lines  </Note>", u"  two\n  lines  "},
        {"<Note>a<b>bold</b>c<!-- not text --></Note>", u"aboldc"},
        {"<Note>line\r\nend</Note>", u"line\nend"},
        {"<Note><![CDATA[]]></Note>", u""},
    };
    KeyedStore keyed;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        const ImportResult result =
            ImportText(keyed.store,
                       Document(Category(Item("Icon=\"1\" Type=\"1\"",
                                              "<Description>d</Description><Info1/><Info2/><Info3/>"
                                              "<Info4/><Info5/><Info6/><Info7/>" +
                                                  c.note))));
        ASSERT_EQ(result.outcome, Outcome::Imported) << result.error;
        const DataItem& item = *result.categories.at(0).items.at(0);
        EXPECT_EQ(Decrypt(keyed.store, item).note, c.want);
        // The stored length counts UTF-16 units without a terminator, so "a\r\nb" gives 4 and an
        // empty note gives 0.
        EXPECT_EQ(item.GetNoteLength(), static_cast<std::int32_t>(c.want.size()));
    }
}

TEST(TextImport, CutsTextsToTheirBlocks) {
    const std::u16string smile = u"\U0001F600";
    // Limits count UTF-16 units, and a surrogate pair is never split. With 63 letters before the
    // emoji, the pair would occupy units 64 and 65, so the whole pair goes and 63 units remain.
    // With 62 letters it ends exactly at 64 and only the "z" is lost.
    const struct {
        const char* name;
        std::u16string given;
        std::size_t limit;
        std::u16string want;
    } cases[] = {
        {"exactly the limit", Fill(u"é中", 64), 64, Fill(u"é中", 64)},
        {"over the limit", Fill(u"abc", 100), 64, Fill(u"abc", 64)},
        {"a pair across the limit", std::u16string(63, u'a') + smile, 64, std::u16string(63, u'a')},
        {"a pair inside the limit", std::u16string(62, u'a') + smile + u"z", 64,
         std::u16string(62, u'a') + smile},
    };
    KeyedStore keyed;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = ToUtf8(c.given);
        // The info text repeats the given text twice and the note repeats it eight times, so even
        // the shortest case gives a note of 8 * 64 = 512 units and forces a cut.
        const std::string info = ToUtf8(c.given + c.given);
        const std::string fields = "<Description>" + text + "</Description><Info1>" + info +
                                   "</Info1><Info2/><Info3/><Info4/><Info5/><Info6/><Info7/>"
                                   "<Note>" +
                                   info + info + info + info + "</Note>";
        const ImportResult result =
            ImportText(keyed.store, Document(Category(Item("Icon=\"1\" Type=\"1\"", fields),
                                                      "Name=\"" + text + "\" Icon=\"1\"")));
        ASSERT_EQ(result.outcome, Outcome::Imported) << result.error;
        const auto& category = result.categories.at(0);
        EXPECT_EQ(category.name, c.want);
        const PlainItem item = Decrypt(keyed.store, *category.items.at(0));
        EXPECT_EQ(item.description, c.want);
        EXPECT_EQ(item.info[0], (c.given + c.given).substr(0, DataItem::InfoCharLen));
        // The note must fill its block exactly, which holds only while no pair straddles the cut.
        // In the 65-unit cases a cut at 256 = 3 * 65 + 61 falls just before the pair; a new case
        // has to keep this in mind.
        EXPECT_EQ(item.note.size(), DataItem::NoteCharLen);
        EXPECT_EQ(category.items.at(0)->GetNoteLength(),
                  static_cast<std::int32_t>(item.note.size()));
    }
}

TEST(TextImport, StampsNewRecordsWithTheImportTime) {
    KeyedStore keyed;
    // Clock readings on both sides bracket the stamp. The comparisons include equality, since the
    // clock may not advance between calls.
    const FileTime before = FileTimeNowUtc();
    const ImportResult result = ImportText(keyed.store, Document(Category(Item())));
    const FileTime after = FileTimeNowUtc();
    ASSERT_EQ(result.outcome, Outcome::Imported);
    const FileTime stamped = result.categories.at(0).items.at(0)->ModifyDate;
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, after);
}

// Byte-order marks and declarations of the Unicode forms the export writes or may meet.
TEST(TextImport, ReadsByteOrderMarksAndUnicodeDeclarations) {
    auto document = [](const std::string& encoding) {
        return "<?xml version=\"1.0\" encoding=\"" + encoding +
               "\"?>\n<CofrixItems Version=\"1\">" + Category(Item()) + "</CofrixItems>";
    };
    // Widens each character with a zero byte, which is right for ASCII only. The braces build a
    // two-character string, so the zero byte is kept and does not end it.
    auto utf16 = [](const std::string& ascii, bool bigEndian) {
        std::string out;
        for (const char c : ascii) {
            out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        }
        return out;
    };
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + document("UTF-8")},
        {"UTF-16LE with a mark", "\xFF\xFE" + utf16(document("UTF-16"), false)},
        {"UTF-16BE with a mark", "\xFE\xFF" + utf16(document("UTF-16"), true)},
        {"UTF-16LE without a mark", utf16(document("UTF-16LE"), false)},
    };
    KeyedStore keyed;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult result = ImportText(keyed.store, c.bytes);
        ASSERT_EQ(result.outcome, Outcome::Imported) << result.error;
        EXPECT_EQ(
            Plain(keyed.store, result.categories),
            (std::vector<PlainCategory>{{u"C", 1, {{.description = u"d", .type = 1, .icon = 1}}}}));
    }
}

// Files made elsewhere, in the encodings the export offers, with their own layout.
TEST(TextImport, ReadsDocumentsFromOtherWriters) {
    // The expected texts include awkward characters for these encodings: the second Big5 byte of
    // each of 許功蓋 is 0x5C, the ASCII backslash, and half-width katakana take a single byte in
    // Shift-JIS.
    const struct {
        const char* file;
        std::vector<PlainCategory> want;
    } cases[] = {
        {"other-utf16-bom.xml",
         {{u"Reisen & Tickets",
           7,
           {{.description = u"Bahn Login",
             .info = {u"jürgen@example.org", u"Pässwort<1>", u"05/2031", u"",
                      u"https://example.org/?a=1&b=2", u"", u"中文 \U0001F600"},
             .note = u"Sitzplatz 12 & 13",
             .type = 3,
             .icon = 20}}}}},
        {"other-shift-jis.xml",
         {{u"銀行",
           2,
           {{.description = u"みずほ銀行 普通",
             .info = {u"1234567", u"9876", u"04/2020", u"５０万円", u"https://www.mizuho-fg.co.jp/",
                      u"", u"ｶﾀｶﾅ"},
             .note = u"暗証番号は\U0001F600秘密\n二行目",
             .type = 4,
             .icon = 5}}}}},
        {"other-big5.xml",
         {{u"信用卡",
           1,
           {{.description = u"國泰世華 許功蓋",
             .info = {u"4000 1234 5678 9010", u"0000", u"09/2029", u"額度 十萬", u"",
                      u"客服 (02)2383-1000", u""},
             .note = u"掛失請撥 <24小時> 專線",
             .type = 1,
             .icon = 3},
            {.description = u"舊卡", .type = 0, .icon = 0}}},
          {u"空", 0, {}}}},
    };
    KeyedStore keyed;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Goes through ImportData, so reading the file and detecting its encoding are covered
        // together. COFRIX_XML_FIXTURES has to be defined by the build as the fixture directory.
        const ImportResult result =
            TextImport(kIconCount).ImportData(fs::path(COFRIX_XML_FIXTURES) / c.file, keyed.store);
        ASSERT_EQ(result.outcome, Outcome::Imported) << result.error;
        EXPECT_EQ(Plain(keyed.store, result.categories), c.want);
    }
}

}  // namespace
}  // namespace cofrix::test
