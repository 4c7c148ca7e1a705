/*
 * Runs the merge command on two small vaults that share one category and disagree on one item,
 * then reads the result back with the desktop loader. The passwords go in one per line, the
 * vault's own first and the copy's second. The tests cover what is added, which password the
 * merged vault keeps, and that a wrong password leaves the vault's bytes as they were.
 */
#include <gtest/gtest.h>

#include "cli/CliRunner.h"
#include "support/TempDir.h"
#include "vault/VaultFixtures.h"
#include "vault/VaultKey.h"

namespace cofrix::test {
namespace {

std::vector<PlainCategory> Ours() {
    return {{u"Bank", 1, {{.description = u"Giro", .info = {u"DE00"}}}},
            {u"Web", 2, {{.description = u"Mail", .type = 3}}}};
}

// Against Ours, Giro has the same name but other info, which makes the conflict, while Home with
// its Door is new. Web is missing here and still has to survive the merge.
std::vector<PlainCategory> Theirs() {
    return {{u"Bank", 1, {{.description = u"Giro", .info = {u"DE99"}}}},
            {u"Home", 3, {{.description = u"Door", .info = {u"7"}}}}};
}

// Ends with a line break because it is compared as the exact tail of the output.
const std::string kKeptOurs =
    "the copy had another password; v.pnd keeps its own (--keep-password copy takes the "
    "copy's)\n";

TEST(CliMerge, MergesTheOtherFileAskingItsPasswordOnlyWhenOursDoesNotOpenIt) {
    // The first case supplies a single line, so a second password request would find the input at
    // its end.
    const struct {
        const char* name;
        std::u16string otherPassword;
        std::string input;
        bool sealed;  // the other file in the protected format
        std::string passwordLine;
    } cases[] = {
        {"same password", u"pw", "pw\n", false, ""},
        {"other password", u"other", "pw\nother\n", false, kKeptOurs},
        {"protected, other password", u"other", "pw\nother\n", true, kKeptOurs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteDesktopVault(dir / "v.pnd", u"pw", Ours());
        WriteDesktopVault(dir / "v.sync-conflict-20261213-101500-ABC.pnd", c.otherPassword,
                          Theirs());
        if (c.sealed) {
            std::error_code error;
            const auto key = VaultKey::Create(c.otherPassword, KdfParams{1, 8}, error);
            // Wraps the vault just written and puts it back under the same name, so this case
            // differs from the one before only in the file's format.
            ASSERT_TRUE(key) << error.message();
            WriteFile(dir / "v.sync-conflict-20261213-101500-ABC.pnd",
                      key->WrapImage(ReadFile(dir / "v.sync-conflict-20261213-101500-ABC.pnd")));
        }
        // Read after any sealing, so the last check compares with exactly what the command was
        // given.
        const Bytes other = ReadFile(dir / "v.sync-conflict-20261213-101500-ABC.pnd");

        const CliRun run = RunCli({"merge", "v.pnd", "v.sync-conflict-20261213-101500-ABC.pnd"},
                                  c.input, dir.path());

        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The added category is Home. The two items are Door and the second version of Giro, which
        // is why Bank ends with 2 items in the outline below.
        EXPECT_EQ(run.out,
                  "added 1 categories, 2 items\ntwo versions kept: Bank / Giro\n" + c.passwordLine);
        auto merged = LoadDesktopVault(dir / "v.pnd", u"pw");
        ASSERT_EQ(merged->result, LoadResult::Success);
        // Names and item counts in tree order: our categories keep their places and the new one
        // follows them.
        std::vector<std::pair<std::u16string, std::size_t>> outline;
        for (const auto& category : merged->tree.Nodes()) {
            outline.emplace_back(category->name, category->items.size());
        }
        EXPECT_EQ(outline, (std::vector<std::pair<std::u16string, std::size_t>>{
                               {u"Bank", 2}, {u"Web", 1}, {u"Home", 1}}));
        EXPECT_EQ(ReadFile(dir / "v.sync-conflict-20261213-101500-ABC.pnd"), other);
    }
}

TEST(CliMerge, AWrongPasswordForTheOtherFileChangesNothing) {
    TempDir dir;
    WriteDesktopVault(dir / "v.pnd", u"pw", Ours());
    WriteDesktopVault(dir / "o.pnd", u"other", Theirs());
    const Bytes before = ReadFile(dir / "v.pnd");
    // The first line opens v.pnd and the second does not open o.pnd, so the failure comes after
    // our own vault has been accepted.
    const CliRun run = RunCli({"merge", "v.pnd", "o.pnd"}, "pw\nnope\n", dir.path());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("o.pnd: wrong password"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(dir / "v.pnd"), before);
}

TEST(CliMerge, KeepPasswordChoosesWhichPasswordTheMergedVaultKeeps) {
    // The last case gives a value the option does not know: a usage mistake with exit code 64,
    // after which v.pnd still opens with its old password.
    const struct {
        std::vector<std::string> option;
        int exitCode;
        std::string said;
        std::u16string opensWith;
    } cases[] = {
        {{}, 0, kKeptOurs, u"pw"},
        {{"--keep-password", "ours"}, 0, kKeptOurs, u"pw"},
        {{"--keep-password", "copy"},
         0,
         "the copy had another password; v.pnd now opens with the copy's password\n",
         u"other"},
        {{"--keep-password", "theirs"}, 64, "", u"pw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option.empty() ? "none" : c.option.back());
        TempDir dir;
        WriteDesktopVault(dir / "v.pnd", u"pw", Ours());
        WriteDesktopVault(dir / "o.pnd", u"other", Theirs());
        std::vector<std::string> args{"merge"};
        args.insert(args.end(), c.option.begin(), c.option.end());
        args.insert(args.end(), {"v.pnd", "o.pnd"});

        const CliRun run = RunCli(args, "pw\nother\n", dir.path());

        ASSERT_EQ(run.exitCode, c.exitCode) << run.err;
        // An empty `said` is found in any text, so the refused option is judged by its exit code
        // and by the password that opens the vault.
        EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
        // Opening the file shows which password was really kept, whatever the message said.
        EXPECT_EQ(LoadDesktopVault(dir / "v.pnd", c.opensWith)->result, LoadResult::Success);
    }
}

TEST(CliMerge, TheCopysPasswordGivenFirstIsToldAsSuch) {
    TempDir dir;
    WriteDesktopVault(dir / "v.pnd", u"pw", Ours());
    WriteDesktopVault(dir / "o.pnd", u"other", Theirs());
    const Bytes before = ReadFile(dir / "v.pnd");

    // The two passwords are given in the wrong order. The first one fails on v.pnd but fits o.pnd,
    // and the message has to tell the user so instead of only calling it wrong.
    const CliRun run = RunCli({"merge", "v.pnd", "o.pnd"}, "other\npw\n", dir.path());

    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err,
              "cofrix-cli: v.pnd: wrong password; it is the password of o.pnd, which has another "
              "password than v.pnd: give the password of v.pnd first, then the copy's\n");
    // The right password on the second line does not rescue the run: v.pnd stays byte for byte the
    // same.
    EXPECT_EQ(ReadFile(dir / "v.pnd"), before);
}

}  // namespace
}  // namespace cofrix::test
