// The main window's start-up: settings, data file, unlock and the tree built from the
// store's load events.
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>

#include <filesystem>
#include <system_error>

#include "desktop/app/AppRes.h"
#include "desktop/app/Configs.h"
#include "desktop/ui/ChgPwdForm.h"
#include "desktop/ui/ChooseFileForm.h"
#include "desktop/ui/CommandTable.h"
#include "desktop/ui/LoginForm.h"
#include "desktop/ui/MainForm.h"
#include "desktop/ui/StoreMessages.h"
#include "desktop/ui/VaultTree.h"
#include "platform/BackupRestore.h"
#include "platform/MessageBoxes.h"
#include "platform/SecretClipboard.h"
#include "vault/SafeSave.h"

namespace cofrix::desktop {

bool MainForm::StartUp() {
    const bool keepOpen = RunStartUp();
    if (!keepOpen) {
        Shutdown();
    } else {
        state_ = State::Unlocked;
        StartSecuTimer();
        WatchDataFile();
    }
    services_.configs.Save();
    return keepOpen;
}

bool MainForm::RunStartUp() {
    Configs& configs = services_.configs;
    configs.Load();
    bHidePwd = configs.IsHidePassword();
    clipboard_->SetClearDelay(configs.GetClipboardTime());
    if (configs.WinBound.Width > 0) {
        setGeometry(configs.WinBound.X, configs.WinBound.Y, configs.WinBound.Width,
                    configs.WinBound.Height);
    }

    if (QFileInfo::exists(configs.DataFilename())) {
        CreateStore(configs.DataFilename());
        return LoadVault();
    }
    ChooseFileForm chooser(services_.fileDialogs);
    chooser.exec();
    if (chooser.Filename.isEmpty()) {
        return false;
    }
    configs.SetDataFilename(chooser.Filename);
    CreateStore(chooser.Filename);
    return chooser.bNew ? StartNewVault() : LoadVault();
}

void MainForm::CreateStore(const QString& path) {
    MainData = std::make_unique<DataStore>(QFile::encodeName(path).toStdString(), *storeMessages_);
    MainData->CheckPassword.Add(
        [this](DataStore&, CheckPasswordEventArgs& e) { OnCheckPassword(e); });
    MainData->LoadCategory.Add([this](DataStore&, CategoryEventArgs& e) { OnLoadCategory(e); });
    MainData->LoadItem.Add([this](DataStore&, ItemEventArgs& e) { OnLoadItem(e); });
    MainData->FilePassword.Add([this](DataStore&, FilePasswordEventArgs& e) { OnFilePassword(e); });
    MainData->MergeChanges.Add([this](DataStore&, MergeEventArgs& e) { OnMergeChanges(e.Plan); });
    MainData->Synced.Add([this](DataStore&, SyncEventArgs& e) { OnSynced(e.Result); });
}

bool MainForm::StartNewVault() {
    ChgPwdForm create(true, services_.boxes);
    create.setWindowTitle(AppRes::Text(u"CreatePwd"));
    // The dialog only accepts a valid password; anything else means the program is ending.
    if (create.exec() != QDialog::Accepted) {
        return false;
    }
    MainData->InitNewFile();
    MainData->InitCrypto(create.NewPwd);
    SecureWipe(create.NewPwd);
    VaultNode* general = MainTree->AddCategory(AppRes::Text(u"General"), 0);
    MainTree->setCurrentItem(general);
    return true;
}

bool MainForm::LoadVault() {
    MainTree->BeginBatch();
    const LoadResult result = MainData->Load();
    MainTree->EndBatch();
    CurParent = nullptr;
    switch (result) {
        case LoadResult::VersionNotSupported:
            services_.boxes.show(BoxOwner(), AppRes::Caption(), AppRes::Text(u"FileTooOld"),
                                 QMessageBox::Critical);
            return false;
        case LoadResult::AuthenticationFailed:
            return false;
        case LoadResult::Failed:
            if (!backupOffered_ && OfferBackup()) {
                return LoadVault();
            }
            EnterReadOnly();
            break;
        case LoadResult::Success:
        case LoadResult::FileNotFound:
            break;
    }
    if (MainTree->CategoryCount() > 0) {
        MainTree->setCurrentItem(MainTree->Category(0));
    }
    return true;
}

bool MainForm::OfferBackup() {
    backupOffered_ = true;
    const std::filesystem::path data = MainData->DataFile();
    const std::filesystem::path backup = BackupPathFor(data);
    std::error_code error;
    if (!std::filesystem::is_regular_file(backup, error)) {
        return false;
    }
    const QString backupName = QFile::decodeName(backup.filename().c_str());
    if (services_.boxes.show(
            BoxOwner(), AppRes::Caption(),
            AppRes::Text(u"AskOpenBackup").replace(QStringLiteral("{0}"), backupName),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
            QMessageBox::Yes) != QMessageBox::Yes) {
        return false;
    }
    std::filesystem::path kept;
    if (const std::error_code failed = platform::RestoreBackup(data, backup, kept)) {
        services_.boxes.show(
            BoxOwner(), AppRes::Caption(),
            AppRes::Text(u"BackupNotOpened")
                .replace(QStringLiteral("{0}"), QString::fromStdString(failed.message())),
            QMessageBox::Critical);
        return false;
    }
    // What the damaged file gave is dropped; the backup is read from the start.
    MainData->Close();
    MainTree->clear();
    CreateStore(QFile::decodeName(data.c_str()));
    if (!kept.empty()) {
        readyPanel_->setText(
            AppRes::Text(u"BackupOpened")
                .replace(QStringLiteral("{0}"), QFile::decodeName(kept.filename().c_str())));
    }
    return true;
}

void MainForm::EnterReadOnly() {
    readOnly_ = true;
    for (const char* key : {"NewCate", "NewItem", "Modify", "Del", "Import", "ChgPwd", "FieldDesc",
                            "MakeCopy", "Cut", "Paste"}) {
        commands_->Action(QLatin1String(key))->setEnabled(false);
    }
    // Without the password there is nothing a lock could be opened with again.
    if (!MainData->IsKeyed()) {
        commands_->Action(QStringLiteral("Lock"))->setEnabled(false);
    }
    MainTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MainTree->setDragDropMode(QAbstractItemView::NoDragDrop);
    setWindowTitle(AppRes::Caption() + QStringLiteral(" (read only)"));
    auto* panel = new QLabel(AppRes::Text(u"ReadOnly"), this);
    panel->setObjectName(QStringLiteral("ReadOnlyPanel"));
    panel->setStyleSheet(QStringLiteral("QLabel { color: #a00000; font-weight: bold; }"));
    statusBar()->insertWidget(0, panel);
}

void MainForm::OnCheckPassword(CheckPasswordEventArgs& e) {
    // The main window is not shown yet: the dialog stands on its own, centred on the screen.
    LoginForm login(e.Version, services_.boxes);
    login.CheckData = e.Password;
    if (login.exec() == QDialog::Accepted) {
        e.CheckPassed = true;
        e.Pwd = login.Pwd;
        SecureWipe(login.Pwd);
    }
}

void MainForm::OnLoadCategory(CategoryEventArgs& e) {
    CurParent = MainTree->AddCategory(QString::fromStdU16String(e.Name), e.IconIndex);
}

void MainForm::OnLoadItem(ItemEventArgs& e) {
    if (CurParent == nullptr || !e.AItem) {
        return;
    }
    MainTree->AddItem(CurParent, Description(*e.AItem), e.AItem);
}

QWidget* MainForm::BoxOwner() {
    return isVisible() ? this : nullptr;
}

}  // namespace cofrix::desktop
