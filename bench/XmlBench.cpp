// Export and import of a 10,000-item vault through the XML exchange, beside the floor of the
// same run: libxml2 writing the same document from texts already in the clear, and parsing it
// into a tree, with no vault work (no cipher, no checks, no records).
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xmlwriter.h>

#include <string>
#include <vector>

#include "vault/TextConvert.h"
#include "vault/Vault.h"
#include "vault/VaultFixtures.h"
#include "xml/TextExport.h"
#include "xml/TextImport.h"

namespace {

using namespace cofrix;

// At 50 items to a category this makes 200 categories.
constexpr int kItems = 10000;
constexpr int kItemsPerCategory = 50;
// BM_Import hands this count to the importer. The icons in SampleVault run from 0 to 45, so each
// of them lies below it; a wider icon range there needs a larger count here.
constexpr int kIconCount = 46;

// Decimal digits are ASCII, so widening them one char at a time already gives valid UTF-16.
std::u16string Number(int n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// Every field filled the way people fill them; every other item has a note, some with
// Japanese text so that the Shift_JIS runs have something to convert.
std::vector<test::PlainCategory> SampleVault() {
    std::vector<test::PlainCategory> categories;
    for (int i = 0; i < kItems; ++i) {
        // Item 0 passes this test too, so a category exists before the first use of back(). Items
        // 0 to 49 go into "Category 0", item 50 opens "Category 1".
        if (i % kItemsPerCategory == 0) {
            categories.push_back({u"Category " + Number(i / kItemsPerCategory), 1, {}});
        }
        // The card number keeps four last digits through the modulo: item 7 ends in 1007, item
        // 8999 in 9999, and item 9000 starts again at 1000. The "&" and "<24h>" texts make the XML
        // writer escape something.
        test::PlainItem item{
            .description = u"Item " + Number(i) + u" & account",
            .info = {u"4111 1111 1111 " + Number(1000 + i % 9000), u"pin" + Number(i), u"12/2030",
                     u"5000", u"https://bank.example/?id=" + Number(i), u"+49 30 1234",
                     u"Service <24h>"},
            .note = i % 2 ? u""
                          : u"A note that says something useful about item " + Number(i) +
                                u"; 暗証番号は別の所に保管。",
            .type = static_cast<std::int16_t>(i % 5),
            .icon = static_cast<std::int16_t>(i % 46)};
        categories.back().items.push_back(item);
    }
    return categories;
}

// The sample items as records of a real store, built once in the constructor. The store gets its
// password before any item is made, because MakeItem works through that store. The benchmarks here
// export to memory and import from memory, so they never ask it to save to its path.
struct KeyedVault {
    KeyedVault() : store("unused.pnd", sink) {
        store.InitNewFile();
        store.InitCrypto(u"bench");
        for (const auto& category : SampleVault()) {
            Vault::Category& node = tree.InsertCategory(category.name, category.icon);
            for (const auto& item : category.items) {
                tree.InsertItem(node, test::MakeItem(store, item));
            }
        }
    }
    // Declared before the store, whose constructor is handed the sink: members are built in this
    // order and destroyed in reverse, so the sink outlives the store.
    test::RecordingSink sink;
    DataStore store;
    Vault tree;
};

// Built on the first call and then kept for the whole run. Callers reach it before their timed
// loop, so building 10,000 records is not counted in a measurement.
KeyedVault& SharedVault() {
    static KeyedVault vault;
    return vault;
}

// The benchmark's argument is an index into XmlEncoding::Types, so the Arg values registered below
// depend on the order of that table.
std::string EncodingAt(const benchmark::State& state) {
    return std::string(XmlEncoding::Types[static_cast<std::size_t>(state.range(0))]);
}

// The pointer lives no longer than the string. With a literal, X("Item") points into a temporary
// that lasts until the end of the full expression, which is enough for the libxml2 call it is
// passed to but not for storing the pointer.
const xmlChar* X(const std::string& text) {
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

// Write callback for libxml2, which expects the number of bytes taken; a negative result would
// mean failure.
int AppendTo(void* out, const char* data, int size) {
    static_cast<std::string*>(out)->append(data, static_cast<std::size_t>(size));
    return size;
}

// The floor of an export: the same elements written from UTF-8 texts prepared beforehand.
void BM_ExportFloor(benchmark::State& state) {
    const auto vault = SampleVault();
    struct Row {
        std::string icon, type;
        std::vector<std::string> fields;
    };
    // All conversion to UTF-8 and all number formatting happens here, ahead of the timed loop, so
    // that the loop measures the writer alone.
    std::vector<std::pair<std::string, std::vector<Row>>> prepared;
    for (const auto& category : vault) {
        auto& rows = prepared.emplace_back(ToUtf8(category.name), std::vector<Row>{}).second;
        for (const auto& item : category.items) {
            Row row{std::to_string(item.icon), std::to_string(item.type), {}};
            row.fields.push_back(ToUtf8(item.description));
            for (const auto& info : item.info) {
                row.fields.push_back(ToUtf8(info));
            }
            // Pushed last because the loop below reads by position: 0 is the description, 1 to 7
            // the info texts, 8 the note.
            row.fields.push_back(ToUtf8(item.note));
            rows.push_back(std::move(row));
        }
    }
    const std::string declared = XmlEncoding::DeclaredName(EncodingAt(state));
    static const std::string kNames[] = {"Description", "Info1", "Info2", "Info3",
                                         "Info4",       "Info5", "Info6", "Info7"};
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out;
        // No close callback is needed, since the target is a local string. The writer owns the
        // output buffer and frees it with itself.
        xmlTextWriterPtr w =
            xmlNewTextWriter(xmlOutputBufferCreateIO(AppendTo, nullptr, &out, nullptr));
        xmlTextWriterSetIndent(w, 1);
        xmlTextWriterSetIndentString(w, X("  "));
        // Without an encoding libxml2 writes UTF-8 and leaves the encoding out of the declaration;
        // with a name it also converts the output.
        xmlTextWriterStartDocument(w, nullptr, state.range(0) == 0 ? nullptr : declared.c_str(),
                                   nullptr);
        xmlTextWriterStartElement(w, X("CofrixItems"));
        xmlTextWriterWriteAttribute(w, X("Version"), X("350"));
        for (const auto& [name, rows] : prepared) {
            xmlTextWriterStartElement(w, X("Category"));
            xmlTextWriterWriteAttribute(w, X("Name"), X(name));
            xmlTextWriterWriteAttribute(w, X("Icon"), X("1"));
            for (const auto& row : rows) {
                xmlTextWriterStartElement(w, X("Item"));
                xmlTextWriterWriteAttribute(w, X("Icon"), X(row.icon));
                xmlTextWriterWriteAttribute(w, X("Type"), X(row.type));
                for (std::size_t f = 0; f < 8; ++f) {
                    xmlTextWriterWriteElement(w, X(kNames[f]), X(row.fields[f]));
                }
                xmlTextWriterStartElement(w, X("Note"));
                // Unlike the fields above, the note goes out as CDATA, so its characters are not
                // escaped.
                xmlTextWriterWriteCDATA(w, X(row.fields[8]));
                xmlTextWriterEndElement(w);
                xmlTextWriterEndElement(w);
            }
            xmlTextWriterEndElement(w);
        }
        xmlTextWriterEndDocument(w);
        xmlFreeTextWriter(w);
        // Read only after the writer is freed, which flushes what is still buffered into the
        // string.
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_Export(benchmark::State& state) {
    KeyedVault& vault = SharedVault();
    const TextExport exporter(EncodingAt(state));
    std::size_t bytes = 0;
    for (auto _ : state) {
        Bytes document;
        // SkipWithError does not leave the loop by itself, hence the break.
        if (!exporter.ToBytes(vault.tree, vault.store, document).Succeeded()) {
            state.SkipWithError("export failed");
            break;
        }
        bytes = document.size();
        // Inside the loop, so wiping the clear text counts towards the measured export time.
        SecureWipe(document);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// Gives both import benchmarks the same input for a given encoding, made before their timed loops.
// A failed export throws, as there would be nothing to parse.
Bytes ExportedDocument(const std::string& encoding) {
    Bytes document;
    if (!TextExport(encoding)
             .ToBytes(SharedVault().tree, SharedVault().store, document)
             .Succeeded()) {
        throw std::runtime_error("the vault could not be exported");
    }
    return document;
}

// The floor of an import: libxml2 parsing the exported document into a tree and freeing it.
void BM_ImportFloor(benchmark::State& state) {
    const Bytes document = ExportedDocument(EncodingAt(state));
    for (auto _ : state) {
        // No encoding is passed, so the parser takes it from the document's own declaration.
        // NODICT keeps names out of a shared dictionary, so they are allocated with the tree and
        // freed with it.
        xmlDocPtr doc = xmlReadMemory(reinterpret_cast<const char*>(document.data()),
                                      static_cast<int>(document.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NODICT);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
}

void BM_Import(benchmark::State& state) {
    const Bytes document = ExportedDocument(EncodingAt(state));
    const TextImport importer(kIconCount);
    for (auto _ : state) {
        // The result is destroyed at the end of each pass, so releasing the imported items is
        // timed as well, like xmlFreeDoc in the floor.
        ImportResult result = importer.ImportDocument(document, SharedVault().store);
        if (result.outcome != ImportResult::Outcome::Imported) {
            state.SkipWithError("import failed");
            break;
        }
        benchmark::DoNotOptimize(result.categories.data());
    }
}

// 0: "(Default)", UTF-8; 5: "Shift-JIS", through iconv.
BENCHMARK(BM_ExportFloor)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportFloor)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
