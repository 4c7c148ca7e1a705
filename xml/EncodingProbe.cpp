/*
 * Tells whether an output encoding can represent a character by converting it with libxml2 and
 * checking whether a numeric reference came out instead. The constructor either settles on yes for
 * everything or finds a converter, which is held until destruction. CanHold remembers its answers,
 * so repeated characters cost one lookup.
 */
#include "xml/EncodingProbe.h"

#include <libxml/tree.h>

#include <memory>
#include <stdexcept>

#include "vault/TextConvert.h"

namespace cofrix::xml {

namespace {

struct BufferFree {
    void operator()(xmlBufferPtr buffer) const { xmlBufferFree(buffer); }
};
using Buffer = std::unique_ptr<xmlBuffer, BufferFree>;

// The bytes libxml2's converter makes of a UTF-8 text.
std::string Encode(xmlCharEncodingHandlerPtr handler, const std::string& utf8) {
    Buffer in(xmlBufferCreate());
    Buffer out(xmlBufferCreate());
    if (!in || !out) {
        throw std::bad_alloc();
    }
    xmlBufferAdd(in.get(), reinterpret_cast<const xmlChar*>(utf8.data()),
                 static_cast<int>(utf8.size()));
    // A failed conversion gives an empty string, which Convert reads as "cannot hold".
    if (xmlCharEncOutFunc(handler, out.get(), in.get()) < 0) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(xmlBufferContent(out.get())),
                       static_cast<std::size_t>(xmlBufferLength(out.get())));
}

// Characters above U+FFFF are split into a surrogate pair first: U+1F600 leaves 0xF600 after the
// subtraction, giving 0xD83D and 0xDE00.
std::string Utf8Of(char32_t character) {
    std::u16string unit;
    if (character >= 0x10000) {
        unit.push_back(static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10)));
        unit.push_back(static_cast<char16_t>(0xDC00 + ((character - 0x10000) & 0x3FF)));
    } else {
        unit.push_back(static_cast<char16_t>(character));
    }
    return ToUtf8(unit);
}

// Letter case is ignored, but only these four spellings match; a name such as UTF-16LE goes
// through the converter lookup.
bool IsUnicodeForm(const std::string& name) {
    for (const char* form : {"UTF-8", "UTF8", "UTF-16", "UTF16"}) {
        if (xmlStrcasecmp(reinterpret_cast<const xmlChar*>(name.c_str()),
                          reinterpret_cast<const xmlChar*>(form)) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

EncodingProbe::EncodingProbe(const std::string& name) {
    if (name.empty() || IsUnicodeForm(name)) {
        m_holdsEverything = true;
        return;
    }
    m_handler = xmlFindCharEncodingHandler(name.c_str());
    if (m_handler == nullptr) {
        throw UnsupportedEncoding("'" + name + "' is not a supported encoding name.");
    }
}

EncodingProbe::~EncodingProbe() {
    // No converter is held when the encoding was settled as holding everything.
    if (m_handler != nullptr) {
        xmlCharEncCloseFunc(m_handler);
    }
}

bool EncodingProbe::CanHold(char32_t character) {
    if (m_holdsEverything) {
        return true;
    }
    const auto known = m_known.find(character);
    if (known != m_known.end()) {
        return known->second;
    }
    const bool holds = Convert(character);
    m_known.emplace(character, holds);
    return holds;
}

// A character the encoding lacks comes back as the converter's numeric reference instead.
bool EncodingProbe::Convert(char32_t character) {
    const std::string converted = Encode(m_handler, Utf8Of(character));
    if (converted.empty()) {
        return false;
    }
    const std::string reference =
        "&#" + std::to_string(static_cast<unsigned long>(character)) + ";";
    // The reference goes through the same converter, so the comparison also works where ASCII has
    // other byte values. In ISO-8859-1 the euro sign yields "&#8364;" both times and is not held,
    // while U+00E9 yields the single byte 0xE9 and is.
    return converted != Encode(m_handler, reference);
}

}  // namespace cofrix::xml
