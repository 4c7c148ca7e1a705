#include "desktop/ui/MainForm.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "desktop/app/AppRes.h"
#include "desktop/app/Configs.h"
#include "desktop/ui/ActivityWatch.h"
#include "desktop/ui/CommandTable.h"
#include "desktop/ui/DecryptedText.h"
#include "desktop/ui/DetailList.h"
#include "desktop/ui/FindBar.h"
#include "desktop/ui/FindController.h"
#include "desktop/ui/InactivityCountdown.h"
#include "desktop/ui/KeyboardIndicators.h"
#include "desktop/ui/SharedFileSync.h"
#include "desktop/ui/StoreMessages.h"
#include "desktop/ui/VaultTree.h"
#include "desktop/ui/WebPages.h"
#include "platform/Clock.h"
#include "platform/NameOrder.h"
#include "platform/SecretClipboard.h"
#include "platform/VaultFindFilter.h"
#include "platform/VaultItemModel.h"
#include "platform/WipeText.h"

namespace cofrix::desktop {

namespace {

constexpr int kNameColumnWidth = 200;
constexpr int kValueColumnWidth = 240;

}  // namespace

MainForm::MainForm(MainFormServices services, QWidget* parent)
    : QMainWindow(parent),
      m_services(services),
      m_vault(platform::NameOrder(), [this](const DescBlock& block) {
          // Records that arrive by a merge are described with the store's key.
          QString clear = DecryptedText(*m_mainData, std::span<const std::uint8_t>(block));
          std::u16string text = clear.toStdU16String();
          platform::WipeText(clear);
          return text;
      }) {
    setWindowTitle(AppRes::Caption());
    setWindowIcon(QIcon(QStringLiteral(":/desktop/cofrix.svg")));
    setFont(QFont(QStringLiteral("Tahoma"), 9));
    setMinimumSize(kMinWidth, kMinHeight);
    resize(760, 520);
    m_storeMessages =
        std::make_unique<StoreMessages>(m_services.boxes, this, [this] { EndAfterCorruption(); });
    m_secuTimer = new InactivityCountdown(m_services.clock,
                                          {[this] { return m_services.configs.IsTimedLock(); },
                                           [this] { return OtherWindowInFront(); }},
                                          this);
    connect(m_secuTimer, &InactivityCountdown::LockDue, this, &MainForm::LockVault);
    m_clipboard = new platform::SecretClipboard(m_services.clock, this);
    BuildWindow();
    BuildCommands();
    m_sync =
        new SharedFileSync(*this, *m_mainTree, *m_readyPanel, m_services.boxes, m_services.clock,
                           {[this] { return IsFreeForMerge(); }, [this] { return SaveVault(); },
                            [this] { FollowMerge(); }});
    // Keys aimed at the window and clicks in the list count as activity; the tree reports
    // its own mouse buttons (eventFilter).
    auto* activity = new ActivityWatch(*this);
    activity->WatchButtonsIn(m_mainList);
    connect(activity, &ActivityWatch::Activity, this, &MainForm::RestartSecuTimer);
}

MainForm::~MainForm() {
    // The views and the model let go of the vault before it goes.
    m_mainTree->setModel(nullptr);
    delete m_filter;
    delete m_model;
}

void MainForm::BuildWindow() {
    // A renamed category or a changed item moves to its sorted place: a save writes the
    // tree's order.
    m_model =
        new platform::VaultItemModel(m_vault, platform::VaultItemModel::Renamed::Resorts, this);
    m_filter = new platform::VaultFindFilter(this);
    m_filter->SetVaultModel(m_model);
    m_mainTree = new VaultTree(this);
    m_mainTree->setObjectName(QStringLiteral("MainTree"));
    m_mainTree->SetModels(*m_model, *m_filter);

    m_mainList = new QTableWidget(0, 2, this);
    m_mainList->setObjectName(QStringLiteral("MainList"));
    m_mainList->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    m_mainList->verticalHeader()->hide();
    m_mainList->setShowGrid(true);
    m_mainList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_mainList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_mainList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_mainList->setWordWrap(false);
    m_mainList->horizontalHeader()->setHighlightSections(false);
    m_mainList->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_mainList->setColumnWidth(0, kNameColumnWidth);
    m_mainList->setColumnWidth(1, kValueColumnWidth);
    // Long values such as the modification date need more than the column's first width.
    m_mainList->horizontalHeader()->setStretchLastSection(true);
    m_mainList->horizontalHeader()->setMinimumSectionSize(60);
    m_mainList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_mainList->verticalHeader()->setDefaultSectionSize(m_mainList->fontMetrics().height() + 8);

    m_noteBox = new QPlainTextEdit(this);
    m_noteBox->setObjectName(QStringLiteral("NoteBox"));
    m_noteBox->setReadOnly(true);
    m_noteBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_rightSplit = new QSplitter(Qt::Vertical, this);
    m_rightSplit->addWidget(m_mainList);
    m_rightSplit->addWidget(m_noteBox);
    m_rightSplit->setStretchFactor(0, 3);
    m_rightSplit->setStretchFactor(1, 1);
    m_rightSplit->setChildrenCollapsible(false);

    m_readyPanel = new QLabel(QStringLiteral("Ready"), this);
    m_readyPanel->setObjectName(QStringLiteral("ReadyPanel"));
    // The find box sits above the tree, hidden until Find.
    m_find = new FindController(*this, *m_mainTree, *m_readyPanel);
    connect(m_find, &FindController::SelectionCleared, this, [this] {
        LoadItem({});
        UpdateClipCommands();
    });
    connect(m_find, &FindController::Ended, this, &MainForm::UpdateClipCommands);
    connect(m_find, &FindController::ShownChanged, this, &MainForm::RefreshDetails);
    auto* treePane = new QWidget(this);
    auto* treeColumn = new QVBoxLayout(treePane);
    treeColumn->setContentsMargins(0, 0, 0, 0);
    treeColumn->setSpacing(0);
    treeColumn->addWidget(m_find->Bar());
    treeColumn->addWidget(m_mainTree, 1);

    m_mainSplit = new QSplitter(Qt::Horizontal, this);
    m_mainSplit->addWidget(treePane);
    m_mainSplit->addWidget(m_rightSplit);
    m_mainSplit->setStretchFactor(0, 0);
    m_mainSplit->setStretchFactor(1, 1);
    m_mainSplit->setSizes({220, 540});
    m_mainSplit->setChildrenCollapsible(false);
    setCentralWidget(m_mainSplit);

    m_keyboard = MakeKeyboardStateProbe();
    m_capsPanel = new KeyboardIndicator(KeyboardIndicator::Light::CapsLock, *m_keyboard, this);
    m_numPanel = new KeyboardIndicator(KeyboardIndicator::Light::NumLock, *m_keyboard, this);
    statusBar()->addWidget(m_readyPanel, 1);
    statusBar()->addPermanentWidget(m_capsPanel);
    statusBar()->addPermanentWidget(m_numPanel);
    statusBar()->setSizeGripEnabled(true);

    connect(m_mainTree, &VaultTree::SelectionChanged, this, &MainForm::OnSelectionChanged);
    // A double-click edits the node, as Modify does.
    m_mainTree->setExpandsOnDoubleClick(false);
    connect(m_mainTree, &QTreeView::doubleClicked, this,
            [this] { Dispatch(QStringLiteral("Modify")); });
    // The Delete key deletes the selected node, as Delete Selection does; only in the tree, so
    // that it keeps its own meaning in the text boxes.
    auto* deleteKey = new QShortcut(QKeySequence::Delete, m_mainTree);
    deleteKey->setContext(Qt::WidgetShortcut);
    connect(deleteKey, &QShortcut::activated, this, [this] { Dispatch(QStringLiteral("Del")); });
    m_mainTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_mainTree, &QWidget::customContextMenuRequested, this, &MainForm::OnTreeMenuRequested);
    m_mainList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_mainList, &QWidget::customContextMenuRequested, this, &MainForm::OnListMenuRequested);
    m_mainTree->viewport()->installEventFilter(this);
    // The lock lights change with keys pressed anywhere in the window, or elsewhere while the
    // window was in the background.
    installEventFilter(this);
    m_mainTree->installEventFilter(this);
    m_mainList->installEventFilter(this);
    m_noteBox->installEventFilter(this);
}

bool MainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_mainTree->viewport() && event->type() == QEvent::MouseButtonPress) {
        RestartSecuTimer();
    }
    switch (event->type()) {
        case QEvent::KeyRelease:
        case QEvent::WindowActivate:
            m_capsPanel->Refresh();
            m_numPanel->Refresh();
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainForm::showEvent(QShowEvent* event) {
    m_shown = true;
    QMainWindow::showEvent(event);
}

void MainForm::LoadItem(const QModelIndex& node) {
    if (!node.isValid() || m_mainData == nullptr || !m_mainData->IsKeyed()) {
        DetailListFiller::Clear(*m_mainList, *m_noteBox);
        return;
    }
    DetailListFiller::Show(*m_mainList, *m_noteBox,
                           DetailListFiller::Describe(*m_mainTree, node, *m_mainData, m_hidePwd));
}

void MainForm::RefreshDetails() {
    LoadItem(m_mainTree->SelectedNode());
}

void MainForm::OnSelectionChanged() {
    RestartSecuTimer();
    if (const QModelIndex node = m_mainTree->SelectedNode(); node.isValid()) {
        LoadItem(node);
    }
    UpdateClipCommands();
}

void MainForm::StartSecuTimer() {
    m_secuTimer->SetInterval(m_services.configs.GetLockTime());
    m_secuTimer->Start();
}

void MainForm::StopSecuTimer() {
    m_secuTimer->Stop();
}

void MainForm::RestartSecuTimer() {
    // Only a running countdown starts over: activity during a command or a lock is not idle
    // time to begin with.
    if (m_state == State::Unlocked) {
        m_secuTimer->Restart();
    }
}

void MainForm::closeEvent(QCloseEvent* event) {
    Shutdown();
    event->accept();
}

void MainForm::Shutdown() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    SecureWipe(m_loginPwd);
    StopSecuTimer();
    m_find->Forget();
    m_clipboard->Clear();
    m_sync->Stop();
    const Qt::WindowStates notNormal =
        Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    // Bounds of a window never shown, or shown minimised or maximised, are not worth keeping.
    if (m_shown && !(windowState() & notNormal)) {
        const QRect bounds = geometry();
        m_services.configs.WinBound = {bounds.x(), bounds.y(), bounds.width(), bounds.height()};
    }
    if (m_mainData != nullptr) {
        SaveVault();
        m_mainData->Close();
    }
    // Closing: nobody is left to tell; the window's place is all that is lost.
    (void)m_services.configs.Save();
}

bool MainForm::SaveVault() {
    if (m_mainData == nullptr || m_corrupt) {
        return false;
    }
    // Locked, its keys let go after the lock's save: nothing has changed since.
    if (m_mainData->IsLoaded() && !m_mainData->IsKeyed()) {
        return true;
    }
    const SharedFileSync::Hold busy(*m_sync);
    return m_mainData->SaveData(*m_model);
}

FindBar* MainForm::Finder() const {
    return m_find->Bar();
}

bool MainForm::IsFiltering() const {
    return m_find->IsFiltering();
}

bool MainForm::IsFreeForMerge() const {
    // A command may hold a node or a record the merge would replace.
    return m_state == State::Unlocked && !m_closed && !m_corrupt && m_commandDepth == 0;
}

void MainForm::FollowCut() {
    if (!m_clipItem) {
        return;
    }
    // A paste puts ClipItem back into the node: it must be the node's record of now.
    if (m_clipNode.isValid()) {
        m_clipItem = m_model->RecordOf(m_clipNode);
    } else {
        m_clipItem.reset();
    }
}

void MainForm::FollowMerge() {
    FollowCut();
    // The records changed: the search looks at them afresh.
    m_find->Forget();
    m_find->Follow(true);
    RefreshDetails();
    UpdateClipCommands();
}

void MainForm::EndAfterCorruption() {
    // What is in memory cannot be written; end without another save.
    m_corrupt = true;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

}  // namespace cofrix::desktop
