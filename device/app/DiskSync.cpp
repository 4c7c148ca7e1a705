#include "device/app/DiskSync.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>

#include <system_error>

#include "device/app/CategoryTree.h"
#include "device/app/DeviceCommands.h"
#include "device/app/MainView.h"
#include "device/dialogs/UnlockDlg.h"
#include "device/shell/DeviceStrings.h"
#include "platform/Clock.h"
#include "platform/MessageBoxes.h"
#include "vault/Bytes.h"

namespace cofrix::device {

namespace {

constexpr int kPasswordAttempts = 3;
constexpr int kNoteMargin = 4;

}  // namespace

DiskSync::DiskSync(MainView& view)
    : QObject(&view),
      view_(view),
      watcher_(view.Clock()),
      note_(new QLabel(&view)),
      noteTimer_(view.Clock().createTimer()) {
    note_->setObjectName(QStringLiteral("mergeNote"));
    note_->setWordWrap(true);
    note_->setAlignment(Qt::AlignCenter);
    note_->setStyleSheet(QStringLiteral(
        "QLabel { background: #ffffe1; color: black; border: 1px solid #808080; padding: 2px; }"));
    note_->hide();
    connect(&watcher_, &platform::DataFileWatcher::changed, this, &DiskSync::OnFileChanged);
    connect(noteTimer_.get(), &platform::Timer::timeout, this, [this] {
        noteTimer_->stop();
        note_->hide();
    });
}

DiskSync::~DiskSync() = default;

void DiskSync::Start() {
    bStopped_ = false;
    view_.Store().SetSyncHost(this);
    watcher_.Watch(QString::fromStdU16String(view_.Store().DataPath().u16string()));
    // A conflict copy left from before is offered once the screen is up.
    bConflictCheck_ = true;
    QMetaObject::invokeMethod(this, &DiskSync::TryMerge, Qt::QueuedConnection);
}

void DiskSync::Stop() {
    bStopped_ = true;
    bPending_ = false;
    watcher_.Watch(QString());
    view_.Store().SetSyncHost(nullptr);
}

void DiskSync::OnFileChanged() {
    if (bStopped_) {
        return;
    }
    bConflictCheck_ = true;
    // Our own writes and other files in the folder come here too; a file we could not merge
    // waits for the next save point unless it changes again.
    if (!declined_ || DataFileStamp() != declined_) {
        bPending_ = true;
    }
    TryMerge();
}

void DiskSync::MergeWhenFree() {
    // An unlock ends a command too: conflict copies are looked for after it.
    bConflictCheck_ = true;
    // Once the code that closed the dialog has finished with the nodes it holds.
    QMetaObject::invokeMethod(this, &DiskSync::TryMerge, Qt::QueuedConnection);
}

bool DiskSync::Busy() const {
    // Dialogs and menus work on nodes a merge may remove.
    return bRunning_ || !view_.IsShown() || view_.IsLocked() || view_.InCommand() ||
           QApplication::activeModalWidget() != nullptr ||
           QApplication::activePopupWidget() != nullptr;
}

void DiskSync::TryMerge() {
    if ((!bPending_ && !bConflictCheck_) || bStopped_ || Busy()) {
        return;
    }
    bRunning_ = true;
    if (bPending_) {
        bPending_ = false;
        view_.RefreshFromDisk();
    }
    if (bConflictCheck_) {
        bConflictCheck_ = false;
        OfferConflictCopies();
    }
    bRunning_ = false;
}

void DiskSync::OfferConflictCopies() {
    platform::MessageBoxPresenter& boxes = view_.Boxes();
    const QString caption = LoadDeviceString(ids::kAppName);
    for (const std::filesystem::path& copy : FindConflictCopies(view_.Store().DataPath())) {
        // Once a run: a No is asked again at the next start.
        if (!offered_.insert(copy).second) {
            continue;
        }
        const auto answer = boxes.show(
            view_.window(), caption,
            texts::ConflictCopyFound(QString::fromStdU16String(copy.filename().u16string())),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes) {
            continue;
        }
        const SyncResult merged = view_.MergeOtherFile(copy);
        if (merged.outcome == SyncResult::Outcome::NotMerged) {
            continue;  // its password was not given
        }
        if (merged.outcome == SyncResult::Outcome::Failed) {
            boxes.show(view_.window(), caption,
                       QString::fromStdU16String(copy.filename().u16string()) +
                           QStringLiteral(": ") + QString::fromStdString(merged.error.message()),
                       QMessageBox::Critical);
            continue;
        }
        // The copy goes only once what it held is safely in the data file.
        if (view_.SaveVault()) {
            std::error_code ignored;
            std::filesystem::remove(copy, ignored);
        } else {
            view_.ShowError(view_.FailedSaveText());
        }
        Synced(merged);
    }
}

std::optional<DiskSync::Stamp> DiskSync::DataFileStamp() const {
    std::error_code error;
    const std::filesystem::path& file = view_.Store().DataPath();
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

std::optional<std::u16string> DiskSync::AskFilePassword(
    const std::function<bool(std::u16string_view)>& accepts) {
    UnlockDlg prompt;
    prompt.SetPrompt(texts::OtherFilePassword());
    for (int attempt = 0; attempt < kPasswordAttempts; ++attempt) {
        if (prompt.exec(view_.window()) != QDialog::Accepted) {
            return std::nullopt;
        }
        if (accepts(prompt.Password())) {
            return prompt.Password();
        }
        view_.ShowError(LoadDeviceString(ids::kWrongPassword));
    }
    return std::nullopt;
}

void DiskSync::Synced(const SyncResult& result) {
    platform::MessageBoxPresenter& boxes = view_.Boxes();
    const QString caption = LoadDeviceString(ids::kAppName);
    if (result.outcome == SyncResult::Outcome::NotMerged) {
        declined_ = DataFileStamp();
        boxes.show(view_.window(), caption,
                   texts::NotMerged(QString::fromStdU16String(result.notMergedCopy.u16string())),
                   QMessageBox::Warning);
        return;
    }
    if (result.outcome != SyncResult::Outcome::Merged) {
        return;
    }
    declined_.reset();
    QStringList said;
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
    if (said.isEmpty()) {
        ShowNote();
        return;
    }
    boxes.show(view_.window(), caption, said.join(QStringLiteral("\n\n")),
               QMessageBox::Information);
}

void DiskSync::ShowNote() {
    note_->setText(texts::MergedNote());
    const QRect tree = view_.Tree()->geometry();
    const int width = tree.width() - 2 * kNoteMargin;
    const int height = note_->heightForWidth(width);
    note_->setGeometry(tree.left() + kNoteMargin, tree.bottom() - kNoteMargin - height, width,
                       height);
    note_->raise();
    note_->show();
    noteTimer_->start(kNoteTime);
}

}  // namespace cofrix::device
