// The main window's command table and its dispatch.
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "desktop/app/Configs.h"
#include "desktop/ui/CommandTable.h"
#include "desktop/ui/MainForm.h"
#include "desktop/ui/TreeFinder.h"
#include "desktop/ui/VaultTree.h"

namespace cofrix::desktop {

namespace {

using Command = CommandTable::Command;

const QString kSep = QString::fromLatin1(CommandTable::kSeparator);

QString Image(const char* name) {
    return QStringLiteral(":/desktop/toolbar/%1.svg").arg(QLatin1String(name));
}

}  // namespace

void MainForm::BuildCommands() {
    commands_ = new CommandTable(this);
    const Command table[] = {
        {"NewCate", "New &Category...", QKeySequence(Qt::CTRL | Qt::Key_F6), "New Category",
         Image("newcate")},
        {"NewItem", "&New Item...", QKeySequence(Qt::Key_F6), "New Item", Image("newitem")},
        {"Modify", "&Modify Selection...", QKeySequence(Qt::Key_F7), "Modify Selection",
         Image("modify")},
        {"Del", "&Delete Selection", {}, {}, Image("delete")},
        {"Import", "I&mport XML...", {}, {}, {}},
        {"Export", "&Export XML...", {}, {}, {}},
        {"Exit", "E&xit", {}, {}, {}},
        {"Find", "&Find", QKeySequence(Qt::CTRL | Qt::Key_F), "Find", Image("find")},
        {"ExpandAll", "&Expand All", QKeySequence(Qt::CTRL | Qt::Key_F9), {}, {}},
        {"CollapseAll", "&Collapse All", QKeySequence(Qt::SHIFT | Qt::Key_F9), {}, {}},
        {"PwdToggle", "&Toggle Password", QKeySequence(Qt::Key_F8), {}, Image("pwdtoggle")},
        {"Lock", "Lock Cofrix", QKeySequence(Qt::Key_F11), {}, Image("lock")},
        {"ChgPwd", "Change &Password...", {}, {}, {}},
        {"FieldDesc", "Change Field Descriptions...", {}, {}, {}},
        {"Options", "&Options...", {}, {}, {}},
        {"HelpContent", "&Content", QKeySequence(Qt::Key_F1), {}, Image("help")},
        {"HelpKeys", "&Keyboard Shortcuts", {}, {}, {}},
        {"Website", "Tamsel Software &Website", {}, {}, {}},
        {"SupportInfo", "&Support Information", {}, {}, {}},
        {"About", "&About...", {}, {}, {}},
        {"CopyValue", "Copy Value", {}, {}, Image("copy")},
        {"MakeCopy", "Ma&ke Copy", {}, {}, {}},
        {"Cut", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X), {}, Image("cut")},
        {"Paste", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V), {}, Image("paste")},
    };
    for (const Command& command : table) {
        commands_->Add(command);
    }
    connect(commands_, &CommandTable::Triggered, this, &MainForm::Dispatch);

    QMenuBar* bar = menuBar();
    commands_->Place(
        bar->addMenu(QStringLiteral("&File")),
        {"NewCate", "NewItem", kSep, "Modify", "Del", kSep, "Import", "Export", kSep, "Exit"});
    commands_->Place(bar->addMenu(QStringLiteral("&View")),
                     {"Find", kSep, "ExpandAll", "CollapseAll"});
    commands_->Place(bar->addMenu(QStringLiteral("&Tools")),
                     {"PwdToggle", kSep, "Lock", kSep, "ChgPwd", "FieldDesc", "Options"});
    commands_->Place(bar->addMenu(QStringLiteral("&Help")),
                     {"HelpContent", "HelpKeys", kSep, "Website", "SupportInfo", kSep, "About"});

    QToolBar* standard = addToolBar(QStringLiteral("Standard"));
    standard->setObjectName(QStringLiteral("Standard"));
    standard->setMovable(false);
    standard->setIconSize(QSize(16, 16));
    commands_->Place(standard, {"NewCate", "NewItem", kSep, "Modify", "Del", kSep, "Find", kSep,
                                "PwdToggle", "Lock"});

    treePopup_ = new QMenu(QStringLiteral("TreePopup"), this);
    treePopup_->setObjectName(QStringLiteral("TreePopup"));
    commands_->Place(treePopup_, {"NewCate", "NewItem", kSep, "Modify", "MakeCopy", kSep, "Cut",
                                  "Paste", kSep, "Del"});
    connect(treePopup_, &QMenu::aboutToShow, this, &MainForm::UpdateClipCommands);

    listPopup_ = new QMenu(QStringLiteral("ListPopup"), this);
    listPopup_->setObjectName(QStringLiteral("ListPopup"));
    commands_->Place(listPopup_, {"CopyValue"});
}

void MainForm::Dispatch(const QString& key) {
    // A read-only run refuses the editing commands however they are asked for.
    if (const QAction* action = commands_->Action(key);
        readOnly_ && action != nullptr && !action->isEnabled()) {
        return;
    }
    // Time spent in a command, and in any dialog it opens, does not count as inactivity.
    StopSecuTimer();
    // The status line tells of the last thing that happened; a command starts afresh.
    readyPanel_->setText(QStringLiteral("Ready"));
    ++commandDepth_;
    OnFileMenu(key);
    OnViewMenu(key);
    OnToolsMenu(key);
    OnHelpMenu(key);
    OnPopupMenu(key);
    --commandDepth_;
    if (key != u"Find") {
        // The command may have changed what the search looks at; the filter itself stays until
        // the next change of the find text.
        finder_->Forget();
        if (finder_->IsFiltering()) {
            DropHiddenSelection();
        }
    }
    if (state_ == State::Unlocked && !closed_) {
        StartSecuTimer();
    }
    // A change made elsewhere while the command ran is merged now that it is done.
    RunPendingMerge();
}

bool MainForm::OnFileMenu(const QString& key) {
    if (key == u"NewItem") {
        NewItem();
    } else if (key == u"Modify") {
        ModifySelection();
    } else if (key == u"NewCate") {
        NewCategory();
    } else if (key == u"Del") {
        DeleteSelection();
    } else if (key == u"Export") {
        ExportXml();
    } else if (key == u"Import") {
        ImportXml();
    } else if (key == u"Exit") {
        close();
    } else {
        return false;
    }
    return true;
}

bool MainForm::OnViewMenu(const QString& key) {
    if (key == u"Find") {
        OpenFind();
    } else if (key == u"ExpandAll") {
        MainTree->expandAll();
    } else if (key == u"CollapseAll") {
        MainTree->collapseAll();
    } else {
        return false;
    }
    return true;
}

bool MainForm::OnToolsMenu(const QString& key) {
    if (key == u"PwdToggle") {
        TogglePassword();
    } else if (key == u"Lock") {
        LockVault();
    } else if (key == u"ChgPwd") {
        ChangePassword();
    } else if (key == u"Options") {
        ShowOptions();
    } else if (key == u"FieldDesc") {
        EditFieldDescriptions();
    } else {
        return false;
    }
    return true;
}

bool MainForm::OnHelpMenu(const QString& key) {
    if (key == u"About") {
        ShowAbout();
    } else if (key == u"HelpContent") {
        ShowHelp(QStringLiteral("Overview.html"));
    } else if (key == u"HelpKeys") {
        ShowHelp(QStringLiteral("Shortcuts.html"));
    } else if (key == u"Website") {
        OpenWebPage(services_.configs.WebsiteAddress());
    } else if (key == u"SupportInfo") {
        OpenWebPage(services_.configs.SupportAddress());
    } else {
        return false;
    }
    return true;
}

bool MainForm::OnPopupMenu(const QString& key) {
    if (key == u"CopyValue") {
        CopyValue();
    } else if (key == u"MakeCopy") {
        MakeCopy();
    } else if (key == u"Cut") {
        CutItem();
    } else if (key == u"Paste") {
        PasteItem();
    } else {
        return false;
    }
    return true;
}

}  // namespace cofrix::desktop
