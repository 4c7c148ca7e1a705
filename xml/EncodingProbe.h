#pragma once

#include <libxml/encoding.h>

#include <stdexcept>
#include <string>
#include <unordered_map>

namespace cofrix::xml {

// The platform knows no encoding of the name asked for.
class UnsupportedEncoding : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Tells which characters an output encoding can hold. It asks libxml2's own converter for
// that encoding, so the answer is what the writer will find when it converts the same text.
class EncodingProbe {
public:
    // An empty name stands for the default UTF-8 output. Throws UnsupportedEncoding when
    // the platform knows no encoding of that name.
    explicit EncodingProbe(const std::string& name);
    ~EncodingProbe();
    EncodingProbe(const EncodingProbe&) = delete;
    EncodingProbe& operator=(const EncodingProbe&) = delete;

    [[nodiscard]] bool CanHold(char32_t character);

private:
    [[nodiscard]] bool Convert(char32_t character);

    xmlCharEncodingHandlerPtr m_handler = nullptr;
    bool m_holdsEverything = false;
    std::unordered_map<char32_t, bool> m_known;
};

}  // namespace cofrix::xml
