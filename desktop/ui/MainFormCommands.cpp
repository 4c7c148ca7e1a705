// The main window's command table and its dispatch.
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "desktop/app/Configs.h"
#include "desktop/ui/CommandTable.h"
#include "desktop/ui/FindController.h"
#include "desktop/ui/MainForm.h"
#include "desktop/ui/SharedFileSync.h"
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
    m_commands = new CommandTable(this);
    // Each command: key, caption, what it runs, and its shortcut, picture and tool tip if any.
    const Command table[] = {
        {"NewCate", "New &Category...", [this] { NewCategory(); },
         QKeySequence(Qt::CTRL | Qt::Key_F6), Image("newcate"), "New Category"},
        {"NewItem", "&New Item...", [this] { NewItem(); }, QKeySequence(Qt::Key_F6),
         Image("newitem"), "New Item"},
        {"Modify", "&Modify Selection...", [this] { ModifySelection(); }, QKeySequence(Qt::Key_F7),
         Image("modify"), "Modify Selection"},
        {"Del", "&Delete Selection", [this] { DeleteSelection(); }, {}, Image("delete")},
        {"Import", "I&mport XML...", [this] { ImportXml(); }},
        {"Export", "&Export XML...", [this] { ExportXml(); }},
        {"Exit", "E&xit", [this] { close(); }},
        {"Find", "&Find",
         [this] {
             if (m_state == State::Unlocked) {
                 m_find->Open();
             }
         },
         QKeySequence(Qt::CTRL | Qt::Key_F), Image("find"), "Find"},
        {"ExpandAll", "&Expand All", [this] { m_mainTree->expandAll(); },
         QKeySequence(Qt::CTRL | Qt::Key_F9)},
        {"CollapseAll", "&Collapse All", [this] { m_mainTree->collapseAll(); },
         QKeySequence(Qt::SHIFT | Qt::Key_F9)},
        {"PwdToggle", "&Toggle Password", [this] { TogglePassword(); }, QKeySequence(Qt::Key_F8),
         Image("pwdtoggle")},
        {"Lock", "Lock Cofrix", [this] { LockVault(); }, QKeySequence(Qt::Key_F11), Image("lock")},
        {"ChgPwd", "Change &Password...", [this] { ChangePassword(); }},
        {"FieldDesc", "Change Field Descriptions...", [this] { EditFieldDescriptions(); }},
        {"Options", "&Options...", [this] { ShowOptions(); }},
        {"HelpContent", "&Content", [this] { ShowHelp(QStringLiteral("Overview.html")); },
         QKeySequence(Qt::Key_F1), Image("help")},
        {"HelpKeys", "&Keyboard Shortcuts", [this] { ShowHelp(QStringLiteral("Shortcuts.html")); }},
        {"Website", "Tamsel Software &Website",
         [this] { OpenWebPage(m_services.configs.WebsiteAddress()); }},
        {"SupportInfo", "&Support Information",
         [this] { OpenWebPage(m_services.configs.SupportAddress()); }},
        {"About", "&About...", [this] { ShowAbout(); }},
        {"CopyValue", "Copy Value", [this] { CopyValue(); }, {}, Image("copy")},
        {"MakeCopy", "Ma&ke Copy", [this] { MakeCopy(); }},
        {"Cut", "Cu&t", [this] { CutItem(); }, QKeySequence(Qt::CTRL | Qt::Key_X), Image("cut")},
        {"Paste", "&Paste", [this] { PasteItem(); }, QKeySequence(Qt::CTRL | Qt::Key_V),
         Image("paste")},
    };
    for (const Command& command : table) {
        m_commands->Add(command);
    }
    connect(m_commands, &CommandTable::Triggered, this, &MainForm::Dispatch);

    QMenuBar* bar = menuBar();
    m_commands->Place(
        bar->addMenu(QStringLiteral("&File")),
        {"NewCate", "NewItem", kSep, "Modify", "Del", kSep, "Import", "Export", kSep, "Exit"});
    m_commands->Place(bar->addMenu(QStringLiteral("&View")),
                      {"Find", kSep, "ExpandAll", "CollapseAll"});
    m_commands->Place(bar->addMenu(QStringLiteral("&Tools")),
                      {"PwdToggle", kSep, "Lock", kSep, "ChgPwd", "FieldDesc", "Options"});
    m_commands->Place(bar->addMenu(QStringLiteral("&Help")),
                      {"HelpContent", "HelpKeys", kSep, "Website", "SupportInfo", kSep, "About"});

    QToolBar* standard = addToolBar(QStringLiteral("Standard"));
    standard->setObjectName(QStringLiteral("Standard"));
    standard->setMovable(false);
    standard->setIconSize(QSize(16, 16));
    m_commands->Place(standard, {"NewCate", "NewItem", kSep, "Modify", "Del", kSep, "Find", kSep,
                                 "PwdToggle", "Lock"});

    m_treePopup = new QMenu(QStringLiteral("TreePopup"), this);
    m_treePopup->setObjectName(QStringLiteral("TreePopup"));
    m_commands->Place(m_treePopup, {"NewCate", "NewItem", kSep, "Modify", "MakeCopy", kSep, "Cut",
                                    "Paste", kSep, "Del"});
    connect(m_treePopup, &QMenu::aboutToShow, this, &MainForm::UpdateClipCommands);

    m_listPopup = new QMenu(QStringLiteral("ListPopup"), this);
    m_listPopup->setObjectName(QStringLiteral("ListPopup"));
    m_commands->Place(m_listPopup, {"CopyValue"});
}

bool MainForm::Dispatch(const QString& key) {
    const QAction* action = m_commands->Action(key);
    if (action == nullptr) {
        // Not a command: nothing runs and the caller hears of it.
        return false;
    }
    // A read-only run refuses the editing commands however they are asked for.
    if (m_readOnly && !action->isEnabled()) {
        return true;
    }
    // Time spent in a command, and in any dialog it opens, does not count as inactivity.
    StopSecuTimer();
    // The status line tells of the last thing that happened; a command starts afresh (a search
    // keeps its count meanwhile).
    const QString resting = m_find->RestingStatus();
    m_readyPanel->setText(resting);
    ++m_commandDepth;
    const bool ran = m_commands->Run(key);
    --m_commandDepth;
    if (key != u"Find") {
        // The command may have changed what the search looks at.
        m_find->Forget();
    }
    // The tree and the count follow what the command did; a message it left stands.
    m_find->Follow(m_readyPanel->text() == resting);
    if (m_state == State::Unlocked && !m_closed) {
        StartSecuTimer();
    }
    // A change made elsewhere while the command ran is merged now that it is done.
    m_sync->MergeWhenFree();
    return ran;
}

}  // namespace cofrix::desktop
