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
#include "platform/MessageBoxes.h"

namespace cofrix::desktop {

namespace {

// A change that had to wait is tried again this often, for waits nothing else ends.
constexpr std::chrono::seconds kMergeRetry{1};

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

void MainForm::WatchDataFile() {
    if (watcher_ == nullptr) {
        watcher_ = new platform::DataFileWatcher(services_.clock, std::chrono::seconds(1), this);
        // Queued: the merge may ask for a password, which should not run inside the timer.
        connect(watcher_, &platform::DataFileWatcher::changed, this, &MainForm::OnDataFileChanged,
                Qt::QueuedConnection);
        mergeRetry_ = services_.clock.createTimer();
        connect(mergeRetry_.get(), &platform::Timer::timeout, this, &MainForm::RunPendingMerge);
    }
    watcher_->Watch(QFile::decodeName(QByteArray::fromStdString(MainData->DataFile().string())));
    // A conflict copy left from before is offered once the window is up.
    conflictCheck_ = true;
    QMetaObject::invokeMethod(this, &MainForm::RunPendingMerge, Qt::QueuedConnection);
}

void MainForm::OnDataFileChanged() {
    conflictCheck_ = true;
    if (declined_ && declined_ == StampOfDataFile()) {
        return;
    }
    mergePending_ = true;
    RunPendingMerge();
}

bool MainForm::MergeMustWait() const {
    // A dialog or an editor may hold a node or a record the merge would replace.
    return state_ != State::Unlocked || closed_ || corrupt_ || syncing_ || commandDepth_ > 0 ||
           QApplication::activeModalWidget() != nullptr ||
           QApplication::activePopupWidget() != nullptr || MainTree->DragItem() != nullptr ||
           MainTree->IsRenaming();
}

void MainForm::RunPendingMerge() {
    if ((!mergePending_ && !conflictCheck_) || MainData == nullptr) {
        if (mergeRetry_) {
            mergeRetry_->stop();
        }
        return;
    }
    if (MergeMustWait()) {
        if (!closed_ && !mergeRetry_->isActive()) {
            mergeRetry_->start(kMergeRetry);
        }
        return;
    }
    mergeRetry_->stop();
    if (mergePending_) {
        mergePending_ = false;
        bool saveNow = false;
        {
            const QScopedValueRollback busy(syncing_, true);
            saveNow = MainData->RefreshFromDisk(TreeCategoryNodes(*MainTree)).oursChanged;
        }
        // The merged vault holds changes of ours the file lacks: write them for the other side.
        if (saveNow) {
            SaveVault();
        }
    }
    if (conflictCheck_) {
        conflictCheck_ = false;
        OfferConflictCopies();
    }
}

void MainForm::OfferConflictCopies() {
    for (const std::filesystem::path& copy : FindConflictCopies(MainData->DataFile())) {
        // Once a run: a No is asked again at the next start.
        if (!offeredCopies_.insert(copy).second) {
            continue;
        }
        const auto answer = services_.boxes.show(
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
            const QScopedValueRollback busy(syncing_, true);
            merged = MainData->MergeOtherFile(TreeCategoryNodes(*MainTree), copy);
        }
        if (merged.outcome == SyncResult::Outcome::NotMerged) {
            continue;  // its password was not given
        }
        if (merged.outcome == SyncResult::Outcome::Failed) {
            services_.boxes.show(
                BoxOwner(), AppRes::Caption(),
                QStringLiteral("%1: %2").arg(PathText(copy),
                                             QString::fromStdString(merged.error.message())),
                QMessageBox::Critical);
            continue;
        }
        // The copy goes only once what it held is safely in the data file.
        if (SaveVault()) {
            std::error_code ignored;
            std::filesystem::remove(copy, ignored);
        }
        OnSynced(merged);
    }
}

void MainForm::OnFilePassword(FilePasswordEventArgs& e) {
    LoginForm login(DataStore::iDataVersion, services_.boxes, BoxOwner());
    login.SetPrompt(QStringLiteral(
        "The data file was changed on another device and now has another password. Enter that "
        "password to merge the changes."));
    login.Accepts = e.Accepts;
    if (login.exec() == QDialog::Accepted) {
        e.Pwd = login.Pwd;
    }
    SecureWipe(login.Pwd);
}

void MainForm::OnMergeChanges(MergePlan& plan) {
    VaultNode* selected = MainTree->SelectedNode();
    TreeMergeTarget target(*MainTree, {[this](const DataItem& item) { return Description(item); },
                                       [this, &selected](VaultNode* node) {
                                           // The selection falls back to the category; children
                                           // leave first.
                                           if (node == selected) {
                                               selected = VaultTree::Node(node->parent());
                                           }
                                           if (node == clipNode_) {
                                               ClipItem.reset();
                                               clipNode_ = nullptr;
                                           }
                                           if (node == CurParent) {
                                               CurParent = nullptr;
                                           }
                                       },
                                       [this](VaultNode* node) {
                                           // A paste puts ClipItem back into the node: it must be
                                           // the new record.
                                           if (node == clipNode_) {
                                               ClipItem = node->Record();
                                           }
                                       }});
    {
        const QSignalBlocker quiet(MainTree);
        MainTree->BeginBatch();
        ApplyMergePlan(plan, target);
        MainTree->EndBatch();
        if (selected == nullptr && MainTree->CategoryCount() > 0) {
            selected = MainTree->Category(0);
        }
        if (selected != nullptr && selected != MainTree->SelectedNode()) {
            ShowNode(selected);
        }
    }
    // The records changed: the search looks at them afresh.
    finder_->Forget();
    if (finder_->IsFiltering()) {
        FilterTree(findBar_->Text());
    }
    RefreshDetails();
    UpdateClipCommands();
}

void MainForm::OnSynced(const SyncResult& result) {
    switch (result.outcome) {
        case SyncResult::Outcome::Merged: {
            declined_.reset();
            readyPanel_->setText(QStringLiteral("Merged changes made elsewhere"));
            QStringList notes;
            if (!result.twoVersions.empty()) {
                notes << TwoVersionsText(result.twoVersions);
            }
            if (result.keptOurPassword) {
                notes << QStringLiteral(
                    "The password was changed on another device too. That change was not taken: "
                    "this vault keeps its own password.");
            }
            if (!notes.isEmpty()) {
                services_.boxes.show(BoxOwner(), AppRes::Caption(),
                                     notes.join(QStringLiteral("\n\n")), QMessageBox::Information);
            }
            break;
        }
        case SyncResult::Outcome::NotMerged:
            declined_ = StampOfDataFile();
            services_.boxes.show(
                BoxOwner(), AppRes::Caption(),
                result.notMergedCopy.empty()
                    ? QStringLiteral("The data file was changed on another device and could not "
                                     "be merged. It was left as it is, and this vault could not "
                                     "be written beside it.")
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

std::optional<MainForm::FileStamp> MainForm::StampOfDataFile() const {
    std::error_code error;
    FileStamp stamp;
    stamp.size = std::filesystem::file_size(MainData->DataFile(), error);
    if (error) {
        return std::nullopt;
    }
    stamp.written = std::filesystem::last_write_time(MainData->DataFile(), error);
    if (error) {
        return std::nullopt;
    }
    return stamp;
}

}  // namespace cofrix::desktop
