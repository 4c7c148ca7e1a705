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
#include "device/app/KeyPrompt.h"
#include "device/app/LockTimer.h"
#include "device/app/PasswordChange.h"
#include "device/app/TreeContextMenu.h"
#include "device/app/TreeFilter.h"
#include "device/app/VaultCommands.h"
#include "device/app/VaultLock.h"
#include "device/dialogs/ChgPwdDlg.h"
#include "device/dialogs/FieldNameDlg.h"
#include "device/dialogs/OptionDlg.h"
#include "device/dialogs/ProtectOfferDlg.h"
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
#include "platform/WipeText.h"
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

}  // namespace

MainView::MainView(DeviceSettings& settings, platform::MessageBoxPresenter& boxes,
                   const std::filesystem::path& documentsFolder, platform::Clock& clock,
                   QWidget* parent)
    : QWidget(parent),
      m_settings(settings),
      m_boxes(boxes),
      m_clock(clock),
      m_store(documentsFolder),
      m_commands(std::make_unique<VaultCommands>(*this)),
      m_lock(std::make_unique<VaultLock>(*this)) {
    setObjectName(QStringLiteral("mainView"));
    m_lockTimer = std::make_unique<LockTimer>(
        m_clock,
        [this] {
            // Not while a modal dialog holds the program, nor while already locked.
            return isEnabled() && !IsLocked() && QApplication::activeModalWidget() == nullptr;
        },
        [this] { OnCommand(Command::Lock); });
    m_tree = new CategoryTree(this);
    m_treeFont = CreateViewFont(m_settings);
    m_tree->setFont(m_treeFont);
    m_pane = new DetailPane(m_store, CreateViewFont(m_settings), this);
    m_pane->ShowPasswords(!m_settings.bHidePwd);

    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &MainView::OnSelectionChanged);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_tree->Selection() != nullptr) {
            PostCommand(Command::Modify);
        }
    });
    auto* hold = new TapAndHold(m_tree->viewport());
    connect(hold, &TapAndHold::contextMenuRequested, this, &MainView::OnContextMenu);
    auto* valueHold = new TapAndHold(m_pane);
    connect(valueHold, &TapAndHold::contextMenuRequested, this, &MainView::OnValueMenu);
    m_clipboard = new platform::SecretClipboard(m_clock, this);

    m_find = new FindBar(this);
    m_find->hide();
    m_filter = std::make_unique<TreeFilter>(*m_tree, m_store);
    connect(m_find, &FindBar::textEdited, this, &MainView::OnFindText);
    connect(m_find, &FindBar::accepted, this, &MainView::SelectFirstMatch);
    connect(m_find, &FindBar::dismissed, this, &MainView::EndFind);
    m_watch = new ActivityWatch(*this, m_tree);
    m_sync = new DiskSync(*this);
    m_tree->OnMergeDone([this] { RestoreView(); });

    QMetaObject::invokeMethod(this, &MainView::OpenVault, Qt::QueuedConnection);
}

MainView::~MainView() {
    delete m_watch;
    // The filter leaves with the tree's model still there.
    m_filter.reset();
    // No prompts or boxes from a window that is going away.
    m_sync->Stop();
    if (!m_destroyed) {
        m_destroyed = true;
        m_lockTimer->StopLockTimer();
        SaveVault();
    }
}

bool MainView::IsLocked() const {
    return m_lock->IsLocked();
}

void MainView::resizeEvent(QResizeEvent* event) {
    const int w = event->size().width();
    const int h = event->size().height();
    int top = 0;
    if (m_readOnlyNote != nullptr) {
        top = m_readOnlyNote->heightForWidth(w);
        m_readOnlyNote->setGeometry(0, 0, w, top);
    }
    if (m_findOpen) {
        const int findHeight = m_find->sizeHint().height();
        m_find->setGeometry(0, top, w, findHeight);
        top += findHeight;
    }
    const int treeHeight = (h - top) * kTreeShare / 100;
    m_tree->setGeometry(0, top, w, treeHeight);
    m_pane->setGeometry(0, top + treeHeight, w, h - top - treeHeight);
}

void MainView::OpenVault() {
    if (m_opened) {
        return;
    }
    m_opened = true;
    platform::BringToFront(window());

    if (m_store.OpenDataFile()) {
        if (!UnlockExisting()) {
            return;
        }
    } else if (m_store.LastError() == ENOENT) {
        if (!CreateNewVault()) {
            return;
        }
    } else {
        // A file that is there but cannot be read must not be replaced by a new vault.
        ShowError(texts::DataFileUnreadable(DataFileName(), FailureCause()));
        PostClose();
        return;
    }

    AfterUnlock(window());
    m_clipboard->SetClearDelay(m_settings.iClipboardTime);
    m_lockTimer->StartLockTimer(m_settings.iLockTime);
    m_lockTimer->SetLockTimerActive(m_settings.bLockIfInactive != 0);
    m_tree->setFocus(Qt::OtherFocusReason);
    m_vaultShown = true;
    m_sync->Start();
    emit vaultOpened();
}

bool MainView::UnlockExisting() {
    UnlockDlg prompt;
    std::unique_ptr<VaultKey> key = AskForKey(
        prompt, window(), kPasswordAttempts, [this] { return m_store.UnlockRequest(); },
        [this](const QString& text) { ShowError(text); });
    if (!key) {
        PostClose();
        return false;
    }
    if (m_store.TakeKey(std::move(key))) {
        ShowError(LoadDeviceString(ids::kCryptoUnavailable));
        PostClose();
        return false;
    }
    // Kept for the offer to protect an old vault, wiped once that is answered.
    std::u16string typed = prompt.TakePassword();
    WipeOnExit wipeTyped(typed);

    m_tree->BeginFill();
    const bool loaded = m_store.Load(*m_tree);
    m_tree->EndFill();
    if (!loaded) {
        // What was read so far stays on screen; the store will not write it back. A protected
        // file shows nothing of a content that does not authenticate.
        std::error_code error;
        const bool backupFollows =
            !m_backupOffered && std::filesystem::is_regular_file(BackupPath(), error);
        ShowError(texts::LoadFailed(DataFileName(), FailureCause(), backupFollows));
        if (!m_backupOffered && OfferBackup()) {
            if (m_store.OpenDataFile()) {
                return UnlockExisting();
            }
            ShowError(texts::DataFileUnreadable(DataFileName(), FailureCause()));
            PostClose();
            return false;
        }
        EnterReadOnly();
    }
    if (m_tree->topLevelItemCount() > 0) {
        m_tree->Select(m_tree->topLevelItem(0));
    }
    RefreshDetailPane();
    if (!m_readOnly) {
        OfferProtection(typed);
    }
    return true;
}

void MainView::OfferProtection(const std::u16string& password) {
    if (m_protectionOffered || m_store.Version() >= kProtectedVersion) {
        return;
    }
    m_protectionOffered = true;
    const QString file = QString::fromStdU16String(
        std::filesystem::absolute(m_store.DataPath()).lexically_normal().u16string());
    if (m_settings.noProtectOffer.contains(file)) {
        return;
    }
    ProtectOfferDlg offer(password, m_settings.Kdf());
    offer.exec(window());
    if (offer.DoNotAskAgain()) {
        m_settings.noProtectOffer.append(file);
        m_settings.SaveSettings();
    }
    if (!offer.ProtectChosen()) {
        return;
    }
    std::unique_ptr<VaultKey> key = offer.TakeKey();
    if (!key) {
        ShowError(KeyFailureText(offer.KeyError()));
        return;
    }
    ProtectVault(std::move(key));
}

void MainView::ProtectVault(std::unique_ptr<VaultKey> key) {
    KeepView();
    bool protectedNow = false;
    {
        const QSignalBlocker quiet(m_tree);
        protectedNow = m_store.Protect(*m_tree, std::move(key));
    }
    RefreshDetailPane();
    if (!protectedNow) {
        ShowError(FailedSaveText());
        return;
    }
    QString said = texts::VaultProtected();
    if (!m_store.LastWarningText().empty()) {
        said += QStringLiteral("\n\n") + QString::fromStdString(m_store.LastWarningText());
    }
    m_boxes.show(window(), LoadDeviceString(ids::kAppName), said, QMessageBox::Information);
}

std::filesystem::path MainView::BackupPath() const {
    return m_store.DataPath().parent_path() / kBackupFileName;
}

QString MainView::DataFileName() const {
    return QString::fromStdU16String(m_store.DataPath().filename().u16string());
}

QString MainView::FailureCause() const {
    const std::string& reason = m_store.LastFailureText();
    return reason.empty() ? texts::ErrorNumber(m_store.LastError())
                          : QString::fromStdString(reason);
}

bool MainView::OfferBackup() {
    m_backupOffered = true;
    const std::filesystem::path data = m_store.DataPath();
    const std::filesystem::path backup = BackupPath();
    std::error_code error;
    if (!std::filesystem::is_regular_file(backup, error)) {
        return false;
    }
    if (m_boxes.show(window(), LoadDeviceString(ids::kAppName),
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
    const QSignalBlocker quiet(m_tree);
    m_tree->clear();
    return true;
}

void MainView::EnterReadOnly() {
    m_readOnly = true;
    m_readOnlyNote = new QLabel(texts::ReadOnlyNote(), this);
    m_readOnlyNote->setObjectName(QStringLiteral("readOnlyNote"));
    m_readOnlyNote->setWordWrap(true);
    m_readOnlyNote->setStyleSheet(QStringLiteral(
        "QLabel { background: #ffffe1; color: #a00000; border-bottom: 1px solid #808080; "
        "padding: 2px; }"));
    m_readOnlyNote->show();
    Relayout();
}

void MainView::Relayout() {
    QResizeEvent relayout(size(), size());
    resizeEvent(&relayout);
}

bool MainView::CreateNewVault() {
    ChgPwdDlg first(m_boxes);
    first.SetFirstPassword(true);
    // A new vault is protected from the start.
    first.SetKeyMaking(KeyRequest{}, m_settings.Kdf());
    std::unique_ptr<VaultKey> key;
    while (!key) {
        if (first.exec(window()) != QDialog::Accepted) {
            PostClose();
            return false;
        }
        key = first.TakeNewKey();
        if (!key) {
            // Not enough memory, say: the same password may be tried again.
            ShowError(KeyFailureText(first.KeyError()));
        }
    }
    if (m_store.TakeKey(std::move(key))) {
        ShowError(LoadDeviceString(ids::kCryptoUnavailable));
        PostClose();
        return false;
    }
    m_store.InitNewFile();
    QTreeWidgetItem* general =
        m_tree->InsertNode(nullptr, LoadDeviceString(ids::kDefaultCategory), 0, nullptr);
    m_tree->Select(general);
    RefreshDetailPane();
    return true;
}

void MainView::RefreshDetailPane() {
    QTreeWidgetItem* node = m_tree->Selection();
    if (node == nullptr) {
        m_pane->ShowNothing();
    } else if (const ItemRecord* record = CategoryTree::Record(node)) {
        m_pane->ShowRecord(record);
    } else {
        // While Find narrows the tree, the items it shows; else all of them.
        int shown = 0;
        for (int i = 0; i < node->childCount(); ++i) {
            shown += node->child(i)->isHidden() ? 0 : 1;
        }
        m_pane->ShowCount(shown);
    }
}

void MainView::OnSelectionChanged() {
    if (m_findOpen && !m_filtering) {
        m_chosenInFind = true;
    }
    RefreshDetailPane();
    // A new selection is the one tap that counts as activity.
    m_lockTimer->Reset();
}

bool MainView::OnCommand(Command id) {
    if (m_destroyed || !m_vaultShown) {
        return false;
    }
    // While the screen is locked only the lock itself is asked for again.
    if (IsLocked() && id != Command::Lock) {
        return false;
    }
    if (m_readOnly && IsEditingCommand(id)) {
        return false;
    }
    ++m_commandDepth;
    const QTreeWidgetItem* selectedBefore = m_tree->Selection();
    const auto done = qScopeGuard([this, id, selectedBefore] {
        --m_commandDepth;
        if (m_findOpen) {
            FollowFind(id, selectedBefore);
        }
        m_sync->MergeWhenFree();
    });
    switch (id) {
        case Command::NewCategory:
            m_commands->NewCategory();
            return true;
        case Command::NewItem:
            m_commands->NewItem();
            return true;
        case Command::Modify:
            m_commands->Modify();
            return true;
        case Command::MoveTo:
            m_commands->MoveTo();
            return true;
        case Command::CreateCopy:
            m_commands->CreateCopy();
            return true;
        case Command::Delete:
            m_commands->Delete();
            return true;
        case Command::TogglePassword:
            m_pane->ShowPasswords(m_pane->HidesPasswords());
            return true;
        case Command::ExpandAll:
        case Command::CollapseAll:
            ExpandAll(id == Command::ExpandAll);
            return true;
        case Command::ChangePassword:
            ChangeVaultPassword(window(), *m_tree, m_store, m_boxes, m_settings.Kdf());
            return true;
        case Command::FieldDescriptions: {
            FieldNameDlg dialog(m_store);
            dialog.exec(window());
            m_pane->update();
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
    if (IsLocked() || m_destroyed || !m_vaultShown) {
        return;
    }
    QTreeWidgetItem* node = m_tree->itemAt(m_tree->viewport()->mapFromGlobal(globalPos));
    if (node == nullptr) {
        return;
    }
    m_tree->Select(node);
    m_lockTimer->EnterMenuLoop();
    const std::optional<Command> command = RunTreeContextMenu(node, globalPos, this);
    m_lockTimer->ExitMenuLoop();
    if (command) {
        PauseLockTimer();
        PostCommand(*command);
    }
}

void MainView::OnValueMenu(const QPoint& globalPos) {
    if (IsLocked() || m_destroyed || !m_vaultShown) {
        return;
    }
    const int field = m_pane->FieldAt(m_pane->mapFromGlobal(globalPos));
    if (field < 0) {
        return;
    }
    QString value = m_pane->Value(field);
    m_lockTimer->EnterMenuLoop();
    const bool copy = RunValueMenu(!value.isEmpty(), globalPos, this);
    m_lockTimer->ExitMenuLoop();
    if (copy && !IsLocked()) {
        m_clipboard->Put(value);
    }
    platform::WipeText(value);
}

void MainView::ShowFind() {
    if (!m_findOpen) {
        m_findOpen = true;
        m_chosenInFind = false;
        m_selectedBeforeFind = m_tree->Keep(m_tree->Selection());
        m_expandedBeforeFind.clear();
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* category = m_tree->topLevelItem(i);
            if (category->isExpanded()) {
                m_expandedBeforeFind.append(m_tree->Keep(category));
            }
        }
        // Read now, so that typing only compares.
        m_filter->Index();
        m_find->show();
        Relayout();
    }
    m_find->Box()->setFocus(Qt::ShortcutFocusReason);
    m_find->Box()->selectAll();
}

void MainView::EndFind() {
    if (!m_findOpen) {
        return;
    }
    m_findOpen = false;
    QTreeWidgetItem* chosen = m_chosenInFind ? m_tree->Selection() : nullptr;
    m_filter->Forget();
    m_find->Box()->clear();
    const bool hadFocus = m_find->Box()->hasFocus();
    m_find->hide();
    Relayout();

    const bool updates = m_tree->updatesEnabled();
    m_tree->setUpdatesEnabled(false);
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        m_tree->topLevelItem(i)->setExpanded(false);
    }
    for (const QPersistentModelIndex& category : std::as_const(m_expandedBeforeFind)) {
        if (QTreeWidgetItem* node = m_tree->Kept(category)) {
            node->setExpanded(true);
        }
    }
    m_tree->setUpdatesEnabled(updates);
    m_expandedBeforeFind.clear();

    QTreeWidgetItem* selected = chosen != nullptr ? chosen : m_tree->Kept(m_selectedBeforeFind);
    m_selectedBeforeFind = QPersistentModelIndex();
    if (selected != nullptr) {
        if (selected->parent() != nullptr) {
            selected->parent()->setExpanded(true);
        }
        m_tree->Select(selected);
        m_tree->scrollToItem(selected);
    } else {
        m_tree->setCurrentItem(nullptr);
        m_tree->clearSelection();
    }
    RefreshDetailPane();
    if (hadFocus) {
        m_tree->setFocus(Qt::OtherFocusReason);
    }
}

void MainView::OnFindText(const QString& text) {
    m_filtering = true;
    m_filter->Apply(text);
    DropHiddenSelection();
    // A category still selected counts what it shows now.
    RefreshDetailPane();
    m_filtering = false;
    // Typing is activity, as a tap is.
    m_lockTimer->Reset();
}

void MainView::SelectFirstMatch() {
    if (QTreeWidgetItem* first = m_filter->FirstMatch()) {
        m_tree->Select(first);
        m_tree->scrollToItem(first);
        m_chosenInFind = true;
    }
}

void MainView::FollowFind(Command id, const QTreeWidgetItem* selectedBefore) {
    if (IsAddingCommand(id)) {
        QTreeWidgetItem* selected = m_tree->Selection();
        if (selected != nullptr && selected != selectedBefore) {
            m_chosenInFind = true;
            EndFind();
        }
    } else if (IsEditingCommand(id)) {
        Refilter();
    }
}

void MainView::Refilter() {
    m_filtering = true;
    m_filter->Apply(m_find->Box()->text());
    DropHiddenSelection();
    RefreshDetailPane();
    m_filtering = false;
}

void MainView::DropHiddenSelection() {
    QTreeWidgetItem* selected = m_tree->Selection();
    if (selected == nullptr) {
        return;
    }
    const bool hidden =
        selected->isHidden() || (selected->parent() != nullptr && selected->parent()->isHidden());
    if (hidden) {
        m_tree->setCurrentItem(nullptr);
        m_tree->clearSelection();
    }
}

void MainView::keyPressEvent(QKeyEvent* event) {
    if (m_findOpen && event->key() == Qt::Key_Escape) {
        EndFind();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MainView::ExpandAll(bool expand) {
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        m_tree->topLevelItem(i)->setExpanded(expand);
    }
    if (QTreeWidgetItem* selected = m_tree->Selection()) {
        m_tree->scrollToItem(selected);
    }
}

void MainView::Lock() {
    if (IsLocked()) {
        return;
    }
    // The search ends with the text it kept, and a copied value leaves the clipboard.
    EndFind();
    m_clipboard->Clear();
    // The pane decrypts as it paints: it holds no record while the keys may be gone.
    m_pane->ShowNothing();
    if (m_lock->Run()) {
        RefreshDetailPane();
    }
}

void MainView::Options() {
    OptionDlg dialog(m_settings);
    dialog.exec(window());
    m_lockTimer->SetLockTime(m_settings.iLockTime);
    m_lockTimer->Reset();
    // The lock-if-inactive switch holds from now on, not only from the next start.
    if (m_settings.bLockIfInactive == 0) {
        PauseLockTimer();
    }
    m_pane->ShowPasswords(m_settings.bHidePwd == 0);
    m_clipboard->SetClearDelay(m_settings.iClipboardTime);
    m_settings.SaveSettings();
}

void MainView::PauseLockTimer() {
    m_lockTimer->SetLockTimerActive(false);
}

void MainView::ResumeLockTimer() {
    // A cleared lock-if-inactive switch keeps the timer paused whatever comes back into focus.
    if (IsLocked() || m_settings.bLockIfInactive == 0) {
        return;
    }
    m_lockTimer->SetLockTimerActive(true);
}

bool MainView::SaveVault() {
    // Locked with its keys let go: everything was written at the lock, and nothing that needs
    // the keys runs until the unlock.
    if (m_store.IsLoaded() && !m_store.IsKeyed()) {
        return true;
    }
    KeepView();
    const QSignalBlocker quiet(m_tree);
    const bool saved = m_store.SaveData(*m_tree);
    // A backup not refreshed is told, as on the desktop; the save went on.
    if (!m_store.LastWarningText().empty()) {
        m_boxes.show(window(), LoadDeviceString(ids::kAppName),
                     QString::fromStdString(m_store.LastWarningText()), QMessageBox::Warning);
    }
    return saved;
}

QString MainView::FailedSaveText() const {
    const std::string& text = m_store.LastFailureText();
    return text.empty() ? texts::ErrorNumber(m_store.LastError()) : QString::fromStdString(text);
}

void MainView::RefreshFromDisk() {
    KeepView();
    const QSignalBlocker quiet(m_tree);
    // What merged reaches the host; a refresh that failed is tried again by the next save,
    // which reports it.
    (void)m_store.RefreshFromDisk(*m_tree);
}

SyncResult MainView::MergeOtherFile(const std::filesystem::path& other) {
    KeepView();
    const QSignalBlocker quiet(m_tree);
    return m_store.MergeOtherFile(*m_tree, other);
}

void MainView::KeepView() {
    m_keptSelection = m_tree->Keep(m_tree->Selection());
    m_keptExpanded.clear();
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = m_tree->topLevelItem(i);
        if (category->isExpanded()) {
            m_keptExpanded.append(m_tree->Keep(category));
        }
    }
}

void MainView::RestoreView() {
    // Nodes the merge removed are gone; a command must not fall on a neighbour instead.
    for (const QPersistentModelIndex& category : m_keptExpanded) {
        if (QTreeWidgetItem* node = m_tree->Kept(category)) {
            node->setExpanded(true);
        }
    }
    if (QTreeWidgetItem* selected = m_tree->Kept(m_keptSelection)) {
        m_tree->Select(selected);
    } else {
        m_tree->setCurrentItem(nullptr);
        m_tree->clearSelection();
    }
    if (m_findOpen) {
        Refilter();
    }
    // The pane may hold a record the merge replaced.
    RefreshDetailPane();
}

void MainView::OnDestroy() {
    if (m_destroyed) {
        return;
    }
    m_destroyed = true;
    m_lockTimer->StopLockTimer();
    m_filter->Forget();
    m_clipboard->Clear();
    // The only write besides the one at a lock; a store that did not load writes nothing.
    // Edits that could not be written are not lost silently.
    if (!SaveVault()) {
        ShowError(FailedSaveText());
    }
}

void MainView::ShowError(const QString& text) {
    m_boxes.show(window(), LoadDeviceString(ids::kAppName), text, QMessageBox::Critical);
}

void MainView::PostClose() {
    QMetaObject::invokeMethod(window(), &QWidget::close, Qt::QueuedConnection);
}

}  // namespace cofrix::device
