/*
 * Runs the main screen: it opens the vault from a queued call, shows the tree's selection in the
 * pane below, and carries out commands while a lock timer, a find box and disk sync work
 * alongside. Commands come in through OnCommand, which checks the view's state flags and the lock
 * before acting. Store calls that may merge follow one pattern: KeepView, then the store with the
 * tree's signals blocked, while the model's Merged signal leads to RestoreView. The closing write
 * runs once, in OnDestroy or else in the destructor, and m_destroyed decides which.
 */
#include "device/app/MainView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <system_error>

#include "device/app/ActivityWatch.h"
#include "device/app/CategoryTree.h"
#include "device/app/DetailPane.h"
#include "device/app/DeviceCommands.h"
#include "device/app/DiskSync.h"
#include "device/app/FindBar.h"
#include "device/app/FindController.h"
#include "device/app/LockTimer.h"
#include "device/app/PasswordChange.h"
#include "device/app/TreeContextMenu.h"
#include "device/app/VaultCommands.h"
#include "device/app/VaultLock.h"
#include "device/app/VaultOpener.h"
#include "device/dialogs/FieldNameDlg.h"
#include "device/dialogs/OptionDlg.h"
#include "device/shell/DeviceFonts.h"
#include "device/shell/DeviceSettings.h"
#include "device/shell/DeviceStrings.h"
#include "device/shell/ShellCalls.h"
#include "device/shell/TouchMetrics.h"
#include "platform/BringToFront.h"
#include "platform/Clock.h"
#include "platform/FileProblemText.h"
#include "platform/MessageBoxes.h"
#include "platform/NameOrder.h"
#include "platform/SecretClipboard.h"
#include "platform/VaultFindFilter.h"
#include "platform/VaultItemModel.h"
#include "platform/WipeText.h"

namespace cofrix::device {

namespace {

constexpr int kTreeShare = 60;  // percent of the height

}  // namespace

MainView::MainView(DeviceSettings& settings, platform::MessageBoxPresenter& boxes,
                   const std::filesystem::path& documentsFolder, platform::Clock& clock,
                   QWidget* parent)
    : QWidget(parent),
      m_settings(settings),
      m_boxes(boxes),
      m_clock(clock),
      m_vault(platform::NameOrder(),
              [this](const DescBlock& block) {
                  // m_store is declared after m_vault and so is not constructed yet at this point.
                  // The lambda only captures this; it must not be called before the constructor's
                  // member list is done.
                  return m_store.DecryptString(block.data(), block.size());
              }),
      m_model(std::make_unique<platform::VaultItemModel>(
          m_vault, platform::VaultItemModel::Renamed::StaysPut)),
      m_filter(std::make_unique<platform::VaultFindFilter>()),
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
    m_filter->SetVaultModel(m_model.get());
    m_filter->SetDecrypt([this](std::span<const std::uint8_t> block) {
        return QString::fromStdU16String(m_store.DecryptString(block.data(), block.size()));
    });
    m_tree = new CategoryTree(this);
    m_tree->Show(*m_model, *m_filter);
    m_treeFont = CreateViewFont(m_settings);
    m_tree->setFont(m_treeFont);
    m_pane = new DetailPane(m_store, CreateViewFont(m_settings), this);
    m_pane->ShowPasswords(!m_settings.bHidePwd);
    m_paneArea = new QScrollArea(this);
    m_paneArea->setObjectName(QStringLiteral("detailArea"));
    m_paneArea->setFrameShape(QFrame::NoFrame);
    m_paneArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_paneArea->setWidgetResizable(true);
    m_paneArea->setWidget(m_pane);
    EnableFingerScrolling(m_paneArea);

    connect(m_tree, &CategoryTree::SelectionChanged, this, &MainView::OnSelectionChanged);
    connect(m_tree, &QTreeView::doubleClicked, this, [this] {
        if (m_tree->Selection().isValid()) {
            // Posted, not called, so that the tree finishes its double-click handling before a
            // command may open a dialog or change rows.
            PostCommand(Command::Modify);
        }
    });
    auto* hold = new TapAndHold(m_tree->viewport());
    connect(hold, &TapAndHold::contextMenuRequested, this, &MainView::OnContextMenu);
    auto* valueHold = new TapAndHold(m_pane);
    connect(valueHold, &TapAndHold::contextMenuRequested, this, &MainView::OnValueMenu);
    m_clipboard = new platform::SecretClipboard(m_clock, this);

    // resizeEvent uses m_find without a null check, so this must exist before the first layout.
    m_find = std::make_unique<FindController>(
        *m_tree, *this,
        FindController::Screen{[this] { Relayout(); }, [this] { RefreshDetailPane(); },
                               [this] { m_lockTimer->Reset(); }});
    m_watch = new ActivityWatch(*this, m_tree);
    m_sync = new DiskSync(*this);
    connect(m_model.get(), &platform::VaultItemModel::Merged, this, &MainView::RestoreView);

    // Queued so that the opening, with its prompts, starts from the event loop on a fully built
    // view and not inside the constructor.
    QMetaObject::invokeMethod(this, &MainView::OpenVault, Qt::QueuedConnection);
}

MainView::~MainView() {
    delete m_watch;
    // The filter leaves with the tree's model still there.
    m_find.reset();
    // No prompts or boxes from a window that is going away.
    m_sync->Stop();
    // When OnDestroy already ran, the flag is set and the vault is not written a second time.
    if (!m_destroyed) {
        m_destroyed = true;
        m_lockTimer->StopLockTimer();
        // Nobody is left to tell: OnDestroy, which shows a failure, ran first when it could.
        (void)SaveVault();
    }
    // The tree goes after the model it shows.
    m_tree->setModel(nullptr);
}

bool MainView::IsLocked() const {
    return m_lock->IsLocked();
}

// Stacks the parts from the top down: the read-only note, the find bar when open, the tree, then
// the pane. With a height of 701, a note of 40 and a bar of 60, top ends at 100, the tree gets 601
// * 60 / 100 = 360 and the pane the remaining 241 from y = 460. Giving the pane the remainder, not
// its own percentage, leaves no gap from rounding.
void MainView::resizeEvent(QResizeEvent* event) {
    const int w = event->size().width();
    const int h = event->size().height();
    int top = 0;
    if (m_readOnlyNote != nullptr) {
        top = m_readOnlyNote->heightForWidth(w);
        m_readOnlyNote->setGeometry(0, 0, w, top);
    }
    if (m_find->IsOpen()) {
        FindBar* bar = m_find->Bar();
        const int findHeight = bar->sizeHint().height();
        bar->setGeometry(0, top, w, findHeight);
        top += findHeight;
    }
    const int treeHeight = (h - top) * kTreeShare / 100;
    m_tree->setGeometry(0, top, w, treeHeight);
    m_paneArea->setGeometry(0, top + treeHeight, w, h - top - treeHeight);
}

void MainView::OpenVault() {
    if (m_opened) {
        return;
    }
    // Set before the opener runs, so a second call that arrives while it is still asking returns
    // at once.
    m_opened = true;
    platform::BringToFront(window());

    VaultOpener opener(m_store, *m_tree, m_settings, m_boxes, window());
    VaultOpener::Result opened = opener.Open();
    if (opened.outcome == VaultOpener::Outcome::Closed) {
        // m_vaultShown stays false on this path, so commands and menus are refused until the
        // queued close is handled.
        PostClose();
        return;
    }
    if (opened.outcome == VaultOpener::Outcome::ReadOnly) {
        EnterReadOnly();
    }
    RefreshDetailPane();
    if (opened.protectWith) {
        ProtectVault(std::move(opened.protectWith));
    }

    AfterUnlock(window());
    m_clipboard->SetClearDelay(m_settings.iClipboardTime);
    m_lockTimer->StartLockTimer(m_settings.iLockTime);
    m_lockTimer->SetLockTimerActive(m_settings.bLockIfInactive != 0);
    m_tree->setFocus(Qt::OtherFocusReason);
    // OnCommand refuses everything until this is set, which includes the lock that the timer asks
    // for. It therefore follows the steps that prepare the view, and precedes the sync and the
    // signal that tells others the vault is there.
    m_vaultShown = true;
    m_sync->Start();
    emit vaultOpened();
}

// Puts the store under the given key and takes ownership of it. The outcome is told in a box: the
// cause on failure, otherwise the success text with the save's warnings added below a blank line.
void MainView::ProtectVault(std::unique_ptr<VaultKey> key) {
    KeepView();
    std::error_code error;
    {
        // Silences the tree alone; a Merged signal from the model still reaches RestoreView.
        // Without it, selection changes made by the merge would run OnSelectionChanged and reset
        // the lock timer as if the user had tapped. The block ends before the pane is refreshed by
        // hand.
        const QSignalBlocker quiet(m_tree);
        error = m_store.Protect(*m_model, std::move(key));
    }
    RefreshDetailPane();
    if (error) {
        ShowError(FailureCause(error));
        return;
    }
    QString said = texts::VaultProtected();
    if (const QString warnings = SaveWarnings(); !warnings.isEmpty()) {
        said += QStringLiteral("\n\n") + warnings;
    }
    m_boxes.show(window(), LoadDeviceString(ids::kAppName), said, QMessageBox::Information);
}

// m_readOnly makes OnCommand refuse editing commands from here on. The note has to exist before
// Relayout, which makes room for it only when the pointer is set.
void MainView::EnterReadOnly() {
    m_readOnly = true;
    m_readOnlyNote = new QLabel(texts::ReadOnlyNote(), this);
    m_readOnlyNote->setObjectName(QStringLiteral("readOnlyNote"));
    m_readOnlyNote->setWordWrap(true);
    m_readOnlyNote->setStyleSheet(QStringLiteral(
        "QLabel { background: #ffffe1; color: #a00000; border-bottom: 1px solid #808080; "
        "padding: 2px; }"));
    // A child widget created after its parent is visible stays hidden until it is shown
    // explicitly.
    m_readOnlyNote->show();
    Relayout();
}

// Qt sends no resize event while the size is unchanged, so the handler is called directly with the
// current size whenever the note or the find bar appears or leaves.
void MainView::Relayout() {
    QResizeEvent relayout(size(), size());
    resizeEvent(&relayout);
}

// A node without a record is taken as a category, and its row count is shown in place of fields.
void MainView::RefreshDetailPane() {
    const QModelIndex node = m_tree->Selection();
    if (!node.isValid()) {
        m_pane->ShowNothing();
    } else if (std::shared_ptr<DataItem> record = m_model->RecordOf(node)) {
        m_pane->ShowRecord(std::move(record));
    } else {
        // While Find narrows the tree, the items it shows; else all of them.
        m_pane->ShowCount(m_filter->rowCount(m_tree->Shown(node)));
    }
}

void MainView::OnSelectionChanged() {
    m_find->SelectionChanged();
    RefreshDetailPane();
    // A new selection is the one tap that counts as activity.
    m_lockTimer->Reset();
}

// Refused commands return before the depth is raised and the guard is set, so they leave no trace
// in m_find or m_sync.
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
    // A counter and not a flag: if a command runs inside another, the depth goes 1, 2, 1, and
    // InCommand() stays true until the outer one is done too.
    ++m_commandDepth;
    // Persistent because the command may insert, move or remove rows; a plain index would then
    // point at the wrong row, while this one follows its row or turns invalid.
    const QPersistentModelIndex selectedBefore = m_tree->Selection();
    // Runs on every return below, the default case included. The depth drops first, so InCommand()
    // is already false for an outermost command when the sync is offered its postponed merge.
    const auto done = qScopeGuard([this, id, selectedBefore] {
        --m_commandDepth;
        m_find->FollowCommand(id, selectedBefore);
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
            // Toggles by passing the present hidden state as the wanted visible state: hidden
            // (true) becomes shown. The bHidePwd setting is left alone, so Options sets the pane
            // back to it.
            m_pane->ShowPasswords(m_pane->HidesPasswords());
            return true;
        case Command::ExpandAll:
        case Command::CollapseAll:
            ExpandAll(id == Command::ExpandAll);
            return true;
        case Command::ChangePassword:
            // The result can be dropped because the call shows its own boxes on failure.
            ChangeVaultPassword(window(), m_vault, m_store, m_boxes, m_settings.Kdf());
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
            m_find->Show();
            return true;
        default:
            return false;
    }
}

// The checks in OnCommand are made when the command runs, not when it is posted, so a lock in
// between still refuses it. With this as context object, Qt drops the call if the view is
// destroyed first.
void MainView::PostCommand(Command id) {
    QMetaObject::invokeMethod(
        this, [this, id] { OnCommand(id); }, Qt::QueuedConnection);
}

void MainView::OnContextMenu(const QPoint& globalPos) {
    if (IsLocked() || m_destroyed || !m_vaultShown) {
        return;
    }
    const QModelIndex node = m_tree->NodeAt(m_tree->viewport()->mapFromGlobal(globalPos));
    if (!node.isValid()) {
        return;
    }
    // Commands work on the tree's selection, so the held node has to become the selection before
    // one is chosen.
    m_tree->Select(node);
    // EnterMenuLoop and ExitMenuLoop must stay paired around the menu; no return may come between
    // them.
    m_lockTimer->EnterMenuLoop();
    const std::optional<Command> command =
        RunTreeContextMenu(platform::VaultItemModel::IsItem(node), globalPos, this);
    m_lockTimer->ExitMenuLoop();
    if (command) {
        // The timer is set inactive before the command is queued; ResumeLockTimer is what sets it
        // active again.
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
    // A clear-text copy, taken before the menu opens. Every path from here on has to reach the
    // wipe at the end, so add no early return.
    QString value = m_pane->Value(field);
    m_lockTimer->EnterMenuLoop();
    const bool copy = RunValueMenu(!value.isEmpty(), globalPos, this);
    m_lockTimer->ExitMenuLoop();
    // The menu runs its own event loop, so the view may have been locked by the time a choice
    // comes back; the value then stays off the clipboard.
    if (copy && !IsLocked()) {
        m_clipboard->Put(value);
    }
    platform::WipeText(value);
}

void MainView::ShowFind() {
    m_find->Show();
}

void MainView::EndFind() {
    m_find->End();
}

bool MainView::IsFinding() const {
    return m_find->IsOpen();
}

FindBar* MainView::Finder() const {
    return m_find->Bar();
}

platform::VaultFindFilter& MainView::Filter() {
    return m_find->Filter();
}

void MainView::keyPressEvent(QKeyEvent* event) {
    if (m_find->IsOpen() && event->key() == Qt::Key_Escape) {
        m_find->End();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MainView::ExpandAll(bool expand) {
    if (expand) {
        m_tree->expandAll();
    } else {
        m_tree->collapseAll();
    }
    // Expanding or collapsing moves rows about, so the selected node is brought back into view.
    if (const QModelIndex selected = m_tree->Selection(); selected.isValid()) {
        m_tree->ScrollTo(selected);
    }
}

// OnCommand lets Lock through even while locked; the first check turns that repeat into a no-op.
void MainView::Lock() {
    if (IsLocked()) {
        return;
    }
    // The search ends with the text it kept, and a copied value leaves the clipboard.
    m_find->End();
    m_clipboard->Clear();
    // The pane decrypts as it paints: it holds no record while the keys may be gone.
    m_pane->ShowNothing();
    // The pane was emptied above and gets its record back only when Run returns true; otherwise it
    // is left empty here.
    if (m_lock->Run()) {
        RefreshDetailPane();
    }
}

// The dialog's result is not looked at: the settings are applied and saved however it was closed.
void MainView::Options() {
    OptionDlg dialog(m_settings);
    dialog.exec(window());
    m_lockTimer->SetLockTime(m_settings.iLockTime);
    m_lockTimer->Reset();
    // The lock-if-inactive switch holds from now on, not only from the next start.
    if (m_settings.bLockIfInactive == 0) {
        // Only a cleared switch acts here. With the switch set, the timer's active state is left
        // as it is, and ResumeLockTimer may set it active later.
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

// Returns an empty error code for success, which is also the answer when the vault is locked and
// there is nothing to write. Warnings are shown here, but the error is left to the caller, so both
// can come from one save.
std::error_code MainView::SaveVault() {
    // Locked with its keys let go: everything was written at the lock, and nothing that needs
    // the keys runs until the unlock.
    if (m_store.IsLoaded() && !m_store.IsKeyed()) {
        return {};
    }
    // The merge inside a save may end in RestoreView, which puts back whatever was kept last.
    KeepView();
    const QSignalBlocker quiet(m_tree);
    const std::error_code error = m_store.SaveData(*m_model);
    // A backup not refreshed is told, as on the desktop; the save went on.
    if (const QString warnings = SaveWarnings(); !warnings.isEmpty()) {
        m_boxes.show(window(), LoadDeviceString(ids::kAppName), warnings, QMessageBox::Warning);
    }
    return error;
}

QString MainView::FailureCause(std::error_code error) const {
    return StoreFailureText(m_store, error);
}

// Joined without a trailing line break; callers take the empty string to mean that nothing went
// wrong beside the save.
QString MainView::SaveWarnings() const {
    QStringList lines;
    for (const FileProblem& warning : m_store.LastWarnings()) {
        lines.append(platform::FileProblemText(warning));
    }
    return lines.join(QLatin1Char('\n'));
}

void MainView::RefreshFromDisk() {
    KeepView();
    const QSignalBlocker quiet(m_tree);
    // What merged reaches the host; a refresh that failed is tried again by the next save,
    // which reports it.
    (void)m_store.RefreshFromDisk(*m_model);
}

SyncResult MainView::MergeOtherFile(const std::filesystem::path& other) {
    KeepView();
    const QSignalBlocker quiet(m_tree);
    return m_store.MergeOtherFile(*m_model, other);
}

// Has to run before every store call that may merge. Otherwise RestoreView would bring back the
// selection of some earlier moment.
void MainView::KeepView() {
    m_keptView.Keep(*m_tree);
}

// Runs on the model's Merged signal, usually while the caller still blocks the tree's signals.
// Selecting then triggers no OnSelectionChanged, which is why the pane is refreshed explicitly.
void MainView::RestoreView() {
    // Nodes the merge removed are gone; a command must not fall on a neighbour instead.
    m_tree->Select(m_keptView.Restore(*m_tree, false));
    m_find->Refilter();
    // The pane may hold a record the merge replaced.
    RefreshDetailPane();
}

void MainView::OnDestroy() {
    if (m_destroyed) {
        return;
    }
    // Set before the save, which may show boxes: commands and menus arriving meanwhile are
    // refused, and the destructor skips its own write.
    m_destroyed = true;
    m_lockTimer->StopLockTimer();
    m_find->Forget();
    m_clipboard->Clear();
    // The only write besides the one at a lock; a store that did not load writes nothing.
    // Edits that could not be written are not lost silently.
    if (const std::error_code error = SaveVault()) {
        ShowError(FailureCause(error));
    }
}

void MainView::ShowError(const QString& text) {
    m_boxes.show(window(), LoadDeviceString(ids::kAppName), text, QMessageBox::Critical);
}

// Queued, so the caller returns before the window handles its close.
void MainView::PostClose() {
    QMetaObject::invokeMethod(window(), &QWidget::close, Qt::QueuedConnection);
}

}  // namespace cofrix::device
