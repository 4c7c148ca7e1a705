// The main window's side of a data file shared with other devices: changes made elsewhere are
// merged into the tree as they arrive, and the user hears what came of it.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include <chrono>

#include "desktop/app/AppRes.h"
#include "desktop/ui/FindBar.h"
#include "desktop/ui/LoginForm.h"
#include "desktop/ui/MainForm.h"
#include "desktop/ui/TreeFinder.h"
#include "desktop/ui/TreeMergeTarget.h"
#include "desktop/ui/VaultTree.h"
#include "platform/Clock.h"
#include "platform/DataFileWatcher.h"
#include "platform/FileProblemText.h"
#include "platform/MessageBoxes.h"
#include "vault/SafeSave.h"

namespace cofrix::desktop {

namespace {

// A change that had to wait is tried again this often, for waits nothing else ends.
constexpr std::chrono::seconds kMergeRetry{1};

// Why the vault could not be written beside a file left alone (too large to open again, a
// full disk).
QString WhyNotWritten(const SyncResult& result) {
    // An empty string comes back when no error was recorded, so the caller can append this
    // unconditionally. Otherwise the reason starts after a blank line, worded as a failed save of
    // the file that caused it.
    return result.error ? QStringLiteral("\n\n") +
                              platform::FileProblemText(
                                  {FileProblem::Step::Save, result.errorFile, result.error})
                        : QString();
}

// Turns a path into display text through Qt's file-name decoding, so names with letters outside
// ASCII go through the same conversion as the path given to the watcher.
QString PathText(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

QString TwoVersionsText(const std::vector<MergePlan::TwoVersions>& items) {
    QString text = QStringLiteral(
        "These items were changed both here and on another device. Both versions are kept; "
        "please check them and delete the one you do not need:\n");
    for (const MergePlan::TwoVersions& item : items) {
        // The two-argument arg() fills both places in one pass. With chained calls, a category
        // named "A%2" would have the description inserted into its own name.
        text += QStringLiteral("\n%1: %2")
                    .arg(QString::fromStdU16String(item.category),
                         QString::fromStdU16String(item.description));
    }
    return text;
}

}  // namespace

// Can be called again when the data file changes: the watcher and timer are made once, and later
// calls only point the watcher at the current file. m_mainData must be set by then, because its
// path is read without a check.
void MainForm::WatchDataFile() {
    if (m_watcher == nullptr) {
        m_watcher = new platform::DataFileWatcher(m_services.clock, std::chrono::seconds(1), this);
        // Queued: the merge may ask for a password, which should not run inside the timer.
        connect(m_watcher, &platform::DataFileWatcher::changed, this, &MainForm::OnDataFileChanged,
                Qt::QueuedConnection);
        m_mergeRetry = m_services.clock.createTimer();
        connect(m_mergeRetry.get(), &platform::Timer::timeout, this, &MainForm::RunPendingMerge);
    }
    m_watcher->Watch(QFile::decodeName(QByteArray::fromStdString(m_mainData->DataFile().string())));
    // A conflict copy left from before is offered once the window is up.
    m_conflictCheck = true;
    // Queued, so the check runs from the event loop after the caller has returned. RunPendingMerge
    // then decides whether the window can take a question yet.
    QMetaObject::invokeMethod(this, &MainForm::RunPendingMerge, Qt::QueuedConnection);
}

void MainForm::OnDataFileChanged() {
    m_conflictCheck = true;
    // After a failed merge the same file would fail again, so a notification is dropped while size
    // and write time still equal the declined stamp. The first test is needed because two empty
    // optionals compare equal: with nothing declined and an unreadable file, the change would
    // otherwise be ignored.
    if (m_declined && m_declined == StampOfDataFile()) {
        return;
    }
    m_mergePending = true;
    RunPendingMerge();
}

// RunPendingMerge asks this before touching the tree. m_syncing stops re-entry: a merge can open a
// password or removal dialog, whose event loop may deliver another file change or timer tick while
// the first merge is still half done.
bool MainForm::MergeMustWait() const {
    // A dialog or an editor may hold a node or a record the merge would replace.
    return m_state != State::Unlocked || m_closed || m_corrupt || m_syncing || m_commandDepth > 0 ||
           QApplication::activeModalWidget() != nullptr ||
           QApplication::activePopupWidget() != nullptr || m_mainTree->DragItem() != nullptr ||
           m_mainTree->IsRenaming();
}

// Single entry point for the watcher, the retry timer and the queued call at start. The two flags
// record what is owed, so several notifications that arrive during a wait collapse into one merge
// and one search for copies.
void MainForm::RunPendingMerge() {
    if ((!m_mergePending && !m_conflictCheck) || m_mainData == nullptr) {
        // This exit can be reached before WatchDataFile has created the timer, hence the null
        // check.
        if (m_mergeRetry) {
            m_mergeRetry->stop();
        }
        return;
    }
    if (MergeMustWait()) {
        // The flags stay raised and the timer calls back here until the wait is over. A timer
        // already running is left alone, since restarting it would push its next tick further
        // away. A closed window starts no retry.
        if (!m_closed && !m_mergeRetry->isActive()) {
            m_mergeRetry->start(kMergeRetry);
        }
        return;
    }
    m_mergeRetry->stop();
    if (m_mergePending) {
        // Cleared before the merge, not after. If the file changes again while a merge dialog is
        // open, OnDataFileChanged raises the flag anew and starts the retry timer; clearing it
        // afterwards would lose that second change.
        m_mergePending = false;
        bool saveNow = false;
        {
            // The rollback restores m_syncing at the end of this block, even on an exception, so
            // the flag is already back to its old value when SaveVault runs.
            const QScopedValueRollback busy(m_syncing, true);
            saveNow = m_mainData->RefreshFromDisk(TreeCategoryNodes(*m_mainTree)).oursChanged;
        }
        // The merged vault holds changes of ours the file lacks: write them for the other side.
        if (saveNow) {
            SaveVault();
        }
    }
    // Comes after the data file's own merge, so a conflict copy is merged into a vault that
    // already holds the other device's latest changes. The flag is cleared first for the same
    // reason as m_mergePending.
    if (m_conflictCheck) {
        m_conflictCheck = false;
        OfferConflictCopies();
    }
}

// Handles data copies one at a time, each with its own question, and merges each accepted one into
// the result of those before it. Backup copies hold nothing to merge and are left to a single
// question at the end.
void MainForm::OfferConflictCopies() {
    const ConflictCopies found = FindConflictCopies(m_mainData->DataFile());
    for (const std::filesystem::path& copy : found.data) {
        // Once a run: a No is asked again at the next start.
        if (!m_offeredCopies.insert(copy).second) {
            continue;
        }
        const auto answer = m_services.boxes.show(
            BoxOwner(), AppRes::Caption(),
            QStringLiteral("Another version of your vault was found beside it, made by the "
                           "synchronisation service when both devices changed it. Merge it "
                           "now?\n\n%1")
                .arg(PathText(copy.filename())),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes) {
            continue;
        }
        SyncResult merged;
        {
            const QScopedValueRollback busy(m_syncing, true);
            // While this is set, OnFilePassword knows that a password request concerns the copy
            // and not the data file, and names the copy in its prompt. It is emptied again when
            // the block ends.
            const QScopedValueRollback merging(m_mergingCopy, copy);
            merged = m_mainData->MergeOtherFile(TreeCategoryNodes(*m_mainTree), copy);
        }
        // These two outcomes are reported here and never reach OnSynced, whose text for NotMerged
        // speaks of the data file and would also mark that file as declined. The copy stays on
        // disk.
        if (merged.outcome == SyncResult::Outcome::NotMerged ||
            merged.outcome == SyncResult::Outcome::Failed) {
            m_services.boxes.show(BoxOwner(), AppRes::Caption(),
                                  QString::fromStdString(CopyNotMergedText(copy, merged.error)),
                                  merged.outcome == SyncResult::Outcome::Failed
                                      ? QMessageBox::Critical
                                      : QMessageBox::Warning);
            continue;
        }
        // The copy goes only once what it held is safely in the data file.
        if (SaveVault()) {
            // The error_code overload does not throw. A copy that cannot be deleted simply stays
            // where it is.
            std::error_code ignored;
            std::filesystem::remove(copy, ignored);
        }
        OnSynced(merged);
    }
    OfferRemovingBackupCopies(found.backup);
}

// Asks once for the whole list, where data copies are asked about singly. names and fresh are
// filled together, so the files listed in the question are exactly the ones removed after a Yes.
void MainForm::OfferRemovingBackupCopies(const std::vector<std::filesystem::path>& copies) {
    QStringList names;
    std::vector<std::filesystem::path> fresh;
    for (const std::filesystem::path& copy : copies) {
        if (m_offeredCopies.insert(copy).second) {
            names << PathText(copy.filename());
            fresh.push_back(copy);
        }
    }
    if (fresh.empty()) {
        return;
    }
    const auto answer = m_services.boxes.show(
        BoxOwner(), AppRes::Caption(),
        QStringLiteral("The synchronisation service also made copies of the backup beside your "
                       "vault. Each device keeps its own backup, so they are not needed. Remove "
                       "them?\n\n%1")
            .arg(names.join(QLatin1Char('\n'))),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes) {
        return;
    }
    // Only those asked about: copies declined earlier stay.
    for (const std::filesystem::path& copy : fresh) {
        std::error_code ignored;
        std::filesystem::remove(copy, ignored);
    }
}

// Answers a request raised while a file is being opened for merging. The key is handed over only
// when the dialog is accepted; on cancel, e.Key keeps the value it arrived with.
void MainForm::OnFilePassword(FilePasswordEventArgs& e) {
    LoginForm login(e.Request, m_services.boxes, BoxOwner());
    login.SetPrompt(
        m_mergingCopy.empty()
            ? QStringLiteral("The data file was changed on another device and now has another "
                             "password. Enter that password to merge the changes.")
            : QStringLiteral("%1 opens with another password: the password was changed on one "
                             "of the devices. Enter that password to merge it.")
                  .arg(PathText(m_mergingCopy.filename())));
    if (login.exec() == QDialog::Accepted) {
        e.Key = std::move(login.Key);
    }
}

// The Yes and No buttons carry other labels here: Yes means this vault's password, No the copy's.
// Only an explicit No picks the copy's password; any other result keeps ours.
void MainForm::OnChoosePassword(ChoosePasswordEventArgs& e) {
    platform::MessageBoxRequest request{
        AppRes::Caption(),
        QStringLiteral("%1 has another password than this vault: the password was changed on "
                       "one of the devices. Which password should the merged vault keep?")
            .arg(PathText(e.Copy.filename())),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes};
    request.buttonTexts = {{QMessageBox::Yes, QStringLiteral("This vault's password")},
                           {QMessageBox::No, QStringLiteral("The copy's password")}};
    e.Choice = m_services.boxes.present(BoxOwner(), request) == QMessageBox::No
                   ? PasswordChoice::Theirs
                   : PasswordChoice::Ours;
}

// Deleting needs an explicit Yes, and No is the default button, so pressing Enter without reading
// keeps the items.
void MainForm::OnConfirmRemovals(RemovalsEventArgs& e) {
    const auto answer = m_services.boxes.show(
        BoxOwner(), AppRes::Caption(),
        QStringLiteral("The data file was changed elsewhere, and merging it would delete %1 of "
                       "the %2 items in this vault.\n\nDelete them? This vault as it is now is "
                       "first saved beside the data file. No keeps every item.")
            .arg(e.Removing)
            .arg(e.Held),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    e.Remove = answer == QMessageBox::Yes;
}

// Applies a merge plan to the tree while keeping the window's own pointers valid. The selected
// node, the clipboard node and m_curParent may all point at nodes the plan removes, so the
// callbacks given to the target drop or redirect them as nodes leave.
void MainForm::OnMergeChanges(MergePlan& plan) {
    VaultNode* selected = m_mainTree->SelectedNode();
    TreeMergeTarget target(*m_mainTree, {[this](const DataItem& item) { return Description(item); },
                                         [this, &selected](VaultNode* node) {
                                             // The selection falls back to the category; children
                                             // leave first.
                                             if (node == selected) {
                                                 // This can happen more than once in a merge. If the
                                                 // selected item and then its category are removed,
                                                 // selected moves first to the category and then to
                                                 // the category's parent; should that leave it null,
                                                 // the first category is chosen below.
                                                 selected = VaultTree::Node(node->parent());
                                             }
                                             if (node == m_clipNode) {
                                                 m_clipItem.reset();
                                                 m_clipNode = nullptr;
                                             }
                                             if (node == m_curParent) {
                                                 m_curParent = nullptr;
                                             }
                                         },
                                         [this](VaultNode* node) {
                                             // A paste puts ClipItem back into the node: it must be
                                             // the new record.
                                             if (node == m_clipNode) {
                                                 m_clipItem = node->Record();
                                             }
                                         }});
    {
        // With the tree's signals blocked, its listeners do not react to half-applied changes. The
        // details, search and clipboard commands are therefore brought up to date by hand after
        // this block.
        const QSignalBlocker quiet(m_mainTree);
        m_mainTree->BeginBatch();
        ApplyMergePlan(plan, target);
        m_mainTree->EndBatch();
        if (selected == nullptr && m_mainTree->CategoryCount() > 0) {
            selected = m_mainTree->Category(0);
        }
        // ShowNode is needed only if the selection really moved; when it stayed, RefreshDetails
        // below shows the node's new record.
        if (selected != nullptr && selected != m_mainTree->SelectedNode()) {
            ShowNode(selected);
        }
    }
    // The records changed: the search looks at them afresh.
    m_finder->Forget();
    FollowSearch(true);
    RefreshDetails();
    UpdateClipCommands();
}

// Tells the user how a merge ended. Everything worth knowing about a successful merge is gathered
// into one message box; without such notes only the status text changes. Unchanged, Written and
// Failed say nothing here.
void MainForm::OnSynced(const SyncResult& result) {
    switch (result.outcome) {
        case SyncResult::Outcome::Merged: {
            // A merge has succeeded, so the stamp of an earlier refused file no longer applies.
            m_declined.reset();
            m_readyPanel->setText(QStringLiteral("Merged changes made elsewhere"));
            QStringList notes;
            if (result.otherVault) {
                notes << QStringLiteral(
                             "%1 was replaced by another vault; both were merged, keeping "
                             "everything each held.")
                             .arg(PathText(m_mainData->DataFile().filename()));
            }
            // Under Merged, this path is the vault saved before deletions were applied; under
            // NotMerged below, it is this vault written beside a file that could not be merged.
            // The path goes in last, so a percent sign and digit in a file name are not taken for
            // a place to fill.
            if (!result.notMergedCopy.empty()) {
                notes << QStringLiteral(
                             "Changes made elsewhere deleted %1 of the %2 items in this vault. "
                             "The vault as it was is kept in:\n\n%3")
                             .arg(result.removedItems)
                             .arg(result.heldItems)
                             .arg(PathText(result.notMergedCopy));
            }
            if (!result.twoVersions.empty()) {
                notes << TwoVersionsText(result.twoVersions);
            }
            if (result.keptOurPassword) {
                notes << QStringLiteral(
                    "The password was changed on another device too. That change was not taken: "
                    "this vault keeps its own password.");
            }
            if (result.passwordKept == PasswordChoice::Theirs) {
                notes << QStringLiteral(
                    "The vault now opens with the password of the merged copy.");
            }
            if (!notes.isEmpty()) {
                m_services.boxes.show(BoxOwner(), AppRes::Caption(),
                                      notes.join(QStringLiteral("\n\n")), QMessageBox::Information);
            }
            break;
        }
        case SyncResult::Outcome::NotMerged:
            // Stamped before the message box opens. If the file changes while the box is up, its
            // size or time no longer equals the stamp and the new version is tried.
            m_declined = StampOfDataFile();
            m_services.boxes.show(
                BoxOwner(), AppRes::Caption(),
                result.notMergedCopy.empty()
                    ? QStringLiteral("The data file was changed on another device and could not "
                                     "be merged. It was left as it is, and this vault could not "
                                     "be written beside it.") +
                          WhyNotWritten(result)
                    : QStringLiteral("The data file was changed on another device and could not "
                                     "be merged. It was left as it is, and this vault was written "
                                     "to:\n\n%1")
                          .arg(PathText(result.notMergedCopy)),
                QMessageBox::Warning);
            break;
        case SyncResult::Outcome::Unchanged:
        case SyncResult::Outcome::Written:
        case SyncResult::Outcome::Failed:
            break;
    }
}

// Size and write time together identify a version of the file without reading it. If either cannot
// be read the result is empty; stored in m_declined, that means nothing is declined and the next
// notification leads to a new attempt.
std::optional<MainForm::FileStamp> MainForm::StampOfDataFile() const {
    std::error_code error;
    FileStamp stamp;
    stamp.size = std::filesystem::file_size(m_mainData->DataFile(), error);
    if (error) {
        return std::nullopt;
    }
    stamp.written = std::filesystem::last_write_time(m_mainData->DataFile(), error);
    if (error) {
        return std::nullopt;
    }
    return stamp;
}

}  // namespace cofrix::desktop
