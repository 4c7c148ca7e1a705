#include "desktop/ui/MainForm.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "desktop/app/AppRes.h"
#include "desktop/app/Configs.h"
#include "desktop/ui/ActivityWatch.h"
#include "desktop/ui/CommandTable.h"
#include "desktop/ui/DetailList.h"
#include "desktop/ui/FindBar.h"
#include "desktop/ui/InactivityCountdown.h"
#include "desktop/ui/KeyboardIndicators.h"
#include "desktop/ui/StoreMessages.h"
#include "desktop/ui/TreeFinder.h"
#include "desktop/ui/VaultTree.h"
#include "desktop/ui/WebPages.h"
#include "platform/Clock.h"
#include "platform/DataFileWatcher.h"
#include "platform/SecretClipboard.h"

namespace cofrix::desktop {

namespace {

constexpr int kNameColumnWidth = 200;
constexpr int kValueColumnWidth = 240;

}  // namespace

MainForm::MainForm(MainFormServices services, QWidget* parent)
    : QMainWindow(parent), services_(services) {
    setWindowTitle(AppRes::Caption());
    setWindowIcon(QIcon(QStringLiteral(":/desktop/cofrix.svg")));
    setFont(QFont(QStringLiteral("Tahoma"), 9));
    setMinimumSize(kMinWidth, kMinHeight);
    resize(760, 520);
    storeMessages_ =
        std::make_unique<StoreMessages>(services_.boxes, this, [this] { EndAfterCorruption(); });
    secuTimer_ = new InactivityCountdown(services_.clock,
                                         {[this] { return services_.configs.IsTimedLock(); },
                                          [this] { return OtherWindowInFront(); }},
                                         this);
    connect(secuTimer_, &InactivityCountdown::LockDue, this, &MainForm::LockVault);
    clipboard_ = new platform::SecretClipboard(services_.clock, this);
    BuildWindow();
    BuildCommands();
    // Keys aimed at the window and clicks in the list count as activity; the tree reports
    // its own mouse buttons (eventFilter).
    auto* activity = new ActivityWatch(*this);
    activity->WatchButtonsIn(MainList);
    connect(activity, &ActivityWatch::Activity, this, &MainForm::RestartSecuTimer);
}

MainForm::~MainForm() = default;

void MainForm::BuildWindow() {
    MainTree = new VaultTree(this);
    MainTree->setObjectName(QStringLiteral("MainTree"));

    MainList = new QTableWidget(0, 2, this);
    MainList->setObjectName(QStringLiteral("MainList"));
    MainList->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    MainList->verticalHeader()->hide();
    MainList->setShowGrid(true);
    MainList->setSelectionBehavior(QAbstractItemView::SelectRows);
    MainList->setSelectionMode(QAbstractItemView::SingleSelection);
    MainList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MainList->setWordWrap(false);
    MainList->horizontalHeader()->setHighlightSections(false);
    MainList->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    MainList->setColumnWidth(0, kNameColumnWidth);
    MainList->setColumnWidth(1, kValueColumnWidth);
    // Long values such as the modification date need more than the column's first width.
    MainList->horizontalHeader()->setStretchLastSection(true);
    MainList->horizontalHeader()->setMinimumSectionSize(60);
    MainList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    MainList->verticalHeader()->setDefaultSectionSize(MainList->fontMetrics().height() + 8);

    NoteBox = new QPlainTextEdit(this);
    NoteBox->setObjectName(QStringLiteral("NoteBox"));
    NoteBox->setReadOnly(true);
    NoteBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    rightSplit_ = new QSplitter(Qt::Vertical, this);
    rightSplit_->addWidget(MainList);
    rightSplit_->addWidget(NoteBox);
    rightSplit_->setStretchFactor(0, 3);
    rightSplit_->setStretchFactor(1, 1);
    rightSplit_->setChildrenCollapsible(false);

    // The find box sits above the tree, hidden until Find.
    findBar_ = new FindBar(this);
    finder_ = std::make_unique<TreeFinder>(*MainTree);
    auto* treePane = new QWidget(this);
    auto* treeColumn = new QVBoxLayout(treePane);
    treeColumn->setContentsMargins(0, 0, 0, 0);
    treeColumn->setSpacing(0);
    treeColumn->addWidget(findBar_);
    treeColumn->addWidget(MainTree, 1);

    mainSplit_ = new QSplitter(Qt::Horizontal, this);
    mainSplit_->addWidget(treePane);
    mainSplit_->addWidget(rightSplit_);
    mainSplit_->setStretchFactor(0, 0);
    mainSplit_->setStretchFactor(1, 1);
    mainSplit_->setSizes({220, 540});
    mainSplit_->setChildrenCollapsible(false);
    setCentralWidget(mainSplit_);

    readyPanel_ = new QLabel(QStringLiteral("Ready"), this);
    readyPanel_->setObjectName(QStringLiteral("ReadyPanel"));
    keyboard_ = MakeKeyboardStateProbe();
    capsPanel_ = new KeyboardIndicator(KeyboardIndicator::Light::CapsLock, *keyboard_, this);
    numPanel_ = new KeyboardIndicator(KeyboardIndicator::Light::NumLock, *keyboard_, this);
    statusBar()->addWidget(readyPanel_, 1);
    statusBar()->addPermanentWidget(capsPanel_);
    statusBar()->addPermanentWidget(numPanel_);
    statusBar()->setSizeGripEnabled(true);

    connect(MainTree, &QTreeWidget::itemSelectionChanged, this, &MainForm::OnSelectionChanged);
    // A double-click edits the node, as Modify does.
    MainTree->setExpandsOnDoubleClick(false);
    connect(MainTree, &QTreeWidget::itemDoubleClicked, this,
            [this] { Dispatch(QStringLiteral("Modify")); });
    // The Delete key deletes the selected node, as Delete Selection does; only in the tree, so
    // that it keeps its own meaning in the text boxes.
    auto* deleteKey = new QShortcut(QKeySequence::Delete, MainTree);
    deleteKey->setContext(Qt::WidgetShortcut);
    connect(deleteKey, &QShortcut::activated, this, [this] { Dispatch(QStringLiteral("Del")); });
    connect(findBar_, &FindBar::TextChanged, this, &MainForm::FilterTree);
    connect(findBar_, &FindBar::Accepted, this, &MainForm::SelectFirstMatch);
    connect(findBar_, &FindBar::Cancelled, this, [this] { EndFind(true); });
    connect(findBar_, &FindBar::Closed, this, [this] { EndFind(false); });
    MainTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(MainTree, &QWidget::customContextMenuRequested, this, &MainForm::OnTreeMenuRequested);
    MainList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(MainList, &QWidget::customContextMenuRequested, this, &MainForm::OnListMenuRequested);
    MainTree->viewport()->installEventFilter(this);
    // The lock lights change with keys pressed anywhere in the window, or elsewhere while the
    // window was in the background.
    installEventFilter(this);
    MainTree->installEventFilter(this);
    MainList->installEventFilter(this);
    NoteBox->installEventFilter(this);
}

bool MainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == MainTree->viewport() && event->type() == QEvent::MouseButtonPress) {
        RestartSecuTimer();
    }
    switch (event->type()) {
        case QEvent::KeyRelease:
        case QEvent::WindowActivate:
            capsPanel_->Refresh();
            numPanel_->Refresh();
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainForm::showEvent(QShowEvent* event) {
    shown_ = true;
    QMainWindow::showEvent(event);
}

void MainForm::LoadItem(const VaultNode* node) {
    if (node == nullptr || MainData == nullptr || !MainData->IsKeyed()) {
        DetailListFiller::Clear(*MainList, *NoteBox);
        return;
    }
    DetailListFiller::Show(*MainList, *NoteBox,
                           DetailListFiller::Describe(*node, *MainData, bHidePwd));
}

void MainForm::RefreshDetails() {
    LoadItem(MainTree->SelectedNode());
}

void MainForm::OnSelectionChanged() {
    RestartSecuTimer();
    if (VaultNode* node = MainTree->SelectedNode()) {
        LoadItem(node);
    }
    UpdateClipCommands();
}

void MainForm::StartSecuTimer() {
    secuTimer_->SetInterval(services_.configs.GetLockTime());
    secuTimer_->Start();
}

void MainForm::StopSecuTimer() {
    secuTimer_->Stop();
}

void MainForm::RestartSecuTimer() {
    // Only a running countdown starts over: activity during a command or a lock is not idle
    // time to begin with.
    if (state_ == State::Unlocked) {
        secuTimer_->Restart();
    }
}

void MainForm::closeEvent(QCloseEvent* event) {
    Shutdown();
    event->accept();
}

void MainForm::Shutdown() {
    if (closed_) {
        return;
    }
    closed_ = true;
    StopSecuTimer();
    finder_->Forget();
    clipboard_->Clear();
    if (watcher_ != nullptr) {
        watcher_->Watch(QString());
        mergeRetry_->stop();
    }
    const Qt::WindowStates notNormal =
        Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    // Bounds of a window never shown, or shown minimised or maximised, are not worth keeping.
    if (shown_ && !(windowState() & notNormal)) {
        const QRect bounds = geometry();
        services_.configs.WinBound = {bounds.x(), bounds.y(), bounds.width(), bounds.height()};
    }
    if (MainData != nullptr) {
        SaveVault();
        MainData->Close();
    }
    services_.configs.Save();
}

bool MainForm::SaveVault() {
    if (MainData == nullptr || corrupt_) {
        return false;
    }
    const QScopedValueRollback busy(syncing_, true);
    return MainData->SaveData(TreeCategoryNodes(*MainTree));
}

void MainForm::EndAfterCorruption() {
    // What is in memory cannot be written; end without another save.
    corrupt_ = true;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

}  // namespace cofrix::desktop
