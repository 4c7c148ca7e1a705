/*
 * Turns an XML document into categories of encrypted records, by way of a staging copy in clear
 * text. ImportData reads the file and hands its bytes to ImportDocument, which parses them, checks
 * the root, refuses entity references and lets DocumentReader fill the staged objects. Encrypt
 * runs after that reading has finished, so a refusal halfway leaves no records behind. Helpers
 * report a format error by throwing Refusal, which ImportDocument turns into an Invalid result.
 * The staged types wipe their text in their destructors, and DocumentFree wipes the parsed tree.
 */
#include "xml/TextImport.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>

#include "vault/SafeSave.h"
#include "vault/TextConvert.h"
#include "xml/LibxmlErrors.h"
#include "xml/XmlText.h"

namespace cofrix {

namespace {

using Outcome = ImportResult::Outcome;

// XML_PARSE_NOENT is absent, so references to declared entities stay in the tree as nodes that
// RequireNoEntityReferences can find. NODICT keeps node strings out of the shared dictionary,
// which matters because WipeTexts overwrites them in place. BIG_LINES lets xmlGetLineNo report
// lines beyond 65535.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NODICT | XML_PARSE_NOERROR |
                              XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES;

// The position in this table is also the index into kFieldLimits and StagedItem::texts. Encrypt
// counts on 0 being the description, 1 to 7 the info fields and kNoteField the note, so the tables
// must change together.
constexpr std::array<const char*, 9> kFieldNames = {
    "Description", "Info1", "Info2", "Info3", "Info4", "Info5", "Info6", "Info7", "Note",
};
constexpr std::array<std::size_t, 9> kFieldLimits = {
    DataItem::DescCharLen, DataItem::InfoCharLen, DataItem::InfoCharLen,
    DataItem::InfoCharLen, DataItem::InfoCharLen, DataItem::InfoCharLen,
    DataItem::InfoCharLen, DataItem::InfoCharLen, DataItem::NoteCharLen,
};
constexpr std::size_t kNoteField = 8;

// A document that breaks the format; the text says where.
struct Refusal {
    std::string text;
};

const xmlChar* X(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

std::string Line(const xmlNode* node) {
    return "Line " + std::to_string(xmlGetLineNo(node)) + ": ";
}

std::string Quoted(const xmlChar* name) {
    return "\"" + std::string(reinterpret_cast<const char*>(name)) + "\"";
}

// Names are matched exactly as written: a prefixed name is a different name.
bool IsElement(const xmlNode* node, const char* name) {
    // A default namespace gives the node an ns with a null prefix, so an unprefixed element
    // matches whatever its namespace URI is.
    return node->type == XML_ELEMENT_NODE && (node->ns == nullptr || node->ns->prefix == nullptr) &&
           xmlStrEqual(node->name, X(name));
}

const xmlAttr* FindAttribute(const xmlNode* element, const char* name) {
    for (const xmlAttr* attr = element->properties; attr != nullptr; attr = attr->next) {
        if (attr->ns == nullptr && xmlStrEqual(attr->name, X(name))) {
            return attr;
        }
    }
    return nullptr;
}

// Looks at direct children; when a name occurs twice, the first one wins.
const xmlNode* FirstChildElement(const xmlNode* parent, const char* name) {
    for (const xmlNode* child = parent->children; child != nullptr; child = child->next) {
        if (IsElement(child, name)) {
            return child;
        }
    }
    return nullptr;
}

// The next node of a walk through the whole tree in document order, `top` included.
const xmlNode* NextInDocument(const xmlNode* node, const xmlNode* top) {
    // The children of an entity reference node belong to the entity declaration, outside this
    // tree, so the walk goes down into elements only.
    if (node->type == XML_ELEMENT_NODE && node->children != nullptr) {
        return node->children;
    }
    // Climbs until an ancestor has a next sibling. Stopping at `top` keeps its own siblings out of
    // the walk; `node` must be `top` or lie below it, or the climb would not meet it.
    while (node != top) {
        if (node->next != nullptr) {
            return node->next;
        }
        node = node->parent;
    }
    return nullptr;
}

// More UTF-8 than the longest field takes (four bytes a unit at most) and one character more: a
// huge text node is never copied whole, a 50 MB note took ten times that in memory.
constexpr std::size_t kTextBytesKept = 4 * DataItem::NoteCharLen + 4;

void AppendContent(std::string& out, const xmlNode* node) {
    if ((node->type != XML_TEXT_NODE && node->type != XML_CDATA_SECTION_NODE) ||
        node->content == nullptr || out.size() >= kTextBytesKept) {
        return;
    }
    const char* text = reinterpret_cast<const char*>(node->content);
    const std::size_t room = kTextBytesKept - out.size();
    const std::size_t length = ::strnlen(text, room + 1);
    out.append(text, std::min(length, room));
    if (length > room) {
        // The last character may be cut: drop it whole, it lies beyond every field's end.
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) {
            out.pop_back();
        }
        if (!out.empty()) {
            out.pop_back();
        }
    }
}

bool IsWhitespaceText(const xmlNode* node) {
    if (node->type != XML_TEXT_NODE) {
        return false;
    }
    for (const xmlChar* c = node->content; c != nullptr && *c != 0; ++c) {
        if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r') {
            return false;
        }
    }
    return true;
}

// Everything an element holds as text, nested elements included, in document order.
void AppendAllText(std::string& out, const xmlNode* element) {
    for (const xmlNode* n = element->children; n != nullptr; n = NextInDocument(n, element)) {
        AppendContent(out, n);
    }
}

// The text of a field element. Whitespace-only text before the first or after the last other
// piece is layout around the pieces and is dropped; an element holding only whitespace keeps it.
std::string FieldText(const xmlNode* element) {
    const xmlNode* first = nullptr;
    const xmlNode* last = nullptr;
    for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
        // CDATA counts as a piece even when it holds nothing but spaces. With a line break, CDATA
        // "a" and another line break as children, `first` and `last` both point at the CDATA and
        // the field reads "a".
        const bool piece = child->type == XML_CDATA_SECTION_NODE ||
                           child->type == XML_ELEMENT_NODE ||
                           (child->type == XML_TEXT_NODE && !IsWhitespaceText(child));
        if (piece) {
            first = first != nullptr ? first : child;
            last = child;
        }
    }
    std::string text;
    if (first == nullptr) {
        AppendAllText(text, element);
        return text;
    }
    // `last` is set whenever `first` is, so `last->next` can be read here. Whitespace between two
    // pieces lies inside this range and is kept.
    for (const xmlNode* child = first; child != last->next; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) {
            AppendAllText(text, child);
        } else {
            AppendContent(text, child);
        }
    }
    return text;
}

std::string AttributeText(const xmlAttr* attr) {
    std::string text;
    for (const xmlNode* child = attr->children; child != nullptr; child = child->next) {
        AppendContent(text, child);
    }
    return text;
}

// UTF-16 of a UTF-8 text cut to `limit` units; the UTF-8 copy is wiped.
std::u16string ToField(std::string utf8, std::size_t limit) {
    std::u16string text = FromUtf8(utf8);
    SecureWipe(utf8);
    return xml::CutToUnits(std::move(text), limit);
}

// A decimal integer as the platform's number parser reads one: optional surrounding
// whitespace and sign, digits, within 32 bits.
std::optional<std::int32_t> ParseDecimal(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        // One more than INT32_MAX is let through so that "-2147483648" can pass; "2147483648"
        // without the minus is stopped once the sign is applied. Checking after each digit also
        // keeps the 64-bit multiplication from overflowing.
        if (value > std::int64_t{INT32_MAX} + 1) {
            return std::nullopt;
        }
    }
    value = negative ? -value : value;
    if (value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::int32_t RequireNumber(const xmlNode* element, const char* name) {
    const xmlAttr* attr = FindAttribute(element, name);
    if (attr == nullptr) {
        throw Refusal{Line(element) + "the " + Quoted(element->name) + " element has no \"" + name +
                      "\" attribute."};
    }
    std::string text = AttributeText(attr);
    const auto value = ParseDecimal(text);
    // Wiped before the test, so the path that throws drops its copy too.
    SecureWipe(text);
    if (!value) {
        throw Refusal{Line(element) + "the \"" + name + "\" attribute of the " +
                      Quoted(element->name) + " element is not a decimal integer."};
    }
    return *value;
}

// No entity other than the predefined ones is followed: a reference to one refuses the file,
// which keeps external files and entity expansion out of reach.
void RequireNoEntityReferences(const xmlNode* root) {
    auto check = [](const xmlNode* node, const xmlNode* owner) {
        if (node->type == XML_ENTITY_REF_NODE) {
            throw Refusal{Line(owner) + "the entity reference \"&" +
                          reinterpret_cast<const char*>(node->name) + ";\" is not accepted."};
        }
    };
    for (const xmlNode* node = root; node != nullptr; node = NextInDocument(node, root)) {
        check(node, node->type == XML_ENTITY_REF_NODE ? node->parent : node);
        if (node->type != XML_ELEMENT_NODE) {
            continue;
        }
        // Attributes hang off `properties` and not off `children`, so NextInDocument does not
        // reach their values.
        for (const xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next) {
            for (const xmlNode* child = attr->children; child != nullptr; child = child->next) {
                check(child, node);
            }
        }
    }
}

// What the document says, in clear, until it is encrypted; wiped when dropped.
struct StagedItem {
    StagedItem() = default;
    // Declaring the move constructor deletes the copy constructor, so staged clear text cannot be
    // duplicated by accident, while vectors can still hold the type.
    StagedItem(StagedItem&&) = default;
    ~StagedItem() {
        for (auto& text : texts) {
            SecureWipe(text);
        }
    }
    std::int16_t icon = 0;
    std::int16_t type = 0;
    std::array<std::u16string, kFieldNames.size()> texts;
};

struct StagedCategory {
    StagedCategory() = default;
    StagedCategory(StagedCategory&&) = default;
    ~StagedCategory() { SecureWipe(name); }
    std::u16string name;
    std::int32_t icon = 0;
    std::vector<StagedItem> items;
};

class DocumentReader {
public:
    DocumentReader(std::int32_t iconCount, std::int32_t typeCount)
        : m_iconCount(iconCount), m_typeCount(typeCount) {}

    std::vector<StagedCategory> ReadCategories(const xmlNode* root) const {
        std::vector<const xmlNode*> found;
        // Category elements are found at any depth, not just under the root. One that is a direct
        // child of another is read twice, as a category of its own and as an item of the outer
        // one.
        for (const xmlNode* node = root; node != nullptr; node = NextInDocument(node, root)) {
            if (IsElement(node, "Category")) {
                found.push_back(node);
            }
        }
        std::vector<StagedCategory> categories(found.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            ReadCategory(found[i], categories[i]);
        }
        return categories;
    }

private:
    void ReadCategory(const xmlNode* element, StagedCategory& category) const {
        const xmlAttr* name = FindAttribute(element, "Name");
        if (name == nullptr) {
            throw Refusal{Line(element) + "the \"Category\" element has no \"Name\" attribute."};
        }
        category.name = ToField(AttributeText(name), DataItem::DescCharLen);
        category.icon = InRange(RequireNumber(element, "Icon"), m_iconCount);
        // Counting first lets the vector reserve its final size, so emplace_back does not have to
        // move items already filled with clear text to new storage.
        std::size_t count = 0;
        for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
            count += child->type == XML_ELEMENT_NODE ? 1 : 0;
        }
        category.items.reserve(count);
        for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
            // The element's name is not checked: any child element is taken as an item.
            if (child->type == XML_ELEMENT_NODE) {
                ReadItem(child, category.items.emplace_back());
            }
        }
    }

    void ReadItem(const xmlNode* element, StagedItem& item) const {
        // The range test comes before the cast: with 20 icons, 65537 becomes 0, whereas casting
        // first would wrap it to 1.
        item.icon = static_cast<std::int16_t>(InRange(RequireNumber(element, "Icon"), m_iconCount));
        item.type = static_cast<std::int16_t>(InRange(RequireNumber(element, "Type"), m_typeCount));
        for (std::size_t f = 0; f < kFieldNames.size(); ++f) {
            // Fields may come in any order and unknown elements are ignored, but all nine must be
            // there. An empty element is accepted and gives empty text.
            const xmlNode* field = FirstChildElement(element, kFieldNames[f]);
            if (field == nullptr) {
                throw Refusal{Line(element) + "the " + Quoted(element->name) +
                              " element has no \"" + kFieldNames[f] + "\" element."};
            }
            item.texts[f] = ToField(FieldText(field), kFieldLimits[f]);
        }
    }

    // Numbers outside 0 to count - 1 become 0.
    static std::int32_t InRange(std::int32_t value, std::int32_t count) {
        return value >= 0 && value < count ? value : 0;
    }

    std::int32_t m_iconCount;
    std::int32_t m_typeCount;
};

std::shared_ptr<DataItem> Encrypt(const StagedItem& staged, const DataStore& store) {
    auto item = std::make_shared<DataItem>();
    item->wIcon = staged.icon;
    item->wType = staged.type;
    item->SetDesc(store.EncryptString(staged.texts[0], DataItem::DescLen));
    // Info field i sits at texts[i], which holds as long as kNumInfoFields stays below kNoteField.
    for (int i = 1; i <= kNumInfoFields; ++i) {
        item->SetInfo(
            i, store.EncryptString(staged.texts[static_cast<std::size_t>(i)], DataItem::InfoLen));
    }
    const std::u16string& note = staged.texts[kNoteField];
    // An empty note is stored as no value with length 0 instead of an encrypted empty string.
    // Otherwise the length is that of the clear text in UTF-16 units; ToField has cut it to
    // NoteCharLen, which has to fit std::int16_t for the cast.
    if (note.empty()) {
        item->SetInfoNote(std::nullopt, 0);
    } else {
        item->SetInfoNote(store.EncryptString(note, DataItem::NoteLen),
                          static_cast<std::int16_t>(note.size()));
    }
    return item;
}

// Wipes the clear text a parsed document holds before libxml2 frees it.
void WipeTexts(xmlNode* root) {
    auto wipe = [](xmlNode* node) {
        if ((node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) &&
            node->content != nullptr) {
            SecureWipe(node->content, static_cast<std::size_t>(xmlStrlen(node->content)));
        }
    };
    for (xmlNode* node = root; node != nullptr;
         node = const_cast<xmlNode*>(NextInDocument(node, root))) {
        wipe(node);
        if (node->type != XML_ELEMENT_NODE) {
            continue;
        }
        for (xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next) {
            for (xmlNode* child = attr->children; child != nullptr; child = child->next) {
                wipe(child);
            }
        }
    }
}

struct ParserFree {
    void operator()(xmlParserCtxtPtr context) const { xmlFreeParserCtxt(context); }
};
struct DocumentFree {
    void operator()(xmlDocPtr doc) const {
        if (xmlNode* root = xmlDocGetRootElement(doc)) {
            WipeTexts(root);
        }
        xmlFreeDoc(doc);
    }
};

// `categories` stays empty, so a result made here brings nothing to add. ForeignRoot comes through
// here too, although Succeeded() counts it as success.
ImportResult Fail(Outcome outcome, std::string text = {}) {
    ImportResult result;
    result.outcome = outcome;
    result.error = std::move(text);
    return result;
}

}  // namespace

TextImport::TextImport(std::int32_t iMaxIconIndex) : m_maxIcon(iMaxIconIndex) {}

ImportResult TextImport::ImportData(const std::filesystem::path& file,
                                    const DataStore& store) const {
    Bytes content;
    if (const auto error = ReadWholeFile(file, content)) {
        return Fail(Outcome::Unreadable,
                    "Cannot read \"" + file.string() + "\": " + error.message());
    }
    ImportResult result = ImportDocument(content, store);
    SecureWipe(content);
    return result;
}

ImportResult TextImport::ImportDocument(std::span<const std::uint8_t> document,
                                        const DataStore& store) const {
    // Also bounds the size for the cast to int in the parser call below.
    if (document.size() > kMaxFileSize) {
        return Fail(Outcome::Unreadable, make_error_code(FileError::TooLarge).message());
    }
    xml::ScopedErrorCapture errors;
    std::unique_ptr<xmlParserCtxt, ParserFree> parser(xmlNewParserCtxt());
    if (!parser) {
        throw std::bad_alloc();
    }
    std::unique_ptr<xmlDoc, DocumentFree> doc(
        xmlCtxtReadMemory(parser.get(), reinterpret_cast<const char*>(document.data()),
                          static_cast<int>(document.size()), nullptr, nullptr, kParseOptions));
    if (!doc || !parser->wellFormed) {
        return Fail(Outcome::NotWellFormed, errors.HasError()
                                                ? errors.FirstError()
                                                : std::string("The document is not well-formed."));
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (root == nullptr || !IsElement(root, "CofrixItems")) {
        return Fail(Outcome::ForeignRoot);
    }
    // Tested apart from RequireNumber, which would report a missing attribute as Invalid instead
    // of MissingVersion.
    if (FindAttribute(root, "Version") == nullptr) {
        return Fail(Outcome::MissingVersion);
    }

    std::vector<StagedCategory> staged;
    try {
        RequireNoEntityReferences(root);
        // The number itself is dropped: "99" passes and "abc" is refused.
        RequireNumber(root, "Version");
        staged = DocumentReader(m_maxIcon, m_maxType).ReadCategories(root);
    } catch (const Refusal& refusal) {
        return Fail(Outcome::Invalid, refusal.text);
    }

    ImportResult result;
    result.categories.reserve(staged.size());
    for (const auto& category : staged) {
        // The category name is copied as clear text; Encrypt covers the item texts. The staged
        // originals are wiped when `staged` goes out of scope.
        ImportedCategory made{category.name, category.icon, {}};
        made.items.reserve(category.items.size());
        for (const auto& item : category.items) {
            made.items.push_back(Encrypt(item, store));
        }
        result.categories.push_back(std::move(made));
    }
    return result;
}

}  // namespace cofrix
