// Feeds arbitrary documents to the XML import, which must refuse or import them without
// reading anything outside the document.
#include <cstdint>

#include "vault/DataStore.h"
#include "vault/VaultFormat.h"
#include "xml/TextImport.h"

namespace {

class QuietSink : public cofrix::StoreErrorSink {
public:
    void ShowStoreError(const std::string&, Severity) override {}
    void ReportFileCorrupt() override {}
};

const cofrix::DataStore& KeyedStore() {
    static QuietSink sink;
    static cofrix::DataStore store("unused", sink);
    static const bool keyed = [] {
        store.InitNewFile();
        store.InitCrypto(u"fuzz");
        return true;
    }();
    (void)keyed;
    return store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const cofrix::TextImport import(cofrix::kIconCount);
    (void)import.ImportDocument({data, size}, KeyedStore());
    return 0;
}
