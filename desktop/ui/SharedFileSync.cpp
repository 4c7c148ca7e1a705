/*
 * Merges a data file changed by other devices into the open vault, at moments when nothing the
 * user has open would be upset. Watcher signals, the retry timer and calls from outside lead to
 * MergeWhenFree, which works off two flags: m_pending for a changed data file, m_conflictCheck for
 * conflict copies beside it. During a merge the store calls back through the handlers set in
 * Attach, which ask for passwords and removals, apply the plan to the tree and tell the outcome.
 * Attach has to come before Start, and after Stop MergeWhenFree takes up no more work.
 */
#include "desktop/ui/SharedFileSync.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include <chrono>

#include "desktop/app/AppRes.h"
#include "desktop/ui/LoginForm.h"
#include "desktop/ui/VaultTree.h"
#include "platform/Clock.h"
#include "platform/DataFileWatcher.h"
#include "platform/FileProblemText.h"
#include "platform/MessageBoxes.h"
#include "platform/VaultItemModel.h"
#include "vault/SafeSave.h"

namespace cofrix::desktop {

namespace {

// A change that had to wait is tried again this often, for waits nothing else ends.
constexpr std::chrono::seconds kMergeRetry{1};

// Why the vault could not be written beside a file left alone (too large to open again, a
// full disk).
QString WhyNotWritten(const SyncResult& result) {
    return result.error ? QStringLiteral("\n\n") +
                              platform::FileProblemText(
                                  {FileProblem::Step::Save, result.errorFile, result.error})
                        : QString();
}

QString PathText(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

QString TwoVersionsText(const std::vector<MergePlan::TwoVersions>& items) {
    QString text = QStringLiteral(
        "These items were changed both here and on another device. Both versions are kept; "
        "please check them and delete the one you do not need:\n");
    for (const MergePlan::TwoVersions& item : items) {
        text += QStringLiteral("\n%1: %2")
                    .arg(QString::fromStdU16String(item.category),
                         QString::fromStdU16String(item.description));
    }
    return text;
}

}  // namespace

SharedFileSync::SharedFileSync(QWidget& window, VaultTree& tree, QLabel& status,
                               platform::MessageBoxPresenter& boxes, platform::Clock& clock,
                               Hooks hooks)
    : QObject(&window),
      m_window(window),
      m_tree(tree),
      m_status(status),
      m_boxes(boxes),
      m_clock(clock),
      m_hooks(std::move(hooks)) {}

// Defined here because the header only declares platform::Timer, and m_retry needs the whole type
// to delete it.
SharedFileSync::~SharedFileSync() = default;

// The handlers hold a pointer to this object and are not taken off again, so it has to live as
// long as the store may raise these events.
void SharedFileSync::Attach(DataStore& store) {
    m_store = &store;
    store.FilePassword.Add([this](DataStore&, FilePasswordEventArgs& e) { OnFilePassword(e); });
    store.ConfirmRemovals.Add([this](DataStore&, RemovalsEventArgs& e) { OnConfirmRemovals(e); });
    store.MergeChanges.Add([this](DataStore&, MergeEventArgs& e) { OnMergeChanges(e.Plan); });
    store.Synced.Add([this](DataStore&, SyncEventArgs& e) { OnSynced(e.Result); });
    store.ChoosePassword.Add(
        [this](DataStore&, ChoosePasswordEventArgs& e) { OnChoosePassword(e); });
}

// May run again for another data file: the watcher and the timer are made once, and later calls
// only point the watcher at the store's present path. It does not clear m_stopped, so it cannot
// undo Stop.
void SharedFileSync::Start() {
    if (m_watcher == nullptr) {
        m_watcher = new platform::DataFileWatcher(m_clock, std::chrono::seconds(1), this);
        // Queued: the merge may ask for a password, which should not run inside the timer.
        connect(m_watcher, &platform::DataFileWatcher::changed, this,
                &SharedFileSync::OnDataFileChanged, Qt::QueuedConnection);
        m_retry = m_clock.createTimer();
        connect(m_retry.get(), &platform::Timer::timeout, this, &SharedFileSync::MergeWhenFree);
    }
    m_watcher->Watch(QFile::decodeName(QByteArray::fromStdString(m_store->DataFile().string())));
    // A conflict copy left from before is offered once the window is up.
    m_conflictCheck = true;
    QMetaObject::invokeMethod(this, &SharedFileSync::MergeWhenFree, Qt::QueuedConnection);
}

// m_stopped also catches what stopping the watcher and timer does not, such as a queued
// OnDataFileChanged or MergeWhenFree that arrives later.
void SharedFileSync::Stop() {
    m_stopped = true;
    if (m_watcher != nullptr) {
        m_watcher->Watch(QString());
        m_retry->stop();
    }
}

void SharedFileSync::LookForCopies() {
    m_conflictCheck = true;
    MergeWhenFree();
}

QWidget* SharedFileSync::BoxOwner() const {
    return m_window.isVisible() ? &m_window : nullptr;
}

bool SharedFileSync::AskYes(const QString& question) const {
    return m_boxes.show(BoxOwner(), AppRes::Caption(), question, QMessageBox::Question,
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

// A data file that still has the stamp kept in m_declined is not merged again; one that cannot be
// stamped now compares unequal and goes on. m_conflictCheck is set in both cases, for the next
// MergeWhenFree to take up.
void SharedFileSync::OnDataFileChanged() {
    m_conflictCheck = true;
    if (m_declined && m_declined == StampOfDataFile()) {
        return;
    }
    m_pending = true;
    MergeWhenFree();
}

// Covers more than the window's own hook: m_busy keeps a second merge out while the first one
// shows a dialog, whose event loop still delivers timer and watcher signals.
bool SharedFileSync::MergeMustWait() const {
    // A dialog or an editor may hold a node or a record the merge would replace.
    return !m_hooks.windowFree() || m_busy || QApplication::activeModalWidget() != nullptr ||
           QApplication::activePopupWidget() != nullptr || m_tree.DragItem().isValid() ||
           m_tree.IsRenaming();
}

// Runs the noted work or puts it off. When it must wait, the flags stay set and the timer comes
// back here after kMergeRetry; with no work left the timer stops.
void SharedFileSync::MergeWhenFree() {
    if ((!m_pending && !m_conflictCheck) || m_store == nullptr || m_stopped) {
        if (m_retry) {
            m_retry->stop();
        }
        return;
    }
    if (MergeMustWait()) {
        // Starting a running timer again would push the next try back with each call.
        if (!m_retry->isActive()) {
            m_retry->start(kMergeRetry);
        }
        return;
    }
    m_retry->stop();
    if (m_pending) {
        // Cleared before the merge: a change arriving during it sets the flag again and gets a
        // merge of its own.
        m_pending = false;
        bool saveNow = false;
        {
            const Hold busy(*this);
            saveNow = m_store->RefreshFromDisk(m_tree.Model()).oursChanged;
        }
        // The merged vault holds changes of ours the file lacks: write them for the other side.
        if (saveNow) {
            m_hooks.save();
        }
    }
    if (m_conflictCheck) {
        m_conflictCheck = false;
        OfferConflictCopies();
    }
}

// Offers each copy in turn: Yes merges it into the tree, saves, removes the copy if the save
// succeeded and shows the result. A copy that cannot be merged is left on disk, and like a
// declined one it does not come up again in this run.
void SharedFileSync::OfferConflictCopies() {
    const ConflictCopies found = FindConflictCopies(m_store->DataFile());
    for (const std::filesystem::path& copy : found.data) {
        // Once a run: a No is asked again at the next start.
        if (!m_offeredCopies.insert(copy).second) {
            continue;
        }
        if (!AskYes(QStringLiteral("Another version of your vault was found beside it, made by the "
                                   "synchronisation service when both devices changed it. Merge "
                                   "it now?\n\n%1")
                        .arg(PathText(copy.filename())))) {
            continue;
        }
        SyncResult merged;
        {
            const Hold busy(*this);
            // OnFilePassword reads m_mergingCopy to name the copy in its prompt; the rollback
            // restores the former value however the block is left.
            const QScopedValueRollback merging(m_mergingCopy, copy);
            merged = m_store->MergeOtherFile(m_tree.Model(), copy);
        }
        if (merged.outcome == SyncResult::Outcome::NotMerged ||
            merged.outcome == SyncResult::Outcome::Failed) {
            m_boxes.show(BoxOwner(), AppRes::Caption(),
                         QString::fromStdString(CopyNotMergedText(copy, merged.error)),
                         merged.outcome == SyncResult::Outcome::Failed ? QMessageBox::Critical
                                                                       : QMessageBox::Warning);
            continue;
        }
        // The copy goes only once what it held is safely in the data file.
        if (m_hooks.save()) {
            std::error_code ignored;
            std::filesystem::remove(copy, ignored);
        }
        OnSynced(merged);
    }
    OfferRemovingBackupCopies(found.backup);
}

void SharedFileSync::OfferRemovingBackupCopies(const std::vector<std::filesystem::path>& copies) {
    OfferRemoving(copies, QStringLiteral("The synchronisation service also made copies of the "
                                         "backup beside your vault. Each device keeps its own "
                                         "backup, so they are not needed. Remove them?\n\n%1"));
}

// justWritten is left out before OfferRemoving can enter it in m_offeredCopies; once entered, it
// would not be offered again in this run. It is empty when the merge wrote no copy.
void SharedFileSync::OfferRemovingHeldCopies(const std::filesystem::path& justWritten) {
    std::vector<std::filesystem::path> held = m_store->HeldNotMergedCopies(m_tree.Model());
    // The copy this merge wrote was just told of; it is offered at a later merge.
    std::erase(held, justWritten);
    OfferRemoving(held, QStringLiteral("Copies of your vault that could not be merged before are "
                                       "beside it. Everything they hold is in the vault now, so "
                                       "they are not needed. Remove them?\n\n%1"));
}

// Asks once for all new copies together, listing their names at the question's %1. They enter
// m_offeredCopies before the answer, so a No holds for the rest of the run. The set is shared with
// OfferConflictCopies: with copy A already asked about and copy B new, only B is listed and
// removed.
void SharedFileSync::OfferRemoving(const std::vector<std::filesystem::path>& copies,
                                   const QString& question) {
    QStringList names;
    std::vector<std::filesystem::path> fresh;
    for (const std::filesystem::path& copy : copies) {
        if (m_offeredCopies.insert(copy).second) {
            names << PathText(copy.filename());
            fresh.push_back(copy);
        }
    }
    if (fresh.empty() || !AskYes(question.arg(names.join(QLatin1Char('\n'))))) {
        return;
    }
    // Only those asked about: copies declined earlier stay.
    for (const std::filesystem::path& copy : fresh) {
        std::error_code ignored;
        std::filesystem::remove(copy, ignored);
    }
}

// A cancelled dialog leaves e.Key untouched. An accepted one gives its key away by move, as the
// form ends with this call.
void SharedFileSync::OnFilePassword(FilePasswordEventArgs& e) {
    LoginForm login(e.Request, m_boxes, BoxOwner());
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

void SharedFileSync::OnChoosePassword(ChoosePasswordEventArgs& e) {
    platform::MessageBoxRequest request{
        AppRes::Caption(),
        QStringLiteral("%1 has another password than this vault: the password was changed on "
                       "one of the devices. Which password should the merged vault keep?")
            .arg(PathText(e.Copy.filename())),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes};
    // The buttons carry their own texts, so No here picks the copy's password and does not refuse
    // the question. Any answer but No gives Ours.
    request.buttonTexts = {{QMessageBox::Yes, QStringLiteral("This vault's password")},
                           {QMessageBox::No, QStringLiteral("The copy's password")}};
    e.Choice = m_boxes.present(BoxOwner(), request) == QMessageBox::No ? PasswordChoice::Theirs
                                                                       : PasswordChoice::Ours;
}

// No is the default here, unlike in AskYes, and any answer but Yes keeps the items. With Removing
// 30 and Held 42 the question speaks of 30 of the 42 items.
void SharedFileSync::OnConfirmRemovals(RemovalsEventArgs& e) {
    const auto answer = m_boxes.show(
        BoxOwner(), AppRes::Caption(),
        QStringLiteral("The data file was changed elsewhere, and merging it would delete %1 of "
                       "the %2 items in this vault.\n\nDelete them? This vault as it is now is "
                       "first saved beside the data file. No keeps every item.")
            .arg(e.Removing)
            .arg(e.Held),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    e.Remove = answer == QMessageBox::Yes;
}

// Records the selection and the open categories, applies the plan, then restores both. The
// recording has to come first, since the plan can move or remove the rows these places name.
void SharedFileSync::OnMergeChanges(MergePlan& plan) {
    platform::VaultItemModel& model = m_tree.Model();
    // Persistent indexes follow the nodes that stay; what a merge carries to a new node (a
    // category renamed elsewhere comes back as a new one) is followed by hand.
    const QPersistentModelIndex selected = m_tree.SelectedNode();
    const QPersistentModelIndex selectedCategory = selected.parent();
    const MergeItemRef selectedPlace = platform::VaultItemModel::PlaceOf(selected);
    std::vector<int> expanded;
    for (int c = 0; c < m_tree.CategoryCount(); ++c) {
        if (m_tree.IsExpanded(m_tree.Category(c))) {
            expanded.push_back(c);
        }
    }
    {
        // While the tree's signals are blocked its listeners hear of none of the steps between;
        // the merged hook tells the window once at the end.
        const QSignalBlocker quiet(m_tree);
        ApplyMergePlan(plan, model);
        model.MergeDone();
        for (const int category : expanded) {
            if (const QModelIndex carried = model.CarriedFrom({category, -1}); carried.isValid()) {
                m_tree.SetExpanded(carried, true);
            }
        }
        // The selection falls back to what carries it on, then to its category.
        QModelIndex keep = selected;
        // Say the selected item was deleted elsewhere: keep is invalid, CarriedFrom finds nothing,
        // and the item's category is taken. If that went too, or the lost selection was itself a
        // category, the first category is the last resort; with no categories nothing is selected.
        if (!keep.isValid() && selectedPlace.category >= 0) {
            keep = model.CarriedFrom(selectedPlace);
            if (!keep.isValid()) {
                keep = selectedCategory;
            }
        }
        if (!keep.isValid() && m_tree.CategoryCount() > 0) {
            keep = m_tree.Category(0);
        }
        if (keep.isValid() && keep != m_tree.SelectedNode()) {
            m_tree.ShowNode(keep);
        }
    }
    m_hooks.merged();
}

void SharedFileSync::OnSynced(const SyncResult& result) {
    switch (result.outcome) {
        case SyncResult::Outcome::Merged: {
            m_declined.reset();
            m_status.setText(QStringLiteral("Merged changes made elsewhere"));
            // Notes are gathered into one box, so a merge with several things to tell shows them
            // together; without notes only the status text tells of it.
            QStringList notes;
            if (result.otherVault) {
                notes << QStringLiteral(
                             "%1 was replaced by another vault; both were merged, keeping "
                             "everything each held.")
                             .arg(PathText(m_store->DataFile().filename()));
            }
            if (!result.notMergedCopy.empty()) {
                // The path is filled in last, as a percent sign and digit in it would otherwise be
                // taken for a place by the next arg.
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
                m_boxes.show(BoxOwner(), AppRes::Caption(), notes.join(QStringLiteral("\n\n")),
                             QMessageBox::Information);
            }
            OfferRemovingHeldCopies(result.notMergedCopy);
            break;
        }
        case SyncResult::Outcome::NotMerged:
            // Remembers the file as it is now, so that OnDataFileChanged passes over it until its
            // size or time differs. Without a stamp nothing is remembered.
            m_declined = StampOfDataFile();
            m_boxes.show(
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
        // Nothing is told here for these. The cases are named without a default so that a compiler
        // can warn when an outcome is added.
        case SyncResult::Outcome::Unchanged:
        case SyncResult::Outcome::Written:
        case SyncResult::Outcome::Failed:
            break;
    }
}

// Gives no stamp when the size or the time cannot be read, as for a missing file. Both are
// compared: a rewrite that keeps the size at 4096 bytes still shows by its new time.
std::optional<SharedFileSync::FileStamp> SharedFileSync::StampOfDataFile() const {
    std::error_code error;
    FileStamp stamp;
    stamp.size = std::filesystem::file_size(m_store->DataFile(), error);
    if (error) {
        return std::nullopt;
    }
    stamp.written = std::filesystem::last_write_time(m_store->DataFile(), error);
    if (error) {
        return std::nullopt;
    }
    return stamp;
}

}  // namespace cofrix::desktop
