#include "device/app/MainView.h"

#include <QMessageBox>
#include <QMetaObject>
#include <QResizeEvent>

#include "device/app/CategoryTree.h"
#include "device/app/DetailPane.h"
#include "device/app/DeviceFonts.h"
#include "device/app/DeviceSettings.h"
#include "device/app/DeviceStrings.h"
#include "device/app/ShellCalls.h"
#include "device/dialogs/ChgPwdDlg.h"
#include "device/dialogs/UnlockDlg.h"
#include "platform/BringToFront.h"
#include "platform/MessageBoxes.h"

namespace cofrix::device {

namespace {

constexpr int kPasswordAttempts = 3;
constexpr int kTreeShare = 60;  // percent of the height

}  // namespace

MainView::MainView(const DeviceSettings& settings, platform::MessageBoxPresenter& boxes,
                   const std::filesystem::path& documentsFolder, QWidget* parent)
    : QWidget(parent), settings_(settings), boxes_(boxes), store_(documentsFolder) {
    setObjectName(QStringLiteral("mainView"));
    tree_ = new CategoryTree(this);
    treeFont_ = CreateViewFont(settings_);
    tree_->setFont(treeFont_);
    pane_ = new DetailPane(store_, CreateViewFont(settings_), this);
    pane_->ShowPasswords(!settings_.bHidePwd);

    connect(tree_, &QTreeWidget::itemSelectionChanged, this, &MainView::RefreshDetailPane);

    QMetaObject::invokeMethod(this, &MainView::OpenVault, Qt::QueuedConnection);
}

MainView::~MainView() {
    if (!destroyed_) {
        destroyed_ = true;
        store_.SaveData(*tree_);
    }
}

void MainView::resizeEvent(QResizeEvent* event) {
    const int w = event->size().width();
    const int h = event->size().height();
    const int treeHeight = h * kTreeShare / 100;
    tree_->setGeometry(0, 0, w, treeHeight);
    pane_->setGeometry(0, treeHeight, w, h - treeHeight);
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
    } else if (store_.LastError() == kErrorFileNotFound) {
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
    tree_->setFocus(Qt::OtherFocusReason);
    emit vaultOpened();
}

bool MainView::UnlockExisting() {
    UnlockDlg prompt;
    bool unlocked = false;
    for (int attempt = 0; attempt < kPasswordAttempts && !unlocked; ++attempt) {
        if (prompt.DoModal(window()) != IDOK) {
            PostClose();
            return false;
        }
        if (store_.InitCrypto(prompt.Password()) < 0) {
            ShowError(LoadDeviceString(ids::kCryptoUnavailable));
            PostClose();
            return false;
        }
        if (store_.Version() >= kCurrentVersion) {
            const auto typed = DeviceCipher::HashPassword(prompt.Password());
            unlocked = typed && *typed == store_.PwdHash();
        } else {
            unlocked = store_.CheckOldPassword();
        }
        if (!unlocked) {
            ShowError(LoadDeviceString(ids::kWrongPassword));
        }
    }
    if (!unlocked) {
        PostClose();
        return false;
    }

    if (!store_.Load(*tree_)) {
        // What was read so far stays on screen; the store will not write it back.
        ShowError(texts::ErrorNumber(store_.LastError()));
    }
    if (tree_->topLevelItemCount() > 0) {
        tree_->Select(tree_->topLevelItem(0));
    }
    RefreshDetailPane();
    return true;
}

bool MainView::CreateNewVault() {
    ChgPwdDlg first(boxes_);
    first.SetFirstPassword(true);
    if (first.DoModal(window()) != IDOK) {
        PostClose();
        return false;
    }
    if (store_.InitCrypto(first.NewPassword()) < 0) {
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

bool MainView::OnCommand(int /*id*/) {
    // The command set arrives with its dialogs; until then every command does nothing.
    return false;
}

void MainView::OnDestroy() {
    if (destroyed_) {
        return;
    }
    destroyed_ = true;
    // The only write besides the one at a lock; a store that did not load writes nothing.
    // Edits that could not be written are not lost silently.
    if (!store_.SaveData(*tree_)) {
        ShowError(texts::ErrorNumber(store_.LastError()));
    }
}

void MainView::ShowError(const QString& text) {
    boxes_.show(window(), LoadDeviceString(ids::kAppName), text, QMessageBox::Critical);
}

void MainView::PostClose() {
    QMetaObject::invokeMethod(window(), &QWidget::close, Qt::QueuedConnection);
}

}  // namespace cofrix::device
