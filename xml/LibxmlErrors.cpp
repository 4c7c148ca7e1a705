/*
 * Points libxml2's structured and generic error handlers at one object for its lifetime and keeps
 * the first error they deliver. Captures can nest if they are destroyed in reverse order, since
 * each puts back what it found.
 */
#include "xml/LibxmlErrors.h"

#include <libxml/globals.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace cofrix::xml {

namespace {

// The message's first line only: an encoding error quotes the document's bytes on the next
// one, and those bytes can be a secret.
std::string FirstLine(std::string text) {
    // Without a line feed, find returns npos, which erase would reject with an exception; the
    // minimum makes it erase nothing.
    text.erase(std::min(text.find('\n'), text.size()));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

ScopedErrorCapture::ScopedErrorCapture()
    : m_savedStructured(xmlStructuredError),
      m_savedStructuredContext(xmlStructuredErrorContext),
      m_savedGeneric(xmlGenericError),
      m_savedGenericContext(xmlGenericErrorContext) {
    // libxml2 keeps this object's address as the context, so the object must not move.
    xmlSetStructuredErrorFunc(this, &ScopedErrorCapture::OnStructured);
    xmlSetGenericErrorFunc(this, &ScopedErrorCapture::OnGeneric);
}

ScopedErrorCapture::~ScopedErrorCapture() {
    xmlSetStructuredErrorFunc(m_savedStructuredContext, m_savedStructured);
    xmlSetGenericErrorFunc(m_savedGenericContext, m_savedGeneric);
}

void ScopedErrorCapture::OnStructured(void* self, xmlErrorPtr error) {
    // Warnings are dropped, so they alone leave HasError false.
    if (error == nullptr || error->level < XML_ERR_ERROR) {
        return;
    }
    std::string text = FirstLine(error->message != nullptr ? error->message : "");
    if (error->line > 0) {
        text += " (line " + std::to_string(error->line);
        if (error->int2 > 0) {
            text += ", column " + std::to_string(error->int2);
        }
        text += ")";
    }
    static_cast<ScopedErrorCapture*>(self)->Record(std::move(text));
}

void ScopedErrorCapture::OnGeneric(void* self, const char* format, ...) {
    // Longer messages are cut to 511 characters plus the terminator.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    static_cast<ScopedErrorCapture*>(self)->Record(FirstLine(text));
}

void ScopedErrorCapture::Record(std::string text) {
    // An empty m_first means no error yet, so an error without text needs a placeholder to count.
    if (m_first.empty()) {
        m_first = text.empty() ? "unknown XML error" : std::move(text);
    }
}

}  // namespace cofrix::xml
