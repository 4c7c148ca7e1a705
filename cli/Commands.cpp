/*
 * Carries out the command-line actions on a vault file: counting its contents, dumping it as JSON,
 * writing it anew to another file, and protecting it in place. Each Run function first strips its
 * options from a copy of the arguments or checks their number, and returns the exit code, through
 * Usage or Fail when something stops it. Apart from info, they ask for the password, open the file
 * with the desktop or the device engine, and work on the opened store and its tree. The two
 * engines report failure differently, one by bool and an error sink, the other by error codes, so
 * each command has a branch for each.
 */
#include "cli/Commands.h"

#include <algorithm>
#include <iostream>
#include <nlohmann/json.hpp>
#include <utility>

#include "cli/VaultOpen.h"
#include "vault/FieldCipher.h"
#include "vault/TextConvert.h"
#include "vault/VaultBody.h"
#include "vault/VaultKey.h"

namespace cofrix::cli {

namespace {

using Json = nlohmann::ordered_json;

// Splits "--engine NAME" off the arguments.
bool TakeEngine(Arguments& args, Engine& engine) {
    // Set before the search, so that without the option the desktop engine is used. False means a
    // missing or unknown name, and the caller then prints its usage.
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
        // Removes the option and its value, then returns at once, as the indices have shifted. A
        // second "--engine" therefore stays in the arguments and makes the caller's count wrong,
        // which ends in the usage text.
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                   args.begin() + static_cast<std::ptrdiff_t>(i + 2));
        return true;
    }
    return true;
}

// The format resave writes: IN's own unless told.
enum class Format { Kept, Protected, Old };

// Splits "--format protected|3.50" off the arguments.
bool TakeFormat(Arguments& args, Format& format) {
    // Works like TakeEngine: no option leaves Kept, and a missing or unknown value returns false
    // with the arguments untouched.
    format = Format::Kept;
    const auto flag = std::find(args.begin(), args.end(), "--format");
    if (flag == args.end()) {
        return true;
    }
    if (flag + 1 == args.end()) {
        return false;
    }
    if (*(flag + 1) == "protected") {
        format = Format::Protected;
    } else if (*(flag + 1) == "3.50") {
        format = Format::Old;
    } else {
        return false;
    }
    // Comes after the value has been compared, because erasing invalidates the iterator.
    args.erase(flag, flag + 2);
    return true;
}

// The keys OUT is written with. A protected IN keeps its own (no derivation, a new nonce at
// the save); protecting an old IN derives under a new salt.
std::unique_ptr<VaultKey> TargetKey(const VaultKey& source, Format format,
                                    std::u16string_view password, std::error_code& error) {
    // Kept follows the source: a protected IN gives a protected OUT, an old IN an old one. An
    // explicit Protected or Old overrides that, so a protected IN with "3.50" falls through to
    // Create without KDF parameters.
    const bool protect =
        format == Format::Protected || (format == Format::Kept && source.IsProtected());
    if (protect && source.IsProtected()) {
        return source.Clone();
    }
    // Null on failure, with the reason in error, so callers test the pointer before they move it
    // into a store.
    return VaultKey::Create(password, protect ? std::optional(KdfParams{}) : std::nullopt, error);
}

void WarnReadable(const std::filesystem::path& file) {
    std::cerr << "cofrix-cli: warning: " << file.string()
              << " is in the format 3.50: anyone with a copy of it can read it without the "
                 "password.\n";
}

// One entry per item type, in order. A type without custom labels becomes null rather than being
// left out, so that an entry's position remains the type's number.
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

// Shared by both engines: the caller passes a decrypt function that hides the different
// DecryptString signatures, one taking a span, the other a pointer and a length.
template <class Decrypt>
Json DescribeItem(const ItemRecordView& item, Decrypt decrypt) {
    Json info = Json::array();
    for (const auto& block : item.info) {
        info.push_back(ToUtf8(decrypt(block)));
    }
    Json out;
    out["description"] = ToUtf8(decrypt(item.desc));
    out["type"] = item.type;
    out["icon"] = item.icon;
    out["info"] = info;
    // An item with no note gives an empty text without calling the cipher. The length below is the
    // record's own figure, not the length of the text shown.
    out["note"] = item.noteLength > 0 ? ToUtf8(decrypt(item.note)) : "";
    out["noteLength"] = item.noteLength;
    out["fileTime"] = item.modifyDate;
    return out;
}

// The JSON has the same shape and key order as DumpDevice's, so the dumps of one file by both
// engines can be compared. A change to the keys belongs in both.
Json DumpDesktop(DesktopVault& vault) {
    Json categories = Json::array();
    for (const auto& category : vault.tree.Nodes()) {
        Json items = Json::array();
        for (const auto& item : category->items) {
            items.push_back(DescribeItem(
                item->record->View(),
                [&](std::span<const std::uint8_t> b) { return vault.store.DecryptString(b); }));
        }
        categories.push_back(
            Json{{"name", ToUtf8(category->name)}, {"icon", category->icon}, {"items", items}});
    }
    return Json{{"version", vault.store.Version()},
                {"categories", categories},
                {"fieldDescriptions", DescribeLabels(vault.store.GetFieldDescriptions())}};
}

Json DumpDevice(DeviceVault& vault) {
    Json categories = Json::array();
    for (const auto& category : vault.tree.Nodes()) {
        Json items = Json::array();
        for (const auto& item : category->items) {
            items.push_back(
                DescribeItem(item->record->View(), [&](std::span<const std::uint8_t> b) {
                    return vault.store.DecryptString(b.data(), b.size());
                }));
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
    // Both callbacks ignore what they are given, so nothing is decrypted or kept.
    void OnCategory(std::u16string, std::int32_t) override { ++categories; }
    void OnItem(ItemRecord&) override { ++items; }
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
        // Works on the whole content and does not move the reader, which then takes the version
        // from the start itself.
        const VaultHeader header = VaultHeader::Read(content);
        const std::int32_t version = in.ReadInt32();
        // Printed before the body is walked, so a file that ends early still shows its version
        // ahead of the error message.
        std::cout << "version: " << version << '\n';
        if (const auto kdf = header.Kdf()) {
            // The header tells how the key is derived; what it seals needs the password.
            std::cout << "kdf: argon2id t=" << kdf->iterations << " memory=" << kdf->memoryKiB
                      << " KiB\n"
                      << "contents: sealed, counted only with the password (dump)\n";
            return 0;
        }
        // Steps over the block between the version and the body, whose size depends on the
        // version. It is not compared with anything, but a wrong size would make ReadVaultBody
        // start at the wrong byte.
        Bytes block(version < kCurrentVersion ? kCheckBlockLen : kHashLen);
        in.ReadBytes(block);
        const FieldCipher anyKey(u"");
        CountingSink counts;
        // No option is taken here: the version alone picks the reader, and versions below the
        // oldest the desktop knows go to the device one.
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
        // The labels line lists the numbers of the types that have custom labels, for example
        // "custom labels: 0 3", or says "none".
        std::cout << (any ? "" : " none") << '\n';
    } catch (const RefusedFile& refused) {
        return Fail({Describe(file, refused.what())});
    } catch (const FileFormatError&) {
        return Fail({Describe(file, "the file ends early")});
    }
    return 0;
}

// Prints clear text to standard output; messages about a failure come instead of the JSON, never
// after part of it, because the output is built whole first.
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
    // Declared after the password, so its destructor runs while the string still exists, on every
    // return below.
    WipeOnExit wipe(*password);
    // Outlives the vault, which is closed at the end of its branch. That works because the JSON
    // holds its own copies of the texts.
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
    // The library's dump throws on strings that are not valid UTF-8, which is why vault texts
    // enter the JSON through ToUtf8.
    std::cout << out.dump(2) << '\n';
    return 0;
}

int RunResave(const Arguments& given) {
    Arguments args = given;
    Engine engine{};
    Format format{};
    // Both options are removed before the count is checked, so they may stand in either order and
    // even after IN and OUT.
    if (!TakeEngine(args, engine) || !TakeFormat(args, format) || args.size() != 2) {
        return Usage("resave [--engine desktop|device] [--format protected|3.50] IN OUT");
    }
    const std::filesystem::path in = args[0];
    const std::filesystem::path out = args[1];
    auto password = AskPassword(args[0]);
    if (!password) {
        return Fail({Describe(in, "no password given")});
    }
    WipeOnExit wipe(*password);
    std::error_code keyError;
    if (engine == Engine::Desktop) {
        DesktopVault source(in);
        if (auto failure = OpenDesktop(source, *password)) {
            return Fail(*failure);
        }
        // Stops before the source's key is dereferenced and before a store for OUT exists.
        if (!source.store.IsLoaded()) {
            return Fail({Describe(in, "cannot be read")});
        }
        auto key = TargetKey(*source.store.Key(), format, *password, keyError);
        if (!key) {
            return Fail({Describe(out, keyError.message())});
        }
        RecordingErrorSink errors;
        DataStore target(out, errors);
        target.InitNewFile();
        target.SetKey(std::move(key));
        // The labels belong to the store and not to the tree, so saving the tree alone would lose
        // them.
        target.GetFieldDescriptions() = source.store.GetFieldDescriptions();
        if (!target.SaveData(source.tree)) {
            return Fail({NamingFile(out, errors.LastError().value_or("cannot be written"))});
        }
        // The save has succeeded by now. These warnings are reported under the backup's name and
        // do not change the exit code.
        for (const auto& warning : errors.Warnings()) {
            std::cerr << "cofrix-cli: " << NamingFile(BackupPathFor(out), warning) << '\n';
        }
    } else {
        DeviceVault source(in);
        if (auto failure = OpenDevice(source, *password)) {
            return Fail(*failure);
        }
        auto key = TargetKey(*source.store.Keys(), format, *password, keyError);
        if (!key) {
            return Fail({Describe(out, keyError.message())});
        }
        device::DeviceStore target(out, BackupPathFor(out));
        // A true result means failure here and for SaveData below, the reverse of the desktop
        // store's SaveData.
        if (target.TakeKey(std::move(key))) {
            return Fail({Describe(out, "cannot set up the cipher")});
        }
        target.InitNewFile();
        target.FieldDescs() = source.store.FieldDescs();
        if (const std::error_code error = target.SaveData(source.tree)) {
            return Fail({DeviceFailureText(target, error)});
        }
    }
    // Follows an explicit "3.50" whatever IN was; with Kept nothing is printed.
    if (format == Format::Old) {
        WarnReadable(out);
    }
    return 0;
}

// Rewrites FILE itself, unlike resave. The steps are open, stop if already protected, derive the
// key, then save through the store that was opened.
int RunProtect(const Arguments& given) {
    Arguments args = given;
    Engine engine{};
    if (!TakeEngine(args, engine) || args.size() != 1) {
        return Usage("protect [--engine desktop|device] FILE");
    }
    const std::filesystem::path file = args[0];
    auto password = AskPassword(args[0]);
    if (!password) {
        return Fail({Describe(file, "no password given")});
    }
    WipeOnExit wipe(*password);
    // Opened first: a wrong password is told before the slow derivation.
    std::optional<DesktopVault> desktop;
    // Only the one for the chosen engine is filled. They stand outside the branches because the
    // opened vault is needed again once the key has been derived.
    std::optional<DeviceVault> device;
    bool already = false;
    if (engine == Engine::Desktop) {
        desktop.emplace(file);
        if (auto failure = OpenDesktop(*desktop, *password)) {
            return Fail(*failure);
        }
        if (!desktop->store.IsLoaded()) {
            return Fail({Describe(file, "cannot be read")});
        }
        already = desktop->store.IsProtected();
    } else {
        device.emplace(file);
        if (auto failure = OpenDevice(*device, *password)) {
            return Fail(*failure);
        }
        already = device->store.IsProtected();
    }
    // Counts as success, and leaves before a key is derived or anything is written.
    if (already) {
        std::cout << file.string() << ": already protected; nothing written\n";
        return 0;
    }
    std::error_code error;
    auto key = VaultKey::Create(*password, KdfParams{}, error);
    if (!key) {
        return Fail({Describe(file, error.message())});
    }
    if (engine == Engine::Desktop) {
        // Drops entries left over from opening, so that what PrintMerges finds after the save
        // comes from the save.
        desktop->synced.clear();
        if (!desktop->store.Protect(desktop->tree, std::move(key))) {
            // LeftAlone's explanation comes first if it has one, then the last error the sink
            // recorded, and a general text if there is neither.
            return Fail(LeftAlone(*desktop).value_or(Failure{
                NamingFile(file, desktop->errors.LastError().value_or("cannot be written"))}));
        }
        for (const auto& warning : desktop->errors.Warnings()) {
            std::cerr << "cofrix-cli: " << NamingFile(BackupPathFor(file), warning) << '\n';
        }
        PrintMerges(*desktop);
    } else {
        auto& store = device->store;
        if (const std::error_code error = store.Protect(device->tree, std::move(key))) {
            return Fail({DeviceFailureText(store, error)});
        }
        if (!store.LastWarnings().empty()) {
            std::cerr << "cofrix-cli: ";
            const char* between = "";
            for (const FileProblem& warning : store.LastWarnings()) {
                // The exchange yields an empty text the first time and a line break afterwards:
                // warnings A and B give "A", a break, then "B", with the program's prefix only
                // once.
                std::cerr << std::exchange(between, "\n") << ProblemText(warning);
            }
            std::cerr << '\n';
        }
    }
    // Reached only when Protect has succeeded in either branch, since each failure has returned
    // above.
    std::cout << file.string() << ": protected; " << BackupPathFor(file).string()
              << " now holds the protected file too\n"
                 "Copies made elsewhere (a sync service's file versions, other backups) still "
                 "hold the old format, which anyone can read: delete them.\n";
    return 0;
}

}  // namespace cofrix::cli
