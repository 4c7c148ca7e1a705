#include "cli/Commands.h"

#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/VaultOpen.h"
#include "vault/FieldCipher.h"
#include "vault/TextConvert.h"
#include "vault/VaultBody.h"

namespace cofrix::cli {

namespace {

using Json = nlohmann::ordered_json;

// Splits "--engine NAME" off the arguments.
bool TakeEngine(Arguments& args, Engine& engine) {
    engine = Engine::Desktop;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--engine") {
            continue;
        }
        if (i + 1 >= args.size()) {
            return false;
        }
        if (args[i + 1] == "desktop") {
            engine = Engine::Desktop;
        } else if (args[i + 1] == "device") {
            engine = Engine::Device;
        } else {
            return false;
        }
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                   args.begin() + static_cast<std::ptrdiff_t>(i + 2));
        return true;
    }
    return true;
}

Json DescribeLabels(const FieldDescriptions& descriptions) {
    Json list = Json::array();
    for (const auto& entry : descriptions) {
        if (!entry) {
            list.push_back(nullptr);
            continue;
        }
        Json labels = Json::array();
        for (const auto& label : *entry) {
            labels.push_back(ToUtf8(label));
        }
        list.push_back(labels);
    }
    return list;
}

template <class Decrypt>
Json DescribeItem(const RawItemRecord& item, Decrypt decrypt) {
    Json info = Json::array();
    for (const auto& block : item.info) {
        info.push_back(ToUtf8(decrypt(block)));
    }
    Json out;
    out["description"] = ToUtf8(decrypt(item.desc));
    out["type"] = item.type;
    out["icon"] = item.icon;
    out["info"] = info;
    out["note"] = item.noteLength > 0 ? ToUtf8(decrypt(item.note)) : "";
    out["noteLength"] = item.noteLength;
    out["fileTime"] = item.modifyDate;
    return out;
}

Json DumpDesktop(DesktopVault& vault) {
    Json categories = Json::array();
    for (const auto& category : vault.model.Categories()) {
        Json items = Json::array();
        for (const auto& item : category.items) {
            BinaryWriter record;
            item->Store(record);
            BinaryReader reader(record.Buffer());
            RawItemRecord raw;
            ReadItemRecord(reader, ItemReadRuleFor(Engine::Desktop, kCurrentVersion), raw);
            items.push_back(DescribeItem(raw, [&](std::span<const std::uint8_t> b) {
                return vault.store.DecryptString(b);
            }));
            raw.Wipe();
        }
        categories.push_back(
            Json{{"name", ToUtf8(category.name)}, {"icon", category.icon}, {"items", items}});
    }
    return Json{{"version", vault.store.Version()},
                {"categories", categories},
                {"fieldDescriptions", DescribeLabels(vault.store.GetFieldDescriptions())}};
}

Json DumpDevice(DeviceVault& vault) {
    Json categories = Json::array();
    for (const auto& category : vault.tree.Categories()) {
        Json items = Json::array();
        for (const auto& item : category->items) {
            RawItemRecord raw = item.record->ToRaw();
            items.push_back(DescribeItem(raw, [&](std::span<const std::uint8_t> b) {
                return vault.store.DecryptString(b.data(), b.size());
            }));
            raw.Wipe();
        }
        categories.push_back(
            Json{{"name", ToUtf8(category->name)}, {"icon", category->icon}, {"items", items}});
    }
    return Json{{"version", vault.store.Version()},
                {"categories", categories},
                {"fieldDescriptions", DescribeLabels(vault.store.FieldDescs())}};
}

// Counts what a file holds without its password: the layout can be walked with any key.
class CountingSink : public VaultBodySink {
public:
    void OnCategory(std::u16string, std::int32_t) override { ++categories; }
    void OnItem(RawItemRecord&) override { ++items; }
    int categories = 0;
    long items = 0;
};

}  // namespace

int RunInfo(const Arguments& args) {
    if (args.size() != 1) {
        return Usage("info FILE");
    }
    const std::filesystem::path file = args[0];
    Bytes content;
    if (auto error = ReadWholeFile(file, content)) {
        return Fail({Describe(file, error.message())});
    }
    BinaryReader in(content);
    try {
        const std::int32_t version = in.ReadInt32();
        std::cout << "version: " << version << '\n';
        Bytes header(version < kCurrentVersion ? kCheckBlockLen : kHashLen);
        in.ReadBytes(header);
        const FieldCipher anyKey(u"");
        CountingSink counts;
        const Engine engine = version < kOldestDesktopVersion ? Engine::Device : Engine::Desktop;
        const FieldDescriptions labels = ReadVaultBody(in, version, engine, anyKey, counts);
        std::cout << "categories: " << counts.categories << '\n'
                  << "items: " << counts.items << '\n';
        std::cout << "custom labels:";
        bool any = false;
        for (std::size_t type = 0; type < labels.size(); ++type) {
            if (labels[type]) {
                std::cout << ' ' << type;
                any = true;
            }
        }
        std::cout << (any ? "" : " none") << '\n';
    } catch (const FileFormatError&) {
        return Fail({Describe(file, "the file ends early")});
    }
    return 0;
}

int RunDump(const Arguments& given) {
    Arguments args = given;
    Engine engine{};
    if (!TakeEngine(args, engine) || args.size() != 1) {
        return Usage("dump [--engine desktop|device] FILE");
    }
    auto password = AskPassword(args[0]);
    if (!password) {
        return Fail({Describe(args[0], "no password given")});
    }
    WipeOnExit wipe(*password);
    Json out;
    if (engine == Engine::Desktop) {
        DesktopVault vault(args[0]);
        if (auto failure = OpenDesktop(vault, *password)) {
            return Fail(*failure);
        }
        out = DumpDesktop(vault);
    } else {
        DeviceVault vault(args[0]);
        if (auto failure = OpenDevice(vault, *password)) {
            return Fail(*failure);
        }
        out = DumpDevice(vault);
    }
    std::cout << out.dump(2) << '\n';
    return 0;
}

int RunResave(const Arguments& given) {
    Arguments args = given;
    Engine engine{};
    if (!TakeEngine(args, engine) || args.size() != 2) {
        return Usage("resave [--engine desktop|device] IN OUT");
    }
    const std::filesystem::path in = args[0];
    const std::filesystem::path out = args[1];
    auto password = AskPassword(args[0]);
    if (!password) {
        return Fail({Describe(in, "no password given")});
    }
    WipeOnExit wipe(*password);
    if (engine == Engine::Desktop) {
        DesktopVault source(in);
        if (auto failure = OpenDesktop(source, *password)) {
            return Fail(*failure);
        }
        RecordingErrorSink errors;
        DataStore target(out, errors);
        target.InitNewFile();
        target.InitCrypto(*password);
        target.GetFieldDescriptions() = source.store.GetFieldDescriptions();
        if (!target.SaveData(source.model)) {
            return Fail({NamingFile(out, errors.LastError().value_or("cannot be written"))});
        }
        for (const auto& warning : errors.Warnings()) {
            std::cerr << "cofrix-cli: " << NamingFile(BackupPathFor(out), warning) << '\n';
        }
    } else {
        DeviceVault source(in);
        if (auto failure = OpenDevice(source, *password)) {
            return Fail(*failure);
        }
        device::DeviceStore target(out, BackupPathFor(out));
        if (target.InitCrypto(*password)) {
            return Fail({Describe(out, "cannot set up the cipher")});
        }
        target.InitNewFile();
        target.FieldDescs() = source.store.FieldDescs();
        if (!target.SaveData(source.tree)) {
            const std::string& text = target.LastFailureText();
            return Fail({text.empty()
                             ? Describe(out, std::strerror(static_cast<int>(target.LastError())))
                             : NamingFile(out, text)});
        }
    }
    return 0;
}

}  // namespace cofrix::cli
