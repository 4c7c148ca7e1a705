#pragma once

#include <libxml/xmlerror.h>

#include <string>

namespace cofrix::xml {

// Collects what libxml2 reports on this thread while the object lives, instead of letting it
// print to the standard error stream; the handlers in place before are put back at the end.
class ScopedErrorCapture {
public:
    ScopedErrorCapture();
    ~ScopedErrorCapture();
    ScopedErrorCapture(const ScopedErrorCapture&) = delete;
    ScopedErrorCapture& operator=(const ScopedErrorCapture&) = delete;

    [[nodiscard]] bool HasError() const { return !m_first.empty(); }
    // The first error, as libxml2 words it, with its position in the input when it has one.
    [[nodiscard]] const std::string& FirstError() const { return m_first; }

private:
    static void OnStructured(void* self, xmlErrorPtr error);
    static void OnGeneric(void* self, const char* format, ...);
    void Record(std::string text);

    xmlStructuredErrorFunc m_savedStructured;
    void* m_savedStructuredContext;
    xmlGenericErrorFunc m_savedGeneric;
    void* m_savedGenericContext;
    std::string m_first;
};

}  // namespace cofrix::xml
