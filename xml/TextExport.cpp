#include "xml/TextExport.h"

#include <libxml/xmlwriter.h>

#include <algorithm>
#include <new>
#include <utility>

#include "vault/SafeSave.h"
#include "vault/TextConvert.h"
#include "xml/EncodingProbe.h"
#include "xml/LibxmlErrors.h"
#include "xml/XmlText.h"

namespace cofrix {

namespace {

using xml::EncodingProbe;
using xml::ScopedErrorCapture;

const xmlChar* X(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

struct WriteFailure {
    std::string text;
};

// Collects the writer's output. Growing moves the bytes to a larger buffer and wipes the old
// one, so no stray copy of the clear text is left in freed memory.
class WipingBuffer {
public:
    WipingBuffer() = default;
    ~WipingBuffer() { SecureWipe(m_bytes); }
    WipingBuffer(const WipingBuffer&) = delete;
    WipingBuffer& operator=(const WipingBuffer&) = delete;

    static int Write(void* self, const char* data, int size) {
        try {
            static_cast<WipingBuffer*>(self)->Append(data, static_cast<std::size_t>(size));
            return size;
        } catch (const std::bad_alloc&) {
            return -1;
        }
    }
    static int Close(void*) { return 0; }

    Bytes Take() { return std::exchange(m_bytes, {}); }

private:
    void Append(const char* data, std::size_t size) {
        if (m_bytes.size() + size > m_bytes.capacity()) {
            Bytes larger;
            larger.reserve(
                std::max({m_bytes.capacity() * 2, m_bytes.size() + size, std::size_t{4096}}));
            larger.assign(m_bytes.begin(), m_bytes.end());
            SecureWipe(m_bytes);
            m_bytes.swap(larger);
        }
        m_bytes.insert(m_bytes.end(), data, data + size);
    }

    Bytes m_bytes;
};

// libxml2's writer set up for the exchange format: two-space indentation, one element per
// line, every call checked. Text that the encoding cannot hold goes out as numeric character
// references, which the writer makes itself outside CDATA sections.
class DocumentWriter {
public:
    DocumentWriter(WipingBuffer& sink, const std::string& declaredEncoding, EncodingProbe& probe,
                   const ScopedErrorCapture& errors)
        : m_probe(probe), m_errors(errors) {
        xmlOutputBufferPtr out =
            xmlOutputBufferCreateIO(&WipingBuffer::Write, &WipingBuffer::Close, &sink, nullptr);
        if (out == nullptr) {
            Fail();
        }
        m_writer = xmlNewTextWriter(out);
        if (m_writer == nullptr) {
            xmlOutputBufferClose(out);
            Fail();
        }
        Check(xmlTextWriterSetIndent(m_writer, 1));
        Check(xmlTextWriterSetIndentString(m_writer, X("  ")));
        Check(xmlTextWriterStartDocument(
            m_writer, nullptr, declaredEncoding.empty() ? nullptr : declaredEncoding.c_str(),
            nullptr));
    }
    ~DocumentWriter() {
        if (m_writer != nullptr) {
            xmlFreeTextWriter(m_writer);
        }
    }
    DocumentWriter(const DocumentWriter&) = delete;
    DocumentWriter& operator=(const DocumentWriter&) = delete;

    void StartElement(const char* name) { Check(xmlTextWriterStartElement(m_writer, X(name))); }
    void EndElement() { Check(xmlTextWriterEndElement(m_writer)); }

    void NumberAttribute(const char* name, long value) {
        Check(xmlTextWriterWriteAttribute(m_writer, X(name), X(std::to_string(value).c_str())));
    }

    // The writer would turn every non-ASCII character of an attribute into a reference; this
    // leaves that to the encoding, so names stay readable where the encoding holds them.
    void TextAttribute(const char* name, std::u16string_view value) {
        std::string escaped = xml::EscapeAttribute(value);
        Check(xmlTextWriterStartAttribute(m_writer, X(name)));
        const int written = xmlTextWriterWriteRaw(m_writer, X(escaped.c_str()));
        SecureWipe(escaped);
        Check(written);
        Check(xmlTextWriterEndAttribute(m_writer));
    }

    void TextElement(const char* name, std::u16string_view value) {
        std::string utf8 = ToUtf8(value);
        const int written = xmlTextWriterWriteElement(m_writer, X(name), X(utf8.c_str()));
        SecureWipe(utf8);
        Check(written);
    }

    // One CDATA section in the usual case. A section cannot carry a character reference, a
    // carriage return (the parser would turn it into a line feed) or "]]>", so those close
    // the section, go out as text or start the next one; the element always begins and ends
    // with a section so the reader can tell the pieces from layout.
    void NoteElement(const char* name, std::u16string_view value) {
        StartElement(name);
        std::string run;
        std::string single;
        bool started = false;
        auto flush = [&] {
            const int written = xmlTextWriterWriteCDATA(m_writer, X(run.c_str()));
            SecureWipe(run);
            Check(written);
            started = true;
        };
        xml::ForEachCodePoint(value, [&](char32_t c) {
            if (c == U'\r' || !m_probe.CanHold(c)) {
                if (!started || !run.empty()) {
                    flush();
                }
                xml::AppendUtf8(single, c);
                const int written = xmlTextWriterWriteString(m_writer, X(single.c_str()));
                SecureWipe(single);
                Check(written);
                return;
            }
            if (c == U'>' && run.ends_with("]]")) {
                flush();
            }
            xml::AppendUtf8(run, c);
        });
        flush();
        EndElement();
    }

    // Ends the document and flushes everything to the sink.
    void Finish() {
        Check(xmlTextWriterEndDocument(m_writer));
        Check(xmlTextWriterFlush(m_writer));
        xmlFreeTextWriter(std::exchange(m_writer, nullptr));
    }

private:
    void Check(int result) const {
        if (result < 0) {
            Fail();
        }
    }
    [[noreturn]] void Fail() const {
        throw WriteFailure{m_errors.HasError() ? m_errors.FirstError()
                                               : std::string("The XML writer failed.")};
    }

    EncodingProbe& m_probe;
    const ScopedErrorCapture& m_errors;
    xmlTextWriterPtr m_writer = nullptr;
};

constexpr const char* kInfoNames[] = {"Info1", "Info2", "Info3", "Info4",
                                      "Info5", "Info6", "Info7"};

std::string Position(int category, int item = -1) {
    std::string where = "Category " + std::to_string(category + 1);
    if (item >= 0) {
        where += ", item " + std::to_string(item + 1);
    }
    return where;
}

// A text XML cannot carry at all stops the export; the message names where, never the text.
void RequireCarriable(std::u16string_view text, const std::string& where) {
    if (const auto c = xml::FirstCharacterXmlCannotCarry(text)) {
        throw WriteFailure{where + " holds the character " + xml::CodePointName(*c) +
                           ", which an XML file cannot carry."};
    }
}

// A tree node that lost its record stops the export.
ItemRecordView RecordAt(const VaultView& vault, int category, int item) {
    try {
        return vault.Item(category, item);
    } catch (const MissingRecord&) {
        throw WriteFailure{Position(category, item) + " has no record."};
    }
}

// Type and icon go out as the signed numbers the desktop item keeps.
void WriteItem(DocumentWriter& out, const ItemRecordView& item, const DataStore& store,
               const std::string& where) {
    out.StartElement("Item");
    out.NumberAttribute("Icon", static_cast<std::int16_t>(item.icon));
    out.NumberAttribute("Type", static_cast<std::int16_t>(item.type));
    auto field = [&](const char* name, std::u16string text) {
        WipeOnExit wipe(text);
        RequireCarriable(text, where + ", field \"" + name + "\"");
        out.TextElement(name, text);
    };
    field("Description", store.DecryptString(item.desc));
    for (int i = 0; i < kNumInfoFields; ++i) {
        field(kInfoNames[i], store.DecryptString(item.info[static_cast<std::size_t>(i)]));
    }
    std::u16string note = item.noteLength > 0 ? store.DecryptString(item.note) : std::u16string();
    WipeOnExit wipe(note);
    RequireCarriable(note, where + ", field \"Note\"");
    out.NoteElement("Note", note);
    out.EndElement();
}

void WriteVault(DocumentWriter& out, const VaultView& vault, const DataStore& store) {
    out.StartElement("CofrixItems");
    out.NumberAttribute("Version", TextExport::CurrentVersion);
    const int categories = vault.CategoryCount();
    for (int c = 0; c < categories; ++c) {
        const std::u16string name = vault.CategoryName(c);
        RequireCarriable(name, Position(c) + ", name");
        out.StartElement("Category");
        out.TextAttribute("Name", name);
        out.NumberAttribute("Icon", vault.CategoryIcon(c));
        const int items = vault.ItemCount(c);
        for (int i = 0; i < items; ++i) {
            WriteItem(out, RecordAt(vault, c, i), store, Position(c, i));
        }
        out.EndElement();
    }
    out.EndElement();
}

}  // namespace

TextExport::TextExport(std::string_view encoding) : m_encoding(encoding) {}

TextExport TextExport::ForSetting(int index) {
    if (const auto entry = XmlEncoding::EntryAt(index)) {
        return TextExport(*entry);
    }
    TextExport unknown;
    unknown.m_setupError =
        "The XML encoding setting " + std::to_string(index) + " names no known encoding.";
    return unknown;
}

ExportResult TextExport::ToBytes(const VaultView& vault, const DataStore& store,
                                 Bytes& document) const {
    SecureWipe(document);
    document.clear();
    if (!m_setupError.empty()) {
        return {m_setupError};
    }
    ScopedErrorCapture errors;
    try {
        const std::string declared = XmlEncoding::IsDefault(m_encoding)
                                         ? std::string()
                                         : XmlEncoding::DeclaredName(m_encoding);
        EncodingProbe probe(declared);
        WipingBuffer sink;
        DocumentWriter out(sink, declared, probe, errors);
        WriteVault(out, vault, store);
        out.Finish();
        document = sink.Take();
        return {};
    } catch (const WriteFailure& failure) {
        return {failure.text};
    } catch (const xml::UnsupportedEncoding& refused) {
        return {refused.what()};
    } catch (const std::bad_alloc& error) {
        return {error.what()};
    }
}

ExportResult TextExport::ToXml(const std::filesystem::path& file, const VaultView& vault,
                               const DataStore& store) const {
    Bytes document;
    ExportResult result = ToBytes(vault, store, document);
    if (result.Succeeded()) {
        if (const auto error = ReplaceFileAtomically(file, document)) {
            result.error = "Cannot write \"" + file.string() + "\": " + error.message();
        }
    }
    SecureWipe(document);
    return result;
}

}  // namespace cofrix
