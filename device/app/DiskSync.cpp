#include "device/app/DiskSync.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>

#include <system_error>

#include "device/app/CategoryTree.h"
#include "device/app/DeviceCommands.h"
#include "device/app/DeviceStrings.h"
#include "device/app/MainView.h"
#include "device/dialogs/UnlockDlg.h"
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
    // Our own writes and other files in the folder come here too; a file we could not merge
    // waits for the next save point unless it changes again.
    if (declined_ && DataFileStamp() == declined_) {
        return;
    }
    bPending_ = true;
    TryMerge();
}

void DiskSync::MergeWhenFree() {
    if (!bPending_) {
        return;
    }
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
    if (!bPending_ || bStopped_ || Busy()) {
        return;
    }
    bPending_ = false;
    bRunning_ = true;
    view_.RefreshFromDisk();
    bRunning_ = false;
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
        if (prompt.DoModal(view_.window()) != IDOK) {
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
