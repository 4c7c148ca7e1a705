/*
 * Exports vaults to XML and imports them back through the command-line tool, checking exit codes,
 * messages and the vault that results. Each test builds small vaults in temporary folders, runs
 * the tool there with its password as input, and reads the saved vault back through Outline. The
 * later import tests are about saving while someone else changes the same file: two tools at once,
 * or a vault renamed into place between the tool's reading and its saving. ImportWhileReplaced
 * makes that second case repeatable by holding the folder's lock until the replacement is done.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <thread>

#include "cli/CliRunner.h"
#include "support/TempDir.h"
#include "vault/FolderLock.h"
#include "vault/VaultFixtures.h"
#include "xml/TextImport.h"

namespace cofrix::test {
namespace {

namespace fs = std::filesystem;

// Two categories with three items in all, the counts that the import message and the outlines
// below rely on. The "&" and "<co>" in the first description are there to need escaping in XML.
std::vector<PlainCategory> SampleVault() {
    return {
        {u"Bank", 1, {{.description = u"Giro & <co>", .info = {u"DE00"}, .note = u"n", .icon = 3}}},
        {u"Web", 2, {{.description = u"Mail", .type = 3}, {.description = u"Shop", .type = 3}}},
    };
}

std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

struct Folder {
    // The member dir is declared below but is already constructed when this body runs, so the
    // vault can be written into it.
    Folder() { WriteDesktopVault(dir / "v.pnd", u"pw", SampleVault()); }
    TempDir dir;
};

// Categories and item counts of a vault, read back with its password.
std::vector<std::pair<std::u16string, std::size_t>> Outline(const fs::path& file) {
    auto vault = LoadDesktopVault(file, u"pw");
    EXPECT_EQ(vault->result, LoadResult::Success);
    // A list of pairs and not a map: an import may add a second category of the same name, and
    // both have to show.
    std::vector<std::pair<std::u16string, std::size_t>> outline;
    for (const auto& category : vault->tree.Nodes()) {
        // Categories come in tree order. Tests where that order depends on timing or merging sort
        // the result first.
        outline.emplace_back(category->name, category->items.size());
    }
    return outline;
}

TEST(CliExport, WritesTheVaultAndWarnsThatItIsNotEncrypted) {
    Folder folder;
    // Relative names are resolved in the folder given as the last argument, so v.pnd and out.xml
    // are both in the test's own folder.
    const CliRun run =
        RunCli({"export", "v.pnd", "out.xml", "--encoding", "big5"}, "pw\n", folder.dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("NOT encrypted"), std::string::npos) << run.err;
    // The password came in as input and must not be echoed in any message.
    EXPECT_EQ(run.err.find("pw"), std::string::npos);
    const std::string document = Slurp(folder.dir / "out.xml");
    // rfind with position 0 can match only at the start, so this asks whether the document begins
    // with the declaration. The name is given as "big5" and written in its standard spelling
    // "Big5".
    EXPECT_EQ(document.rfind("<?xml version=\"1.0\" encoding=\"Big5\"?>\n", 0), 0u) << document;
    EXPECT_NE(document.find("<Description>Giro &amp; &lt;co&gt;</Description>"), std::string::npos);
}

TEST(CliExport, FailuresLeaveNoFile) {
    // Exit codes tell the kinds of failure apart: 2 for a wrong password, 64 for a wrong command
    // line, 1 for the other failures here.
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        int exitCode;
        std::string error;
    } cases[] = {
        {"wrong password", {"export", "v.pnd", "out.xml"}, "nope\n", 2, "wrong password"},
        {"no password", {"export", "v.pnd", "out.xml"}, "", 1, "no password given"},
        {"unknown encoding",
         {"export", "v.pnd", "out.xml", "--encoding", "x-none"},
         "pw\n",
         1,
         "'x-none' is not a supported encoding name."},
        {"missing vault", {"export", "none.pnd", "out.xml"}, "pw\n", 1, "none.pnd"},
        {"encoding without a name",
         {"export", "v.pnd", "out.xml", "--encoding"},
         "pw\n",
         64,
         "usage"},
        {"no output", {"export", "v.pnd"}, "pw\n", 64, "usage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each row, so that an out.xml left by one failure could not be blamed
        // on the next.
        Folder folder;
        const CliRun run = RunCli(c.args, c.input, folder.dir.path());
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(folder.dir / "out.xml"));
    }
}

// Each run reads the vault, adds its category and saves. If the later save ignored the earlier
// one, Alpha or Beta would be lost.
TEST(CliImport, TwoRunsAtOnceKeepBothRunsCategories) {
    TempDir sources;
    WriteDesktopVault(sources / "a.pnd", u"pw", {{u"Alpha", 1, {{.description = u"a"}}}});
    WriteDesktopVault(sources / "b.pnd", u"pw", {{u"Beta", 2, {{.description = u"b"}}}});
    for (const char* name : {"a", "b"}) {
        const std::string vault = std::string(name) + ".pnd";
        const std::string xml = std::string(name) + ".xml";
        ASSERT_EQ(RunCli({"export", vault, xml}, "pw\n", sources.path()).exitCode, 0);
    }
    // Whether the two runs overlap depends on timing, so the race is tried 15 times on a new vault
    // each time.
    for (int round = 0; round < 15; ++round) {
        SCOPED_TRACE(round);
        Folder folder;
        auto import = [&](const char* xml) {
            return RunCli({"import", "v.pnd", (sources / xml).string()}, "pw\n", folder.dir.path());
        };
        // launch::async forces a thread for each run. With the default policy both could be
        // deferred until get() and would then run one after the other.
        auto first = std::async(std::launch::async, import, "a.xml");
        auto second = std::async(std::launch::async, import, "b.xml");
        const CliRun a = first.get();
        const CliRun b = second.get();
        ASSERT_EQ(a.exitCode, 0) << a.err;
        ASSERT_EQ(b.exitCode, 0) << b.err;
        auto outline = Outline(folder.dir / "v.pnd");
        // Which run saves last is open, and with it the order of the categories. Exactly four
        // entries must remain, none lost and none doubled.
        std::sort(outline.begin(), outline.end());
        EXPECT_EQ(outline, (std::vector<std::pair<std::u16string, std::size_t>>{
                               {u"Alpha", 1}, {u"Bank", 1}, {u"Beta", 1}, {u"Web", 2}}));
    }
}

TEST(CliImport, AddsTheCategoriesAndSaves) {
    Folder folder;
    ASSERT_EQ(RunCli({"export", "v.pnd", "out.xml"}, "pw\n", folder.dir.path()).exitCode, 0);
    const CliRun run = RunCli({"import", "v.pnd", "out.xml"}, "pw\n", folder.dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "imported 2 categories, 3 items\n");
    // Importing a vault's own export does not match categories by name: the two imported ones are
    // appended after the two already there. The order is fixed here, so the outline is not sorted.
    EXPECT_EQ(Outline(folder.dir / "v.pnd"),
              (std::vector<std::pair<std::u16string, std::size_t>>{
                  {u"Bank", 1}, {u"Web", 2}, {u"Bank", 1}, {u"Web", 2}}));
    EXPECT_TRUE(fs::exists(folder.dir / "v.bak"));
}

TEST(CliImport, RefusedFilesLeaveTheVaultAsItWas) {
    // A foreign root element only gives a message and exit code 0, while a faulty CofrixItems
    // document is an error. In the last row category "a" is valid and the fault comes in "b", on
    // the third line of the document, yet "a" must not be imported either.
    const struct {
        const char* name;
        std::string document;
        int exitCode;
        std::string error;
    } cases[] = {
        {"another root", "<Other/>", 0, "the root element is not CofrixItems; nothing imported"},
        {"no Version", "<CofrixItems/>", 1, "the CofrixItems element has no Version attribute"},
        {"not well-formed", "<CofrixItems Version=\"1\">", 1, "in.xml: "},
        {"item without Type",
         "<CofrixItems Version=\"1\">\n<Category Name=\"a\" Icon=\"0\"/>\n"
         "<Category Name=\"b\" Icon=\"0\"><Item Icon=\"1\"/></Category></CofrixItems>",
         1, "in.xml: Line 3: the \"Item\" element has no \"Type\" attribute."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        // The temporary stream is closed at the end of this statement, so the document is complete
        // on disk before the tool starts.
        std::ofstream(folder.dir / "in.xml", std::ios::binary) << c.document;
        const std::string before = Slurp(folder.dir / "v.pnd");
        const CliRun run = RunCli({"import", "v.pnd", "in.xml"}, "pw\n", folder.dir.path());
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_EQ(Slurp(folder.dir / "v.pnd"), before);
        EXPECT_FALSE(fs::exists(folder.dir / "v.bak"));
    }
}

// Whether another process has `folder` itself open: cofrix-cli does so only to take the lock
// on it, which a save takes after the vault was read.
bool OpenedElsewhere(const fs::path& folder) {
    // This process must be left out because it holds the folder's lock itself while it waits.
    const std::string self = std::to_string(::getpid());
    // Processes come and go while they are looked at: every step may fail.
    std::error_code error;
    // A default-constructed iterator is the end of every directory, so the one end serves this
    // loop and the inner one.
    for (fs::directory_iterator process("/proc", error), end; !error && process != end;
         process.increment(error)) {
        const std::string pid = process->path().filename().string();
        // Only the entries of /proc with all-digit names are processes.
        if (pid == self || pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // A separate error code, so that a process that has gone or may not be inspected ends only
        // the inner loop and not the whole search.
        std::error_code fdError;
        for (fs::directory_iterator fd(process->path() / "fd", fdError); !fdError && fd != end;
             fd.increment(fdError)) {
            std::error_code gone;
            // The link holds the resolved absolute path, so folder must be canonical to match. A
            // failed read gives an empty path, which matches nothing.
            if (fs::read_symlink(fd->path(), gone) == folder) {
                return true;
            }
        }
    }
    return false;
}

// Runs `import` of `xml` into `folder`/v.pnd, and `replace` once the tool has read the vault
// and waits for the folder's lock to save it.
CliRun ImportWhileReplaced(const fs::path& folder, const fs::path& xml, const std::string& input,
                           const std::function<void()>& replace) {
    // Taken before the tool starts, so that its save cannot get through early. The optional lets
    // the lock be released in mid-function.
    std::optional<FolderLock> lock(std::in_place, folder);
    EXPECT_FALSE(lock->Error());
    auto import = std::async(std::launch::async, [&] {
        return RunCli({"import", "v.pnd", xml.string()}, input, folder);
    });
    bool waiting = false;
    // At most 1000 tries with 10 ms between them, so about ten seconds before the wait is given
    // up.
    for (int tries = 0; tries < 1000 && !waiting; ++tries) {
        waiting = OpenedElsewhere(folder);
        if (!waiting) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The function must go on even if this fails. Leaving early would destroy the future before
    // the lock, and its destructor would wait for a tool that is itself waiting for the lock.
    EXPECT_TRUE(waiting);
    replace();
    // Only after the replacement is in place: once the lock is free the tool goes on to save and
    // must find the other vault.
    lock.reset();
    return import.get();
}

TEST(CliImport, AnotherVaultRenamedOntoTheFileMeanwhileIsMergedKeepingOurs) {
    TempDir sources;
    WriteDesktopVault(sources / "a.pnd", u"pw", {{u"Alpha", 1, {{.description = u"a"}}}});
    ASSERT_EQ(RunCli({"export", "a.pnd", "a.xml"}, "pw\n", sources.path()).exitCode, 0);
    const std::vector<PlainCategory> phone{{u"Phone", 4, {{.description = u"PIN"}}}};
    // The replacing vault shares no entry with ours, so what it lacks must not be taken as
    // deleted; even the empty one removes nothing. With another password the tool needs a second
    // input line to open it.
    const struct {
        const char* name;
        std::u16string password;
        std::vector<PlainCategory> theirs;
        std::string input;
        std::vector<std::pair<std::u16string, std::size_t>> merged;
    } cases[] = {
        {"same password",
         u"pw",
         phone,
         "pw\n",
         {{u"Alpha", 1}, {u"Bank", 1}, {u"Phone", 1}, {u"Web", 2}}},
        {"another password",
         u"other",
         phone,
         "pw\nother\n",
         {{u"Alpha", 1}, {u"Bank", 1}, {u"Phone", 1}, {u"Web", 2}}},
        {"empty", u"pw", {}, "pw\n", {{u"Alpha", 1}, {u"Bank", 1}, {u"Web", 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        // OpenedElsewhere compares with resolved paths, so a symbolic link in the temporary path
        // would keep it from ever matching.
        const fs::path where = fs::canonical(folder.dir.path());
        const CliRun run = ImportWhileReplaced(where, sources / "a.xml", c.input, [&] {
            // Written outside: a save in the folder would wait for the lock held meanwhile.
            WriteDesktopVault(sources / "incoming.pnd", c.password, c.theirs);
            fs::rename(sources / "incoming.pnd", where / "v.pnd");
        });

        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("v.pnd was replaced by another vault; both were merged, keeping "
                               "everything each held\n"),
                  std::string::npos)
            << run.out;
        // Outline opens the result with "pw", so in the second row too the merged vault has to
        // keep our password and not the one of the replacing vault.
        auto outline = Outline(where / "v.pnd");
        std::sort(outline.begin(), outline.end());
        EXPECT_EQ(outline, c.merged);
    }
}

TEST(CliImport, MostEntriesDeletedMeanwhileGoButOursIsKeptBesideTheFile) {
    TempDir sources;
    WriteDesktopVault(sources / "a.pnd", u"pw", {{u"Alpha", 1, {{.description = u"a"}}}});
    ASSERT_EQ(RunCli({"export", "a.pnd", "a.xml"}, "pw\n", sources.path()).exitCode, 0);
    TempDir dir;
    const fs::path where = fs::canonical(dir.path());
    // Five items here and one from the import make the six of the message. The replacing vault
    // keeps only Giro, so four of the six count as deleted.
    std::vector<PlainItem> five;
    for (const char16_t* name : {u"Giro", u"Visa", u"Amex", u"Loan", u"Safe"}) {
        five.push_back({.description = name});
    }
    WriteDesktopVault(where / "v.pnd", u"pw", {{u"Bank", 1, five}});

    const CliRun run = ImportWhileReplaced(where, sources / "a.xml", "pw\n", [&] {
        WriteDesktopVault(sources / "incoming.pnd", u"pw", {{u"Bank", 1, {five[0]}}});
        fs::rename(sources / "incoming.pnd", where / "v.pnd");
    });

    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(where)) {
        // The rest of the name is not fixed, so the copy is found by how its name starts.
        if (entry.path().filename().string().starts_with("v (not merged ")) {
            copies.push_back(entry.path());
        }
    }
    // An assertion and not an expectation, because copies[0] is used below.
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NE(run.out.find("changes made elsewhere deleted 4 of the 6 items; the vault as it was "
                           "is kept in ./" +
                           copies[0].filename().string() + "\n"),
              std::string::npos)
        << run.out;
    // The deletions are carried out, but the imported category, which the other side never had,
    // stays.
    auto outline = Outline(where / "v.pnd");
    std::sort(outline.begin(), outline.end());
    EXPECT_EQ(outline,
              (std::vector<std::pair<std::u16string, std::size_t>>{{u"Alpha", 1}, {u"Bank", 1}}));
    // The copy has Alpha as well as all five bank items: it is our vault with the import already
    // added, before the merge took anything away.
    auto kept = Outline(copies[0]);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept,
              (std::vector<std::pair<std::u16string, std::size_t>>{{u"Alpha", 1}, {u"Bank", 5}}));
}

}  // namespace
}  // namespace cofrix::test
