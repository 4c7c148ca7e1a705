/*
 * Merges outside changes to the data file, and conflict copies found beside it, into the open
 * vault while the user is not in the middle of something. Events only raise flags, m_pending for
 * the data file and m_conflictCheck for the copies; TryMerge acts on them once Busy() is false and
 * otherwise leaves them for a later call. Start registers the object with the store as its sync
 * host and Stop withdraws it, and the prompts here ask for passwords and confirmations. Synced
 * turns a merge result into a note or a message box, then offers leftover copies for removal.
 * m_offered keeps a path from being asked about twice.
 */
#include "device/app/DiskSync.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>

#include <system_error>

#include "device/app/CategoryTree.h"
#include "device/app/DeviceCommands.h"
#include "device/app/KeyPrompt.h"
#include "device/app/MainView.h"
#include "device/dialogs/UnlockDlg.h"
#include "device/shell/DeviceStrings.h"
#include "platform/Clock.h"
#include "platform/FileProblemText.h"
#include "platform/MessageBoxes.h"
#include "platform/VaultItemModel.h"
#include "vault/Bytes.h"
#include "vault/SafeSave.h"

namespace cofrix::device {

namespace {

// Shared by AskFilePassword and AskFileKey, so both give up after the same number of wrong
// passwords.
constexpr int kPasswordAttempts = 3;
constexpr int kNoteMargin = 4;

}  // namespace

// The view is the parent of both this object and the label. Nothing is watched until Start.
DiskSync::DiskSync(MainView& view)
    : QObject(&view),
      m_view(view),
      m_watcher(view.Clock()),
      m_note(new QLabel(&view)),
      m_noteTimer(view.Clock().createTimer()) {
    m_note->setObjectName(QStringLiteral("mergeNote"));
    m_note->setWordWrap(true);
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setStyleSheet(QStringLiteral(
        "QLabel { background: #ffffe1; color: black; border: 1px solid #808080; padding: 2px; }"));
    m_note->hide();
    connect(&m_watcher, &platform::DataFileWatcher::changed, this, &DiskSync::OnFileChanged);
    connect(m_noteTimer.get(), &platform::Timer::timeout, this, [this] {
        m_noteTimer->stop();
        m_note->hide();
    });
}

DiskSync::~DiskSync() = default;

// Only m_conflictCheck is raised, so the first pass looks for copies without refreshing from the
// data file. The call is queued so that it runs from the event loop, after the caller has
// returned.
void DiskSync::Start() {
    m_stopped = false;
    m_view.Store().SetSyncHost(this);
    m_watcher.Watch(QString::fromStdU16String(m_view.Store().DataPath().u16string()));
    // A conflict copy left from before is offered once the screen is up.
    m_conflictCheck = true;
    QMetaObject::invokeMethod(this, &DiskSync::TryMerge, Qt::QueuedConnection);
}

// A TryMerge already queued can still arrive after this; m_stopped makes it return, even with
// m_conflictCheck left set.
void DiskSync::Stop() {
    m_stopped = true;
    m_pending = false;
    m_watcher.Watch(QString());
    m_view.Store().SetSyncHost(nullptr);
}

// A file is held back only while its stamp equals the declined one: declined at 900 bytes, a
// signal with the same time and size leaves m_pending alone, while 912 bytes raises it. A file
// whose stamp cannot be read gives an empty value, which differs from a declined stamp and so
// counts as changed.
void DiskSync::OnFileChanged() {
    if (m_stopped) {
        return;
    }
    m_conflictCheck = true;
    // Our own writes and other files in the folder come here too; a file we could not merge
    // waits for the next save point unless it changes again.
    if (!m_declined || DataFileStamp() != m_declined) {
        m_pending = true;
    }
    TryMerge();
}

void DiskSync::MergeWhenFree() {
    // An unlock ends a command too: conflict copies are looked for after it.
    m_conflictCheck = true;
    // Once the code that closed the dialog has finished with the nodes it holds.
    QMetaObject::invokeMethod(this, &DiskSync::TryMerge, Qt::QueuedConnection);
}

// m_running is needed besides the dialog checks: the message boxes of a merge run their own event
// loop, and a change signal delivered there would otherwise start a second merge inside the first.
bool DiskSync::Busy() const {
    // Dialogs and menus work on nodes a merge may remove.
    return m_running || !m_view.IsShown() || m_view.IsLocked() || m_view.InCommand() ||
           QApplication::activeModalWidget() != nullptr ||
           QApplication::activePopupWidget() != nullptr;
}

// Each flag is cleared before its work, not after, so a change that arrives during the merge
// raises it again and is kept for the next call instead of being lost.
void DiskSync::TryMerge() {
    if ((!m_pending && !m_conflictCheck) || m_stopped || Busy()) {
        return;
    }
    m_running = true;
    if (m_pending) {
        m_pending = false;
        m_view.RefreshFromDisk();
    }
    if (m_conflictCheck) {
        m_conflictCheck = false;
        OfferConflictCopies();
    }
    m_running = false;
}

void DiskSync::OfferConflictCopies() {
    platform::MessageBoxPresenter& boxes = m_view.Boxes();
    const QString caption = LoadDeviceString(ids::kAppName);
    const ConflictCopies found = FindConflictCopies(m_view.Store().DataPath());
    for (const std::filesystem::path& copy : found.data) {
        // Once a run: a No is asked again at the next start.
        if (!m_offered.insert(copy).second) {
            continue;
        }
        const auto answer = boxes.show(
            m_view.window(), caption,
            texts::ConflictCopyFound(QString::fromStdU16String(copy.filename().u16string())),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes) {
            continue;
        }
        // Set only around the merge, so that AskFileKey can name this copy in its prompt; empty
        // means the password asked for is that of the data file.
        m_mergingCopy = copy;
        const SyncResult merged = m_view.MergeOtherFile(copy);
        m_mergingCopy.clear();
        // The copy stays on disk, and since its path is already in m_offered it is not asked about
        // again in this run.
        if (merged.outcome == SyncResult::Outcome::NotMerged ||
            merged.outcome == SyncResult::Outcome::Failed) {
            boxes.show(m_view.window(), caption,
                       QString::fromStdString(CopyNotMergedText(copy, merged.error)),
                       merged.outcome == SyncResult::Outcome::Failed ? QMessageBox::Critical
                                                                     : QMessageBox::Warning);
            continue;
        }
        // The copy goes only once what it held is safely in the data file.
        if (const std::error_code error = m_view.SaveVault()) {
            m_view.ShowError(m_view.FailureCause(error));
        } else {
            std::error_code ignored;
            std::filesystem::remove(copy, ignored);
        }
        Synced(merged);
    }
    OfferRemovingBackupCopies(found.backup);
}

void DiskSync::OfferRemovingBackupCopies(const std::vector<std::filesystem::path>& copies) {
    OfferRemoving(copies, texts::BackupCopiesFound);
}

// The path just written is left out before OfferRemoving sees it, so it does not enter m_offered
// and still counts as new later.
void DiskSync::OfferRemovingHeldCopies(const std::filesystem::path& justWritten) {
    std::vector<std::filesystem::path> held = m_view.Store().HeldNotMergedCopies(m_view.Model());
    // The copy this merge wrote was just told of; it is offered at a later merge.
    std::erase(held, justWritten);
    OfferRemoving(held, texts::HeldCopiesFound);
}

// Paths are recorded before the question, so a No also settles them for this run. With three
// copies of which one was declined earlier, the question counts two and a Yes removes those two. A
// file that cannot be removed is passed over without a message.
void DiskSync::OfferRemoving(const std::vector<std::filesystem::path>& copies,
                             QString (*question)(int count)) {
    std::vector<std::filesystem::path> fresh;
    for (const std::filesystem::path& copy : copies) {
        if (m_offered.insert(copy).second) {
            fresh.push_back(copy);
        }
    }
    if (fresh.empty()) {
        return;
    }
    const auto answer = m_view.Boxes().show(
        m_view.window(), LoadDeviceString(ids::kAppName), question(static_cast<int>(fresh.size())),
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

PasswordChoice DiskSync::ChoosePassword(const std::filesystem::path& copy) {
    platform::MessageBoxRequest request{
        LoadDeviceString(ids::kAppName),
        texts::ChooseCopyPassword(QString::fromStdU16String(copy.filename().u16string())),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes};
    // The buttons keep their Yes and No codes under other texts, so No here means the copy's
    // password, not a refusal. Any answer but No keeps ours.
    request.buttonTexts = {{QMessageBox::Yes, texts::OurPasswordButton()},
                           {QMessageBox::No, texts::CopyPasswordButton()}};
    return m_view.Boxes().present(m_view.window(), request) == QMessageBox::No
               ? PasswordChoice::Theirs
               : PasswordChoice::Ours;
}

// Time and size together tell one state of the file from another; if either cannot be read there
// is no stamp at all.
std::optional<DiskSync::Stamp> DiskSync::DataFileStamp() const {
    std::error_code error;
    const std::filesystem::path& file = m_view.Store().DataPath();
    Stamp stamp{std::filesystem::last_write_time(file, error), 0};
    if (error) {
        return std::nullopt;
    }
    stamp.size = std::filesystem::file_size(file, error);
    if (error) {
        return std::nullopt;
    }
    return stamp;
}

// Empty when the prompt is cancelled or after the third wrong password; the error is shown after
// each wrong one, the last included.
std::optional<std::u16string> DiskSync::AskFilePassword(
    const std::function<bool(std::u16string_view)>& accepts) {
    UnlockDlg prompt;
    prompt.SetPrompt(texts::OtherFilePassword());
    for (int attempt = 0; attempt < kPasswordAttempts; ++attempt) {
        if (prompt.exec(m_view.window()) != QDialog::Accepted) {
            return std::nullopt;
        }
        if (accepts(prompt.Password())) {
            return prompt.Password();
        }
        m_view.ShowError(LoadDeviceString(ids::kWrongPassword));
    }
    return std::nullopt;
}

std::unique_ptr<VaultKey> DiskSync::AskFileKey(const KeyRequest& request) {
    UnlockDlg prompt;
    prompt.SetPrompt(m_mergingCopy.empty() ? texts::OtherFilePassword()
                                           : texts::CopyPassword(QString::fromStdU16String(
                                                 m_mergingCopy.filename().u16string())));
    std::unique_ptr<VaultKey> key = AskForKey(
        prompt, m_view.window(), kPasswordAttempts, [&request] { return request; },
        [this](const QString& text) { m_view.ShowError(text); });
    // Reached whether or not a key was made, and only after AskForKey has finished with the
    // prompt.
    prompt.WipePassword();
    return key;
}

// No is the default button, unlike in the other questions here, so a plain Enter does not agree to
// removals. The result always holds a value.
std::optional<bool> DiskSync::ConfirmRemovals(std::size_t removing, std::size_t held) {
    const auto answer = m_view.Boxes().show(
        m_view.window(), LoadDeviceString(ids::kAppName), texts::ConfirmRemovals(removing, held),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

// NotMerged warns and remembers the file; outcomes other than Merged then end without a word;
// Merged collects one paragraph for each thing the user should know.
void DiskSync::Synced(const SyncResult& result) {
    platform::MessageBoxPresenter& boxes = m_view.Boxes();
    const QString caption = LoadDeviceString(ids::kAppName);
    if (result.outcome == SyncResult::Outcome::NotMerged) {
        // Taken before the box opens, because change signals can reach OnFileChanged while it is
        // up and are compared with this stamp.
        m_declined = DataFileStamp();
        QString text =
            texts::NotMerged(QString::fromStdU16String(result.notMergedCopy.u16string()));
        // The cause is added only when no copy was written; otherwise the text already gives the
        // copy's path.
        if (result.notMergedCopy.empty() && result.error) {
            text += QStringLiteral("\n\n") +
                    platform::FileProblemText(
                        {FileProblem::Step::Save, result.errorFile, result.error});
        }
        boxes.show(m_view.window(), caption, text, QMessageBox::Warning);
        return;
    }
    if (result.outcome != SyncResult::Outcome::Merged) {
        return;
    }
    // After a successful merge no stamp is held back, so the next change signal raises m_pending
    // whatever the file looks like.
    m_declined.reset();
    QStringList said;
    if (result.otherVault) {
        said.append(texts::OtherVaultMerged(
            QString::fromStdU16String(m_view.Store().DataPath().filename().u16string())));
    }
    if (!result.notMergedCopy.empty()) {
        said.append(
            texts::RemovedKeptCopy(result.removedItems, result.heldItems,
                                   QString::fromStdU16String(result.notMergedCopy.u16string())));
    }
    if (!result.twoVersions.empty()) {
        QStringList items;
        for (const MergePlan::TwoVersions& item : result.twoVersions) {
            items.append(QString::fromStdU16String(item.category) + QStringLiteral(": ") +
                         QString::fromStdU16String(item.description));
        }
        said.append(texts::TwoVersions(items));
    }
    if (result.keptOurPassword) {
        said.append(texts::KeptOurPassword());
    }
    if (result.passwordKept == PasswordChoice::Theirs) {
        said.append(texts::TookCopyPassword());
    }
    // With nothing special to report, a note that goes away by itself is enough; otherwise the
    // paragraphs share one box, parted by blank lines.
    if (said.isEmpty()) {
        ShowNote();
    } else {
        boxes.show(m_view.window(), caption, said.join(QStringLiteral("\n\n")),
                   QMessageBox::Information);
    }
    OfferRemovingHeldCopies(result.notMergedCopy);
}

// The text is set first because the wrapped height depends on it. For a tree at 0,0 of 240 by 200
// and a note 30 high, the width is 240 - 8 = 232, the left edge 4 and the top 199 - 4 - 30 = 165,
// as QRect's bottom is the last row inside.
void DiskSync::ShowNote() {
    m_note->setText(texts::MergedNote());
    const QRect tree = m_view.Tree()->geometry();
    const int width = tree.width() - 2 * kNoteMargin;
    const int height = m_note->heightForWidth(width);
    m_note->setGeometry(tree.left() + kNoteMargin, tree.bottom() - kNoteMargin - height, width,
                        height);
    m_note->raise();
    m_note->show();
    m_noteTimer->start(kNoteTime);
}

}  // namespace cofrix::device
