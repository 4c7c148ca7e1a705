// The main window's start-up: settings, data file, unlock and the tree built from the
// store's load events.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>

#include <filesystem>
#include <system_error>

#include "desktop/app/AppRes.h"
#include "desktop/app/Configs.h"
#include "desktop/ui/ChgPwdForm.h"
#include "desktop/ui/ChooseFileForm.h"
#include "desktop/ui/CommandTable.h"
#include "desktop/ui/FindController.h"
#include "desktop/ui/LoginForm.h"
#include "desktop/ui/MainForm.h"
#include "desktop/ui/SharedFileSync.h"
#include "desktop/ui/StoreMessages.h"
#include "desktop/ui/VaultTree.h"
#include "platform/BackgroundWork.h"
#include "platform/BackupRestore.h"
#include "platform/MessageBoxes.h"
#include "platform/SecretClipboard.h"
#include "platform/WaitCursor.h"
#include "vault/SafeSave.h"

namespace cofrix::desktop {

bool MainForm::StartUp() {
    const bool keepOpen = RunStartUp();
    if (!keepOpen) {
        SecureWipe(m_loginPwd);
        Shutdown();
    } else {
        m_state = State::Unlocked;
        StartSecuTimer();
        m_sync->Start();
        // Once the window is up, so that the protection's wait happens in front of it.
        QMetaObject::invokeMethod(this, &MainForm::OfferProtection, Qt::QueuedConnection);
    }
    // Only the remembered data file is lost when this fails; the vault is open either way.
    (void)m_services.configs.Save();
    return keepOpen;
}

bool MainForm::RunStartUp() {
    Configs& configs = m_services.configs;
    configs.Load();
    m_hidePwd = configs.IsHidePassword();
    m_clipboard->SetClearDelay(configs.GetClipboardTime());
    if (configs.WinBound.Width > 0) {
        setGeometry(configs.WinBound.X, configs.WinBound.Y, configs.WinBound.Width,
                    configs.WinBound.Height);
    }

    if (QFileInfo::exists(configs.DataFilename())) {
        CreateStore(configs.DataFilename());
        return LoadVault();
    }
    // A file given on the command line is named, so that a mistyped name is seen.
    ChooseFileForm chooser(m_services.fileDialogs,
                           configs.IsDataFileForRun() ? configs.DataFilename() : QString());
    chooser.exec();
    if (chooser.Filename.isEmpty()) {
        return false;
    }
    configs.SetDataFilename(chooser.Filename);
    CreateStore(chooser.Filename);
    return chooser.bNew ? StartNewVault() : LoadVault();
}

void MainForm::CreateStore(const QString& path) {
    m_mainData =
        std::make_unique<DataStore>(QFile::encodeName(path).toStdString(), *m_storeMessages);
    m_mainData->CheckPassword.Add(
        [this](DataStore&, CheckPasswordEventArgs& e) { OnCheckPassword(e); });
    m_mainData->LoadCategory.Add([this](DataStore&, CategoryEventArgs& e) { OnLoadCategory(e); });
    m_mainData->LoadItem.Add([this](DataStore&, ItemEventArgs& e) { OnLoadItem(e); });
    m_sync->Attach(*m_mainData);
    m_find->Attach(*m_mainData);
}

bool MainForm::StartNewVault() {
    ChgPwdForm create(true, m_services.boxes);
    create.setWindowTitle(AppRes::Text(u"CreatePwd"));
    // A new vault is written in the protected format from its first save.
    create.MakeKey = [kdf = m_services.configs.GetKdf()](std::u16string_view pwd,
                                                         std::error_code& error) {
        return VaultKey::Create(pwd, kdf, error);
    };
    // The dialog only accepts a valid password; anything else means the program is ending.
    if (create.exec() != QDialog::Accepted || !create.NewKey) {
        return false;
    }
    SecureWipe(create.NewPwd);
    m_mainData->InitNewFile();
    m_mainData->SetKey(std::move(create.NewKey));
    m_mainTree->setCurrentIndex(
        m_mainTree->ToView(m_model->InsertCategory(AppRes::Text(u"General"), 0)));
    return true;
}

bool MainForm::LoadVault() {
    // The password goes one way: the store says what it is checked against, the dialog gives
    // the keys, and the load takes them.
    const LoadResult read = m_mainData->ReadDataFile();
    if (read == LoadResult::Success) {
        AskStartPassword();
    }
    m_model->BeginLoad();
    const LoadResult result = read == LoadResult::Success ? m_mainData->Load() : read;
    m_model->EndLoad();
    m_curParent = nullptr;
    switch (result) {
        case LoadResult::VersionNotSupported:
            m_services.boxes.show(BoxOwner(), AppRes::Caption(), AppRes::Text(u"FileTooOld"),
                                  QMessageBox::Critical);
            return false;
        case LoadResult::AuthenticationFailed:
            return false;
        case LoadResult::Failed:
            TellFailedLoad();
            if (!m_backupOffered && OfferBackup()) {
                return LoadVault();
            }
            EnterReadOnly();
            break;
        case LoadResult::Success:
        case LoadResult::FileNotFound:
            break;
    }
    if (m_mainTree->CategoryCount() > 0) {
        m_mainTree->setCurrentIndex(m_mainTree->ToView(m_mainTree->Category(0)));
    }
    return true;
}

void MainForm::TellFailedLoad() {
    const std::filesystem::path data = m_mainData->DataFile();
    const std::filesystem::path backup = BackupPathFor(data);
    std::error_code error;
    const bool backupFollows = !m_backupOffered && std::filesystem::is_regular_file(backup, error);
    const QString file = QFile::decodeName(data.c_str());
    const QString cause = QString::fromStdString(m_storeMessages->TakeLoadFailure());
    m_services.boxes.show(
        BoxOwner(), AppRes::Caption(),
        FailedLoadText(file, cause,
                       backupFollows ? QFile::decodeName(backup.filename().c_str()) : QString()),
        QMessageBox::Critical);
}

bool MainForm::OfferBackup() {
    m_backupOffered = true;
    const std::filesystem::path data = m_mainData->DataFile();
    const std::filesystem::path backup = BackupPathFor(data);
    std::error_code error;
    if (!std::filesystem::is_regular_file(backup, error)) {
        return false;
    }
    const QString backupName = QFile::decodeName(backup.filename().c_str());
    if (m_services.boxes.show(
            BoxOwner(), AppRes::Caption(),
            AppRes::Text(u"AskOpenBackup").replace(QStringLiteral("{0}"), backupName),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
            QMessageBox::Yes) != QMessageBox::Yes) {
        return false;
    }
    std::filesystem::path kept;
    if (const std::error_code failed = platform::RestoreBackup(data, backup, kept)) {
        m_services.boxes.show(
            BoxOwner(), AppRes::Caption(),
            AppRes::Text(u"BackupNotOpened")
                .replace(QStringLiteral("{0}"), QString::fromStdString(failed.message())),
            QMessageBox::Critical);
        return false;
    }
    // What the damaged file gave is dropped; the backup is read from the start.
    m_mainData->Close();
    m_model->Clear();
    CreateStore(QFile::decodeName(data.c_str()));
    if (!kept.empty()) {
        m_readyPanel->setText(
            AppRes::Text(u"BackupOpened")
                .replace(QStringLiteral("{0}"), QFile::decodeName(kept.filename().c_str())));
    }
    return true;
}

void MainForm::EnterReadOnly() {
    m_readOnly = true;
    for (const char* key : {"NewCate", "NewItem", "Modify", "Del", "Import", "ChgPwd", "FieldDesc",
                            "MakeCopy", "Cut", "Paste"}) {
        m_commands->Action(QLatin1String(key))->setEnabled(false);
    }
    // Without the password there is nothing a lock could be opened with again.
    if (!m_mainData->IsKeyed()) {
        m_commands->Action(QStringLiteral("Lock"))->setEnabled(false);
    }
    m_mainTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_mainTree->setDragDropMode(QAbstractItemView::NoDragDrop);
    setWindowTitle(AppRes::Caption() + QStringLiteral(" (read only)"));
    auto* panel = new QLabel(AppRes::Text(u"ReadOnly"), this);
    panel->setObjectName(QStringLiteral("ReadOnlyPanel"));
    panel->setStyleSheet(QStringLiteral("QLabel { color: #a00000; font-weight: bold; }"));
    statusBar()->insertWidget(0, panel);
}

void MainForm::AskStartPassword() {
    // The main window is not shown yet: the dialog stands on its own, centred on the screen.
    LoginForm login(m_mainData->LoadRequest(), m_services.boxes);
    // The offer to protect an old-format file needs the password again.
    login.KeepPassword = WouldOfferProtection(m_mainData->Version());
    if (login.exec() == QDialog::Accepted) {
        m_startKey = std::move(login.Key);
        SecureWipe(m_loginPwd);
        // Copied, not moved: a short text's characters would stay behind in the dialog's.
        m_loginPwd = login.Pwd;
        SecureWipe(login.Pwd);
    }
}

void MainForm::OnCheckPassword(CheckPasswordEventArgs& e) {
    // Asked for before the load: the keys go to the store as the dialog gave them.
    e.Key = std::move(m_startKey);
}

bool MainForm::WouldOfferProtection(std::int32_t version) {
    return version < kProtectedVersion && !m_protectOffered &&
           !m_services.configs.IsProtectOfferDeclined(DataFilePath());
}

void MainForm::TellFileNotOpened(const QString& file) {
    if (m_mainData != nullptr && QFileInfo(file).absoluteFilePath() == DataFilePath()) {
        return;
    }
    m_services.boxes.show(BoxOwner(), AppRes::Caption(),
                          QStringLiteral("%1 was not opened: %2 already has a vault open. Close "
                                         "this window, then open the other file.")
                              .arg(QDir::toNativeSeparators(file), AppRes::Caption()),
                          QMessageBox::Information);
}

QString MainForm::DataFilePath() const {
    return QFileInfo(QFile::decodeName(m_mainData->DataFile().c_str())).absoluteFilePath();
}

void MainForm::OfferProtection() {
    // The password typed at the start is wiped however this ends.
    const WipeOnExit wipe(m_loginPwd);
    if (m_loginPwd.empty() || m_state != State::Unlocked || m_closed || m_readOnly ||
        !m_mainData->IsLoaded() || !m_mainData->IsKeyed() ||
        !WouldOfferProtection(m_mainData->Version())) {
        return;
    }
    m_protectOffered = true;
    platform::MessageBoxRequest offer;
    offer.caption = AppRes::Caption();
    offer.text = QStringLiteral(
        "This vault is kept in an old format: anyone with a copy of this file can read it "
        "without the password.");
    offer.icon = QMessageBox::Warning;
    offer.buttons = QMessageBox::Yes | QMessageBox::No;
    offer.defaultButton = QMessageBox::Yes;
    offer.buttonTexts = {{QMessageBox::Yes, QStringLiteral("Protect it")},
                         {QMessageBox::No, QStringLiteral("Not now")}};
    offer.checkBoxText = QStringLiteral("Do not ask again for this file");
    const platform::MessageBoxAnswer answer = m_services.boxes.ask(BoxOwner(), offer);
    if (answer.checked) {
        // A failed write only means the offer comes again at the next start.
        (void)m_services.configs.DeclineProtectOffer(DataFilePath());
    }
    if (answer.button != QMessageBox::Yes) {
        return;
    }
    // No merge may change the vault between the new keys and the save that uses them.
    const SharedFileSync::Hold busy(*m_sync);
    const QString ready = m_readyPanel->text();
    m_readyPanel->setText(QStringLiteral("Protecting the vault..."));
    // The worker reads its own copy: the window may be closed while it runs.
    std::u16string pwd = m_loginPwd;
    const WipeOnExit wipePwd(pwd);
    SecureWipe(m_loginPwd);
    std::error_code error;
    bool saved = false;
    {
        const platform::WaitCursor wait;
        std::unique_ptr<VaultKey> key = platform::RunInBackground<std::unique_ptr<VaultKey>>(
            [&pwd, kdf = m_services.configs.GetKdf(), &error] {
                return VaultKey::Create(pwd, kdf, error);
            });
        if (m_closed) {
            return;
        }
        // A failed save was shown by the store; the vault stays as it was.
        saved = key && m_mainData->Protect(*m_model, std::move(key));
    }
    m_readyPanel->setText(ready);
    if (error) {
        m_services.boxes.show(BoxOwner(), AppRes::Caption(),
                              QString::fromStdString(error.message()), QMessageBox::Critical);
        return;
    }
    if (saved) {
        m_services.boxes.show(
            BoxOwner(), AppRes::Caption(),
            QStringLiteral("The vault and its backup are now protected: only the password opens "
                           "them. Copies made elsewhere, such as the versions the "
                           "synchronisation service keeps and other backups, still hold the old "
                           "format."),
            QMessageBox::Information);
    }
}

void MainForm::OnLoadCategory(CategoryEventArgs& e) {
    m_curParent = &m_vault.InsertCategory(e.Name, e.IconIndex);
}

void MainForm::OnLoadItem(ItemEventArgs& e) {
    if (m_curParent == nullptr || !e.AItem) {
        return;
    }
    m_vault.InsertItem(*m_curParent, e.AItem, Description(*e.AItem).toStdU16String());
}

QWidget* MainForm::BoxOwner() {
    return isVisible() ? this : nullptr;
}

}  // namespace cofrix::desktop
