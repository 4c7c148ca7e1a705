// The main window's command table and its dispatch.
#include <QMenuBar>

#include "desktop/ui/CommandTable.h"
#include "desktop/ui/MainForm.h"
#include "desktop/ui/VaultTree.h"

namespace cofrix::desktop {

namespace {

using Command = CommandTable::Command;

const QString kSep = QString::fromLatin1(CommandTable::kSeparator);

}  // namespace

void MainForm::BuildCommands() {
    commands_ = new CommandTable(this);
    const Command table[] = {
        {QStringLiteral("Exit"), QStringLiteral("E&xit"), {}, {}},
        {QStringLiteral("ExpandAll"),
         QStringLiteral("&Expand All"),
         QKeySequence(Qt::CTRL | Qt::Key_F9),
         {}},
        {QStringLiteral("CollapseAll"),
         QStringLiteral("&Collapse All"),
         QKeySequence(Qt::SHIFT | Qt::Key_F9),
         {}},
        {QStringLiteral("PwdToggle"),
         QStringLiteral("&Toggle Password"),
         QKeySequence(Qt::Key_F8),
         {}},
    };
    for (const Command& command : table) {
        commands_->Add(command);
    }
    connect(commands_, &CommandTable::Triggered, this, &MainForm::Dispatch);

    QMenuBar* bar = menuBar();
    commands_->Place(bar->addMenu(QStringLiteral("&File")), {QStringLiteral("Exit")});
    commands_->Place(bar->addMenu(QStringLiteral("&View")),
                     {QStringLiteral("ExpandAll"), QStringLiteral("CollapseAll")});
    commands_->Place(bar->addMenu(QStringLiteral("&Tools")), {QStringLiteral("PwdToggle")});
    commands_->Place(bar->addMenu(QStringLiteral("&Help")), {});
}

void MainForm::Dispatch(const QString& key) {
    // Time spent in a command, and in any dialog it opens, does not count as inactivity.
    StopSecuTimer();
    OnFileMenu(key);
    OnViewMenu(key);
    OnToolsMenu(key);
    OnHelpMenu(key);
    OnPopupMenu(key);
    if (state_ == State::Unlocked && !closed_) {
        StartSecuTimer();
    }
}

bool MainForm::OnFileMenu(const QString& key) {
    if (key == u"Exit") {
        close();
        return true;
    }
    return false;
}

bool MainForm::OnViewMenu(const QString& key) {
    if (key == u"ExpandAll") {
        MainTree->expandAll();
        return true;
    }
    if (key == u"CollapseAll") {
        MainTree->collapseAll();
        return true;
    }
    return false;
}

bool MainForm::OnToolsMenu(const QString& key) {
    if (key == u"PwdToggle") {
        bHidePwd = !bHidePwd;
        RefreshDetails();
        return true;
    }
    return false;
}

bool MainForm::OnHelpMenu(const QString&) {
    return false;
}

bool MainForm::OnPopupMenu(const QString&) {
    return false;
}

}  // namespace cofrix::desktop
