// Feeds arbitrary bytes to the protected file's reader: the header's checks, the header check
// and the opening of the body under a fixed key in place of the derivation (a derivation per
// input would be the whole run), then the image inside as the stores read it.
#include <cstdint>
#include <numeric>
#include <span>
#include <string>

#include "vault/BinaryIo.h"
#include "vault/Envelope.h"
#include "vault/PasswordCheck.h"
#include "vault/VaultContent.h"
#include "vault/VaultKey.h"

namespace {

// K of the seed from fuzz/make_seeds.py: the bytes 0, 1, ... 63.
std::array<std::uint8_t, cofrix::kEnvelopeKeyLen> FixedKey() {
    std::array<std::uint8_t, cofrix::kEnvelopeKeyLen> key{};
    std::iota(key.begin(), key.end(), std::uint8_t{0});
    return key;
}

class CountingSink : public cofrix::VaultBodySink {
public:
    void OnCategory(std::u16string, std::int32_t) override { ++m_seen; }
    void OnItem(cofrix::ItemRecord&) override { ++m_seen; }

private:
    std::size_t m_seen = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cofrix;
    const std::span<const std::uint8_t> file(data, size);
    VaultHeader header;
    try {
        header = VaultHeader::Read(file);
    } catch (const FileFormatError&) {
        return 0;
    }
    EnvelopeHeader fields;
    if (!header.IsProtected() || EnvelopeHeader::Parse(file, fields) || !header.Kdf()) {
        return 0;
    }
    static const auto kKey = FixedKey();
    const VaultKey key(HashPassword(u"fuzz"),
                       EnvelopeKey::FromBytes(kKey, fields.salt, fields.kdf));
    if (!header.OpenedBy(key)) {
        return 0;
    }
    Bytes image;
    if (key.Envelope()->Open(file, image)) {
        return 0;
    }
    try {
        CountingSink sink;
        (void)ReadVaultFile(file, Engine::Device, key, sink);
    } catch (const FileFormatError&) {
    }
    return 0;
}
