/*
 * Chooses the message by the step that failed and, for a save or a backup, by the error as well.
 * Steps that break out of the switch end in the bare path and reason.
 */
#include "platform/FileProblemText.h"

namespace cofrix::platform {

QString FileProblemText(const FileProblem& problem) {
    const QString file = QString::fromStdString(problem.file.string());
    // Both places are filled in one pass, so a file name that contains "%2" stays as it is.
    const QString named =
        QStringLiteral("%1: %2").arg(file, QString::fromStdString(problem.error.message()));
    switch (problem.step) {
        case FileProblem::Step::Save:
            // Only the file is added here, as the sentence already gives the reason.
            if (problem.error == FileError::TooLarge) {
                return QStringLiteral(
                           "The changes were not saved: the vault would be larger than 256 MB "
                           "and could not be opened again. Remove some items and save again.\n%1")
                    .arg(file);
            }
            return QStringLiteral("The changes were not saved.\n%1").arg(named);
        case FileProblem::Step::BackupRefresh:
            // Written but not synced: the reason says so on its own.
            if (problem.error != FileError::FolderNotSynced) {
                return QStringLiteral("The backup was not refreshed; the changes were saved.\n%1")
                    .arg(named);
            }
            break;
        case FileProblem::Step::Read:
        case FileProblem::Step::FolderSync:
            break;
    }
    return named;
}

}  // namespace cofrix::platform
