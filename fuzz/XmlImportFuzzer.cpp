// Feeds arbitrary documents to the XML import, which must refuse or import them without
// reading anything outside the document.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "vault/VaultFormat.h"
#include "xml/TextImport.h"

namespace {

const cofrix::DataStore& KeyedStore() {
    static cofrix::fuzz::QuietSink sink;
    static cofrix::DataStore store("unused", sink);
    static const bool keyed = [] {
        store.InitNewFile();
        store.InitCrypto(cofrix::fuzz::kPassword);
        return true;
    }();
    (void)keyed;
    return store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const cofrix::TextImport import(cofrix::kIconCount);
    // A refused document is an answer like any other: only that nothing breaks matters.
    (void)import.ImportDocument({data, size}, KeyedStore());
    return 0;
}
