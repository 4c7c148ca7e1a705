/*
 * Runs the command-line tool's info, dump, resave and protect commands and checks the files they
 * leave, byte for byte where the result is predictable. ProtectedFixture seals a 3.50 fixture into
 * the test's own folder, the tool works on that or on a fixture, and InnerImage or Dump then shows
 * what the result holds. The password "fuzz" opens both the envelope and the vault inside it, so
 * one line of input is enough for a run. Tests that loop over kEngines hold both engines to the
 * same expectations.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/CliRunner.h"
#include "support/TempDir.h"
#include "vault/Envelope.h"
#include "vault/SafeSave.h"
#include "vault/VaultFixtures.h"
#include "vault/VaultKey.h"

namespace cofrix {
namespace {

using test::ReadFile;
using test::RunCli;
using test::WriteFile;

const std::filesystem::path kFixtures = COFRIX_VAULT_FIXTURES;
const char* const kEngines[] = {"desktop", "device"};

// What the sealed image of a protected file is, opened with the password "fuzz".
Bytes InnerImage(const Bytes& file) {
    EnvelopeHeader header;
    // Parse and Open return an error that is false on success, hence the negated checks. Salt and
    // derivation settings are taken from the file's own header, so the helper does not depend on
    // how the file was sealed.
    EXPECT_FALSE(EnvelopeHeader::Parse(file, header));
    std::error_code error;
    const auto key = EnvelopeKey::Derive(u"fuzz", header.salt, header.kdf, error);
    Bytes image;
    // The key is tested first, so a failed derivation is reported here instead of being
    // dereferenced.
    EXPECT_TRUE(key && !key->Open(file, image));
    return image;
}

class ProtectCommandsTest : public ::testing::Test {
protected:
    // The 3.50 fixture sealed with a cheap derivation, so that each run of the tool is quick.
    std::filesystem::path ProtectedFixture() {
        std::error_code error;
        // KdfParams{1, 8} is one pass over 8 KiB, which info prints as "t=1 memory=8 KiB".
        const auto key = VaultKey::Create(u"fuzz", KdfParams{1, 8}, error);
        EXPECT_TRUE(key) << error.message();
        const auto file = dir / "protected.pnd";
        // The whole 3.50 file is wrapped unchanged, which is what lets the tests compare an inner
        // image with the fixture byte for byte.
        WriteFile(file, key->WrapImage(ReadFile(kFixtures / "v350.pnd")));
        return file;
    }

    // The vault as the tool dumps it, without the version that protection changes.
    nlohmann::json Dump(const std::filesystem::path& file, const char* engine) {
        const auto run = RunCli({"dump", "--engine", engine, file.string()}, "fuzz\n", dir.path());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // Output that is not JSON makes parse throw, which fails the test.
        auto json = nlohmann::json::parse(run.out);
        json.erase("version");
        return json;
    }

    test::TempDir dir;
};

TEST_F(ProtectCommandsTest, InfoTellsTheDerivationWithoutAPasswordAndRefusesAHostileHeader) {
    const auto file = ProtectedFixture();
    // The empty input is the point: info has to answer from the header alone, without a key.
    const auto run = RunCli({"info", file.string()}, "", dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Only the text before "contents" is pinned, so what info says about the sealed part may
    // change without breaking this test.
    EXPECT_EQ(run.out.substr(0, run.out.find("contents")),
              "version: 400\nkdf: argon2id t=1 memory=8 KiB\n");

    Bytes hostile = ReadFile(file);
    hostile[23] = 0x7f;  // memory far above 1 GiB
    WriteFile(file, hostile);
    const auto refused = RunCli({"info", file.string()}, "", dir.path());
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("protected.pnd: "), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("outside the safe range"), std::string::npos) << refused.err;
}

TEST_F(ProtectCommandsTest, ResaveKeepsTheFormatOfItsInput) {
    // Without --format the output takes the format of the input: a protected file stays protected
    // and a 3.50 file gets no envelope.
    const auto sealed = ProtectedFixture();
    const Bytes in = ReadFile(sealed);
    for (const char* engine : kEngines) {
        SCOPED_TRACE(engine);
        const auto out = dir / (std::string(engine) + "-protected.pnd");
        auto run = RunCli({"resave", "--engine", engine, sealed.string(), out.string()}, "fuzz\n",
                          dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(run.err.empty()) << run.err;
        const Bytes written = ReadFile(out);
        // The same key and settings (bytes up to the nonce), a new nonce.
        EXPECT_TRUE(std::equal(in.begin(), in.begin() + 44, written.begin()));
        // The 24 bytes from 44 to 68 are the nonce. Because the key is kept, a repeated nonce
        // would seal two images under the same pair of key and nonce.
        EXPECT_FALSE(std::equal(in.begin() + 44, in.begin() + 68, written.begin() + 44));
        // The envelope differs in its nonce, but the image inside must still be the fixture
        // exactly, whichever engine wrote it.
        EXPECT_EQ(InnerImage(written), ReadFile(kFixtures / "v350.pnd"));

        const auto old = dir / (std::string(engine) + "-350.pnd");
        run =
            RunCli({"resave", "--engine", engine, (kFixtures / "v350.pnd").string(), old.string()},
                   "fuzz\n", dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(ReadFile(old), ReadFile(kFixtures / "v350.pnd"));
    }
}

// Taking the protection off is allowed, so the run ends with 0, but the warning must be on the
// error stream. A plain resave of the same file leaves that stream empty.
TEST_F(ProtectCommandsTest, SteppingDownGivesTheInnerImageAndWarns) {
    const auto sealed = ProtectedFixture();
    for (const char* engine : kEngines) {
        SCOPED_TRACE(engine);
        const auto out = dir / (std::string(engine) + ".pnd");
        const auto run = RunCli(
            {"resave", "--engine", engine, "--format", "3.50", sealed.string(), out.string()},
            "fuzz\n", dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(ReadFile(out), InnerImage(ReadFile(sealed)));
        EXPECT_NE(run.err.find("anyone with a copy of it can read it without the password"),
                  std::string::npos)
            << run.err;
    }
}

TEST_F(ProtectCommandsTest, AnOldFileProtectedAndSteppedDownIsTheSameFile) {
    const auto original = kFixtures / "v350.pnd";
    const auto sealed = dir / "sealed.pnd";
    const auto back = dir / "back.pnd";
    auto run = RunCli({"resave", "--format", "protected", original.string(), sealed.string()},
                      "fuzz\n", dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // This file was sealed by the tool itself, so it shows the default derivation: 3 passes over
    // 65536 KiB, which is 64 MiB. The cheap settings of ProtectedFixture play no part here.
    EXPECT_NE(RunCli({"info", sealed.string()}, "", dir.path())
                  .out.find("kdf: argon2id t=3 memory=65536 KiB\n"),
              std::string::npos);
    run = RunCli({"resave", "--format", "3.50", sealed.string(), back.string()}, "fuzz\n",
                 dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Neither sealing nor stepping down may rewrite the vault, so equal content is not enough and
    // the bytes must match.
    EXPECT_EQ(ReadFile(back), ReadFile(original));
}

TEST_F(ProtectCommandsTest, ProtectReplacesTheBackupAndKeepsTheContent) {
    const struct {
        const char* engine;
        const char* fixture;
    } cases[] = {{"desktop", "v350.pnd"}, {"device", "v200.pnd"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.engine);
        const auto file = dir / (std::string(c.engine) + ".pnd");
        std::filesystem::copy_file(kFixtures / c.fixture, file);
        WriteFile(BackupPathFor(file), ReadFile(file));  // a readable copy beside it
        // Dumped before protecting, because the file is replaced in place and there is no other
        // record of its content.
        const auto before = Dump(file, c.engine);

        const auto run =
            RunCli({"protect", "--engine", c.engine, file.string()}, "fuzz\n", dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("Copies made elsewhere"), std::string::npos) << run.out;
        const Bytes protectedFile = ReadFile(file);
        EXPECT_TRUE(IsProtectedFile(protectedFile));
        // The backup must become the protected file too. If the old one stayed, a copy without the
        // envelope would lie beside the file.
        EXPECT_EQ(ReadFile(BackupPathFor(file)), protectedFile);
        EXPECT_EQ(Dump(file, c.engine), before);

        const auto again =
            RunCli({"protect", "--engine", c.engine, file.string()}, "fuzz\n", dir.path());
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_NE(again.out.find("already protected"), std::string::npos) << again.out;
        // Sealing again would draw a new nonce and change the bytes, so equality shows that the
        // second run left the file alone.
        EXPECT_EQ(ReadFile(file), protectedFile);
    }
}

TEST_F(ProtectCommandsTest, AWrongPasswordOrADamagedFileIsToldAndNothingIsWritten) {
    const auto sealed = ProtectedFixture();
    const auto damaged = dir / "damaged.pnd";
    Bytes bytes = ReadFile(sealed);
    // One flipped bit near the end leaves the header and the length as they were. The right
    // password is therefore still accepted, and the failure is reported as damage with exit code
    // 1, not as a wrong password with exit code 2.
    bytes[bytes.size() - 20] ^= 1;
    WriteFile(damaged, bytes);
    const auto old = dir / "old.pnd";
    std::filesystem::copy_file(kFixtures / "v350.pnd", old);
    const auto out = dir / "out.pnd";
    // "Fuzz" differs from the right password only in case. The rows cover both reading and writing
    // commands, and the two resave rows name the same output, which no row may create.
    const struct {
        std::vector<std::string> args;
        std::string password;
        int exitCode;
        std::string cause;
    } cases[] = {
        {{"dump", sealed.string()}, "Fuzz\n", 2, "wrong password"},
        {{"dump", "--engine", "device", sealed.string()}, "Fuzz\n", 2, "wrong password"},
        {{"resave", sealed.string(), out.string()}, "Fuzz\n", 2, "wrong password"},
        {{"protect", old.string()}, "Fuzz\n", 2, "wrong password"},
        {{"dump", damaged.string()}, "fuzz\n", 1, "the file was changed or damaged"},
        {{"resave", "--engine", "device", damaged.string(), out.string()},
         "fuzz\n",
         1,
         "the file was changed or damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.cause);
        const auto run = RunCli(c.args, c.password, dir.path());
        EXPECT_EQ(run.exitCode, c.exitCode);
        // The cause must follow the name of the file, so that the user can tell which file was
        // meant.
        EXPECT_NE(run.err.find(".pnd: " + c.cause), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // The protect row worked on this file in place: a refused password must leave its bytes alone
    // and make no backup.
    EXPECT_EQ(ReadFile(old), ReadFile(kFixtures / "v350.pnd"));
    EXPECT_FALSE(std::filesystem::exists(BackupPathFor(old)));
}

}  // namespace
}  // namespace cofrix
