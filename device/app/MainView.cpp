#include "device/app/MainView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QSignalBlocker>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include "device/app/ActivityWatch.h"
#include "device/app/CategoryTree.h"
#include "device/app/DetailPane.h"
#include "device/app/DeviceCommands.h"
#include "device/app/DiskSync.h"
#include "device/app/FindBar.h"
#include "device/app/LockTimer.h"
#include "device/app/PasswordChange.h"
#include "device/app/TreeContextMenu.h"
#include "device/app/TreeFilter.h"
#include "device/app/VaultCommands.h"
#include "device/app/VaultLock.h"
#include "device/dialogs/ChgPwdDlg.h"
#include "device/dialogs/FieldNameDlg.h"
#include "device/dialogs/OptionDlg.h"
#include "device/dialogs/UnlockDlg.h"
#include "device/shell/DeviceFonts.h"
#include "device/shell/DeviceSettings.h"
#include "device/shell/DeviceStrings.h"
#include "device/shell/ShellCalls.h"
#include "platform/BackupRestore.h"
#include "platform/BringToFront.h"
#include "platform/Clock.h"
#include "platform/MessageBoxes.h"
#include "platform/SecretClipboard.h"
#include "vault/Bytes.h"

namespace cofrix::device {

namespace {

constexpr int kPasswordAttempts = 3;
constexpr int kTreeShare = 60;  // percent of the height

// The commands that change the vault: refused while nothing would be saved.
bool IsEditingCommand(Command id) {
    switch (id) {
        case Command::NewCategory:
        case Command::NewItem:
        case Command::Modify:
        case Command::MoveTo:
        case Command::CreateCopy:
        case Command::Delete:
        case Command::ChangePassword:
        case Command::FieldDescriptions:
            return true;
        default:
            return false;
    }
}

// The commands that add a node and select it.
bool IsAddingCommand(Command id) {
    return id == Command::NewCategory || id == Command::NewItem || id == Command::CreateCopy;
}

// Wipes the text's buffer when this string is its only holder.
void WipeText(QString& text) {
    if (text.isDetached()) {
        SecureWipe(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    }
    text.clear();
}

}  // namespace

MainView::MainView(DeviceSettings& settings, platform::MessageBoxPresenter& boxes,
                   const std::filesystem::path& documentsFolder, platform::Clock& clock,
                   QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      boxes_(boxes),
      clock_(clock),
      store_(documentsFolder),
      commands_(std::make_unique<VaultCommands>(*this)),
      lock_(std::make_unique<VaultLock>(*this)) {
    setObjectName(QStringLiteral("mainView"));
    lockTimer_ = std::make_unique<LockTimer>(
        clock_,
        [this] {
            // Not while a modal dialog holds the program, nor while already locked.
            return isEnabled() && !IsLocked() && QApplication::activeModalWidget() == nullptr;
        },
        [this] { OnCommand(Command::Lock); });
    tree_ = new CategoryTree(this);
    treeFont_ = CreateViewFont(settings_);
    tree_->setFont(treeFont_);
    pane_ = new DetailPane(store_, CreateViewFont(settings_), this);
    pane_->ShowPasswords(!settings_.bHidePwd);

    connect(tree_, &QTreeWidget::itemSelectionChanged, this, &MainView::OnSelectionChanged);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (tree_->Selection() != nullptr) {
            PostCommand(Command::Modify);
        }
    });
    auto* hold = new TapAndHold(tree_->viewport());
    connect(hold, &TapAndHold::contextMenuRequested, this, &MainView::OnContextMenu);
    auto* valueHold = new TapAndHold(pane_);
    connect(valueHold, &TapAndHold::contextMenuRequested, this, &MainView::OnValueMenu);
    clipboard_ = new platform::SecretClipboard(clock_, this);

    find_ = new FindBar(this);
    find_->hide();
    filter_ = std::make_unique<TreeFilter>(*tree_, store_);
    connect(find_, &FindBar::textEdited, this, &MainView::OnFindText);
    connect(find_, &FindBar::accepted, this, &MainView::SelectFirstMatch);
    connect(find_, &FindBar::dismissed, this, &MainView::EndFind);
    watch_ = new ActivityWatch(*this, tree_);
    sync_ = new DiskSync(*this);
    tree_->OnMergeDone([this] { RestoreView(); });

    QMetaObject::invokeMethod(this, &MainView::OpenVault, Qt::QueuedConnection);
}

MainView::~MainView() {
    delete watch_;
    // The filter leaves with the tree's model still there.
    filter_.reset();
    // No prompts or boxes from a window that is going away.
    sync_->Stop();
    if (!destroyed_) {
        destroyed_ = true;
        lockTimer_->StopLockTimer();
        SaveVault();
    }
}

bool MainView::IsLocked() const {
    return lock_->IsLocked();
}

void MainView::resizeEvent(QResizeEvent* event) {
    const int w = event->size().width();
    const int h = event->size().height();
    int top = 0;
    if (readOnlyNote_ != nullptr) {
        top = readOnlyNote_->heightForWidth(w);
        readOnlyNote_->setGeometry(0, 0, w, top);
    }
    if (findOpen_) {
        const int findHeight = find_->sizeHint().height();
        find_->setGeometry(0, top, w, findHeight);
        top += findHeight;
    }
    const int treeHeight = (h - top) * kTreeShare / 100;
    tree_->setGeometry(0, top, w, treeHeight);
    pane_->setGeometry(0, top + treeHeight, w, h - top - treeHeight);
}

void MainView::OpenVault() {
    if (opened_) {
        return;
    }
    opened_ = true;
    platform::BringToFront(window());

    if (store_.OpenDataFile()) {
        if (!UnlockExisting()) {
            return;
        }
    } else if (store_.LastError() == ENOENT) {
        if (!CreateNewVault()) {
            return;
        }
    } else {
        // A file that is there but cannot be read must not be replaced by a new vault.
        ShowError(texts::DataFileUnreadable(store_.LastError()));
        PostClose();
        return;
    }

    AfterUnlock(window());
    clipboard_->SetClearDelay(settings_.iClipboardTime);
    lockTimer_->StartLockTimer(settings_.iLockTime);
    lockTimer_->SetLockTimerActive(settings_.bLockIfInactive != 0);
    tree_->setFocus(Qt::OtherFocusReason);
    bVaultShown_ = true;
    sync_->Start();
    emit vaultOpened();
}

bool MainView::UnlockExisting() {
    UnlockDlg prompt;
    bool unlocked = false;
    for (int attempt = 0; attempt < kPasswordAttempts && !unlocked; ++attempt) {
        if (prompt.exec(window()) != QDialog::Accepted) {
            PostClose();
            return false;
        }
        if (!store_.AcceptsPassword(prompt.Password())) {
            ShowError(LoadDeviceString(ids::kWrongPassword));
            continue;
        }
        if (store_.InitCrypto(prompt.Password())) {
            ShowError(LoadDeviceString(ids::kCryptoUnavailable));
            PostClose();
            return false;
        }
        unlocked = true;
    }
    if (!unlocked) {
        PostClose();
        return false;
    }

    if (!store_.Load(*tree_)) {
        // What was read so far stays on screen; the store will not write it back.
        ShowError(texts::ErrorNumber(store_.LastError()));
        if (!backupOffered_ && OfferBackup()) {
            if (store_.OpenDataFile()) {
                return UnlockExisting();
            }
            ShowError(texts::DataFileUnreadable(store_.LastError()));
            PostClose();
            return false;
        }
        EnterReadOnly();
    }
    if (tree_->topLevelItemCount() > 0) {
        tree_->Select(tree_->topLevelItem(0));
    }
    RefreshDetailPane();
    return true;
}

bool MainView::OfferBackup() {
    backupOffered_ = true;
    const std::filesystem::path data = store_.DataPath();
    const std::filesystem::path backup = data.parent_path() / kBackupFileName;
    std::error_code error;
    if (!std::filesystem::is_regular_file(backup, error)) {
        return false;
    }
    if (boxes_.show(window(), LoadDeviceString(ids::kAppName),
                    texts::AskOpenBackup(QString::fromLatin1(kBackupFileName)),
                    QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::Yes) != QMessageBox::Yes) {
        return false;
    }
    std::filesystem::path kept;
    if (const std::error_code failed = platform::RestoreBackup(data, backup, kept)) {
        ShowError(QString::fromStdString(failed.message()));
        return false;
    }
    // What the damaged file gave is dropped; the backup is read from the start.
    const QSignalBlocker quiet(tree_);
    tree_->clear();
    return true;
}

void MainView::EnterReadOnly() {
    readOnly_ = true;
    readOnlyNote_ = new QLabel(texts::ReadOnlyNote(), this);
    readOnlyNote_->setObjectName(QStringLiteral("readOnlyNote"));
    readOnlyNote_->setWordWrap(true);
    readOnlyNote_->setStyleSheet(QStringLiteral(
        "QLabel { background: #ffffe1; color: #a00000; border-bottom: 1px solid #808080; "
        "padding: 2px; }"));
    readOnlyNote_->show();
    Relayout();
}

void MainView::Relayout() {
    QResizeEvent relayout(size(), size());
    resizeEvent(&relayout);
}

bool MainView::CreateNewVault() {
    ChgPwdDlg first(boxes_);
    first.SetFirstPassword(true);
    if (first.exec(window()) != QDialog::Accepted) {
        PostClose();
        return false;
    }
    if (store_.InitCrypto(first.NewPassword())) {
        ShowError(LoadDeviceString(ids::kCryptoUnavailable));
        PostClose();
        return false;
    }
    store_.InitNewFile();
    QTreeWidgetItem* general =
        tree_->InsertNode(nullptr, LoadDeviceString(ids::kDefaultCategory), 0, nullptr);
    tree_->Select(general);
    RefreshDetailPane();
    return true;
}

void MainView::RefreshDetailPane() {
    QTreeWidgetItem* node = tree_->Selection();
    if (node == nullptr) {
        pane_->ShowNothing();
    } else if (const ItemRecord* record = CategoryTree::Record(node)) {
        pane_->ShowRecord(record);
    } else {
        pane_->ShowCount(node->childCount());
    }
}

void MainView::OnSelectionChanged() {
    if (findOpen_ && !filtering_) {
        chosenInFind_ = true;
    }
    RefreshDetailPane();
    // A new selection is the one tap that counts as activity.
    lockTimer_->Reset();
}

bool MainView::OnCommand(Command id) {
    if (destroyed_ || !bVaultShown_) {
        return false;
    }
    // While the screen is locked only the lock itself is asked for again.
    if (IsLocked() && id != Command::Lock) {
        return false;
    }
    if (readOnly_ && IsEditingCommand(id)) {
        return false;
    }
    ++commandDepth_;
    const QTreeWidgetItem* selectedBefore = tree_->Selection();
    const auto done = qScopeGuard([this, id, selectedBefore] {
        --commandDepth_;
        if (findOpen_) {
            FollowFind(id, selectedBefore);
        }
        sync_->MergeWhenFree();
    });
    switch (id) {
        case Command::NewCategory:
            commands_->NewCategory();
            return true;
        case Command::NewItem:
            commands_->NewItem();
            return true;
        case Command::Modify:
            commands_->Modify();
            return true;
        case Command::MoveTo:
            commands_->MoveTo();
            return true;
        case Command::CreateCopy:
            commands_->CreateCopy();
            return true;
        case Command::Delete:
            commands_->Delete();
            return true;
        case Command::TogglePassword:
            pane_->ShowPasswords(pane_->HidesPasswords());
            return true;
        case Command::ExpandAll:
        case Command::CollapseAll:
            ExpandAll(id == Command::ExpandAll);
            return true;
        case Command::ChangePassword:
            ChangeVaultPassword(window(), *tree_, store_, boxes_);
            return true;
        case Command::FieldDescriptions: {
            FieldNameDlg dialog(store_);
            dialog.exec(window());
            pane_->update();
            return true;
        }
        case Command::Options:
            Options();
            return true;
        case Command::Lock:
            Lock();
            return true;
        case Command::Find:
            ShowFind();
            return true;
        default:
            return false;
    }
}

void MainView::PostCommand(Command id) {
    QMetaObject::invokeMethod(
        this, [this, id] { OnCommand(id); }, Qt::QueuedConnection);
}

void MainView::OnContextMenu(const QPoint& globalPos) {
    if (IsLocked() || destroyed_ || !bVaultShown_) {
        return;
    }
    QTreeWidgetItem* node = tree_->itemAt(tree_->viewport()->mapFromGlobal(globalPos));
    if (node == nullptr) {
        return;
    }
    tree_->Select(node);
    lockTimer_->EnterMenuLoop();
    const std::optional<Command> command = RunTreeContextMenu(node, globalPos, this);
    lockTimer_->ExitMenuLoop();
    if (command) {
        PauseLockTimer();
        PostCommand(*command);
    }
}

void MainView::OnValueMenu(const QPoint& globalPos) {
    if (IsLocked() || destroyed_ || !bVaultShown_) {
        return;
    }
    const int field = pane_->FieldAt(pane_->mapFromGlobal(globalPos));
    if (field < 0) {
        return;
    }
    QString value = pane_->Value(field);
    lockTimer_->EnterMenuLoop();
    const bool copy = RunValueMenu(!value.isEmpty(), globalPos, this);
    lockTimer_->ExitMenuLoop();
    if (copy && !IsLocked()) {
        clipboard_->Put(value);
    }
    WipeText(value);
}

void MainView::ShowFind() {
    if (!findOpen_) {
        findOpen_ = true;
        chosenInFind_ = false;
        selectedBeforeFind_ = tree_->Keep(tree_->Selection());
        expandedBeforeFind_.clear();
        for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
            QTreeWidgetItem* category = tree_->topLevelItem(i);
            if (category->isExpanded()) {
                expandedBeforeFind_.append(tree_->Keep(category));
            }
        }
        // Read now, so that typing only compares.
        filter_->Index();
        find_->show();
        Relayout();
    }
    find_->Box()->setFocus(Qt::ShortcutFocusReason);
    find_->Box()->selectAll();
}

void MainView::EndFind() {
    if (!findOpen_) {
        return;
    }
    findOpen_ = false;
    QTreeWidgetItem* chosen = chosenInFind_ ? tree_->Selection() : nullptr;
    filter_->Forget();
    find_->Box()->clear();
    const bool hadFocus = find_->Box()->hasFocus();
    find_->hide();
    Relayout();

    const bool updates = tree_->updatesEnabled();
    tree_->setUpdatesEnabled(false);
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        tree_->topLevelItem(i)->setExpanded(false);
    }
    for (const QPersistentModelIndex& category : std::as_const(expandedBeforeFind_)) {
        if (QTreeWidgetItem* node = tree_->Kept(category)) {
            node->setExpanded(true);
        }
    }
    tree_->setUpdatesEnabled(updates);
    expandedBeforeFind_.clear();

    QTreeWidgetItem* selected = chosen != nullptr ? chosen : tree_->Kept(selectedBeforeFind_);
    selectedBeforeFind_ = QPersistentModelIndex();
    if (selected != nullptr) {
        if (selected->parent() != nullptr) {
            selected->parent()->setExpanded(true);
        }
        tree_->Select(selected);
        tree_->scrollToItem(selected);
    } else {
        tree_->setCurrentItem(nullptr);
        tree_->clearSelection();
    }
    RefreshDetailPane();
    if (hadFocus) {
        tree_->setFocus(Qt::OtherFocusReason);
    }
}

void MainView::OnFindText(const QString& text) {
    filtering_ = true;
    filter_->Apply(text);
    DropHiddenSelection();
    filtering_ = false;
    // Typing is activity, as a tap is.
    lockTimer_->Reset();
}

void MainView::SelectFirstMatch() {
    if (QTreeWidgetItem* first = filter_->FirstMatch()) {
        tree_->Select(first);
        tree_->scrollToItem(first);
        chosenInFind_ = true;
    }
}

void MainView::FollowFind(Command id, const QTreeWidgetItem* selectedBefore) {
    if (IsAddingCommand(id)) {
        QTreeWidgetItem* selected = tree_->Selection();
        if (selected != nullptr && selected != selectedBefore) {
            chosenInFind_ = true;
            EndFind();
        }
    } else if (IsEditingCommand(id)) {
        Refilter();
    }
}

void MainView::Refilter() {
    filtering_ = true;
    filter_->Apply(find_->Box()->text());
    DropHiddenSelection();
    filtering_ = false;
}

void MainView::DropHiddenSelection() {
    QTreeWidgetItem* selected = tree_->Selection();
    if (selected == nullptr) {
        return;
    }
    const bool hidden =
        selected->isHidden() || (selected->parent() != nullptr && selected->parent()->isHidden());
    if (hidden) {
        tree_->setCurrentItem(nullptr);
        tree_->clearSelection();
    }
}

void MainView::keyPressEvent(QKeyEvent* event) {
    if (findOpen_ && event->key() == Qt::Key_Escape) {
        EndFind();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MainView::ExpandAll(bool expand) {
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        tree_->topLevelItem(i)->setExpanded(expand);
    }
    if (QTreeWidgetItem* selected = tree_->Selection()) {
        tree_->scrollToItem(selected);
    }
}

void MainView::Lock() {
    if (IsLocked()) {
        return;
    }
    // The search ends with the text it kept, and a copied value leaves the clipboard.
    EndFind();
    clipboard_->Clear();
    lock_->Run();
}

void MainView::Options() {
    OptionDlg dialog(settings_);
    dialog.exec(window());
    lockTimer_->SetLockTime(settings_.iLockTime);
    lockTimer_->Reset();
    // The lock-if-inactive switch holds from now on, not only from the next start.
    if (settings_.bLockIfInactive == 0) {
        PauseLockTimer();
    }
    pane_->ShowPasswords(settings_.bHidePwd == 0);
    clipboard_->SetClearDelay(settings_.iClipboardTime);
    settings_.SaveSettings();
}

void MainView::PauseLockTimer() {
    lockTimer_->SetLockTimerActive(false);
}

void MainView::ResumeLockTimer() {
    // A cleared lock-if-inactive switch keeps the timer paused whatever comes back into focus.
    if (IsLocked() || settings_.bLockIfInactive == 0) {
        return;
    }
    lockTimer_->SetLockTimerActive(true);
}

bool MainView::SaveVault() {
    KeepView();
    const QSignalBlocker quiet(tree_);
    const bool saved = store_.SaveData(*tree_);
    // A backup not refreshed is told, as on the desktop; the save went on.
    if (!store_.LastWarningText().empty()) {
        boxes_.show(window(), LoadDeviceString(ids::kAppName),
                    QString::fromStdString(store_.LastWarningText()), QMessageBox::Warning);
    }
    return saved;
}

QString MainView::FailedSaveText() const {
    const std::string& text = store_.LastFailureText();
    return text.empty() ? texts::ErrorNumber(store_.LastError()) : QString::fromStdString(text);
}

void MainView::RefreshFromDisk() {
    KeepView();
    const QSignalBlocker quiet(tree_);
    store_.RefreshFromDisk(*tree_);
}

SyncResult MainView::MergeOtherFile(const std::filesystem::path& other) {
    KeepView();
    const QSignalBlocker quiet(tree_);
    return store_.MergeOtherFile(*tree_, other);
}

void MainView::KeepView() {
    keptSelection_ = tree_->Keep(tree_->Selection());
    keptExpanded_.clear();
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = tree_->topLevelItem(i);
        if (category->isExpanded()) {
            keptExpanded_.append(tree_->Keep(category));
        }
    }
}

void MainView::RestoreView() {
    // Nodes the merge removed are gone; a command must not fall on a neighbour instead.
    for (const QPersistentModelIndex& category : keptExpanded_) {
        if (QTreeWidgetItem* node = tree_->Kept(category)) {
            node->setExpanded(true);
        }
    }
    if (QTreeWidgetItem* selected = tree_->Kept(keptSelection_)) {
        tree_->Select(selected);
    } else {
        tree_->setCurrentItem(nullptr);
        tree_->clearSelection();
    }
    if (findOpen_) {
        Refilter();
    }
    // The pane may hold a record the merge replaced.
    RefreshDetailPane();
}

void MainView::OnDestroy() {
    if (destroyed_) {
        return;
    }
    destroyed_ = true;
    lockTimer_->StopLockTimer();
    filter_->Forget();
    clipboard_->Clear();
    // The only write besides the one at a lock; a store that did not load writes nothing.
    // Edits that could not be written are not lost silently.
    if (!SaveVault()) {
        ShowError(FailedSaveText());
    }
}

void MainView::ShowError(const QString& text) {
    boxes_.show(window(), LoadDeviceString(ids::kAppName), text, QMessageBox::Critical);
}

void MainView::PostClose() {
    QMetaObject::invokeMethod(window(), &QWidget::close, Qt::QueuedConnection);
}

}  // namespace cofrix::device
