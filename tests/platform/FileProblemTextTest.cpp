/*
 * Compares the full message FileProblemText builds for each kind of failure. A problem's step
 * selects the opening sentence, if there is one, and its error code gives the reason after the
 * path.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/FileProblemText.h"

namespace cofrix::platform {
namespace {

TEST(FileProblemText, EachStepSaysWhatDidNotHappenThenTheFileAndWhy) {
    using Step = FileProblem::Step;
    const std::string data = "/home/u/CXData3.pnd";
    const std::string backup = "/home/u/CXData3.bak";
    const std::string readOnly =
        ": The file is read-only; allow its owner to write it and save again";
    const std::string notSynced =
        ": Written, but its folder could not be synced; a power cut may undo it";
    // EFBIG and FileError::TooLarge both concern size but read differently: the first appends the
    // system's text to the path, the second explains the limit before it. A FolderNotSynced error
    // drops the opening sentence even for BackupRefresh, because the backup was written after all.
    const struct {
        FileProblem problem;
        std::string text;
    } cases[] = {
        {{Step::Save, data, FileError::ReadOnly},
         "The changes were not saved.\n" + data + readOnly},
        {{Step::Save, data, {EFBIG, std::system_category()}},
         "The changes were not saved.\n" + data + ": File too large"},
        {{Step::Save, data, FileError::TooLarge},
         "The changes were not saved: the vault would be larger than 256 MB and could not be "
         "opened again. Remove some items and save again.\n" +
             data},
        {{Step::BackupRefresh, backup, {EISDIR, std::system_category()}},
         "The backup was not refreshed; the changes were saved.\n" + backup + ": Is a directory"},
        {{Step::BackupRefresh, backup, FileError::FolderNotSynced}, backup + notSynced},
        {{Step::FolderSync, data, FileError::FolderNotSynced}, data + notSynced},
        {{Step::Read, data, {EACCES, std::system_category()}}, data + ": Permission denied"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileProblemText(c.problem).toStdString(), c.text);
    }
}

}  // namespace
}  // namespace cofrix::platform
