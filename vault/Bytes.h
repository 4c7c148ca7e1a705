#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace cofrix {

using Bytes = std::vector<std::uint8_t>;

// Overwrites memory that held a secret; the compiler may not drop these stores.
void SecureWipe(void* data, std::size_t size) noexcept;

inline void SecureWipe(std::span<std::uint8_t> bytes) noexcept {
    SecureWipe(bytes.data(), bytes.size());
}

inline void SecureWipe(Bytes& bytes) noexcept {
    SecureWipe(bytes.data(), bytes.size());
}

inline void SecureWipe(std::u16string& text) noexcept {
    SecureWipe(text.data(), text.size() * sizeof(char16_t));
    text.clear();
}

inline void SecureWipe(std::string& text) noexcept {
    SecureWipe(text.data(), text.size());
    text.clear();
}

// Wipes the string it guards when it goes out of scope.
class WipeOnExit {
public:
    explicit WipeOnExit(std::u16string& text) : m_text(text) {}
    ~WipeOnExit() { SecureWipe(m_text); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    std::u16string& m_text;
};

}  // namespace cofrix
