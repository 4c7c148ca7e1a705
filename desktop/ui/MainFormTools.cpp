// The main window's view, clipboard, XML exchange, help and web commands.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTableWidget>

#include "desktop/app/AppRes.h"
#include "desktop/app/Configs.h"
#include "desktop/ui/FieldNameForm.h"
#include "desktop/ui/MainForm.h"
#include "desktop/ui/VaultTree.h"
#include "desktop/ui/WebPages.h"
#include "platform/FileDialogs.h"
#include "platform/Folders.h"
#include "platform/HelpWindow.h"
#include "platform/MessageBoxes.h"
#include "platform/SecretClipboard.h"
#include "platform/WaitCursor.h"
#include "resources/TreeIcons.h"
#include "xml/TextExport.h"
#include "xml/TextImport.h"

namespace cofrix::desktop {

namespace {

std::filesystem::path FilePath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Export and import both pick an XML file, starting in the documents folder.
platform::FileDialogRequest XmlFileRequest(platform::FileDialogMode mode) {
    platform::FileDialogRequest request;
    request.mode = mode;
    // A documents folder that is not there would be offered as the file's name.
    const QString documents = platform::Folders::documentsFolder();
    request.folder = QDir(documents).exists() ? documents : QDir::homePath();
    if (mode == platform::FileDialogMode::Save) {
        request.fileName = QStringLiteral("CXData3.xml");
    }
    request.filter = platform::QtFileFilter(AppRes::Text(u"XmlFilter"));
    request.defaultSuffix = QStringLiteral("xml");
    return request;
}

}  // namespace

void MainForm::TogglePassword() {
    bHidePwd = !bHidePwd;
    RefreshDetails();
}

void MainForm::EditFieldDescriptions() {
    FieldNameForm form(MainData->GetFieldDescriptions(), this);
    form.exec();
    // New labels show at once; they reach the file at the next save point.
    RefreshDetails();
}

void MainForm::CopyValue() {
    const QList<QTableWidgetItem*> selected = MainList->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    // A row without a value (a category's item count) has nothing to copy.
    const QTableWidgetItem* value = MainList->item(selected.first()->row(), 1);
    if (value == nullptr || value->text().isEmpty()) {
        return;
    }
    clipboard_->Put(value->text());
}

void MainForm::OnListMenuRequested(const QPoint& position) {
    if (QTableWidgetItem* cell = MainList->itemAt(position)) {
        MainList->selectRow(cell->row());
    }
    listPopup_->popup(MainList->viewport()->mapToGlobal(position));
}

void MainForm::ExportXml() {
    if (services_.boxes.show(this, AppRes::Caption(), AppRes::Text(u"WarnExport"),
                             QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel,
                             QMessageBox::Cancel) != QMessageBox::Ok) {
        return;
    }
    const std::optional<QString> path =
        services_.fileDialogs.choose(this, XmlFileRequest(platform::FileDialogMode::Save));
    if (!path) {
        return;
    }
    const ExportResult result =
        TextExport::ForSetting(services_.configs.GetXmlEncoding())
            .ToXml(FilePath(*path), TreeCategoryNodes(*MainTree), *MainData);
    if (!result.Succeeded()) {
        services_.boxes.show(this, AppRes::Caption(), QString::fromStdString(result.error),
                             QMessageBox::Warning);
    }
}

void MainForm::ImportXml() {
    const std::optional<QString> path =
        services_.fileDialogs.choose(this, XmlFileRequest(platform::FileDialogMode::Open));
    if (!path) {
        return;
    }
    ImportResult result;
    {
        const platform::WaitCursor wait;
        repaint();
        result = TextImport(TreeIcons::Count).ImportData(FilePath(*path), *MainData);
        // What is added is seen: the search ends.
        EndFind(false);
        MainTree->BeginBatch();
        for (const VaultModel::Category& category : result.categories) {
            VaultNode* node =
                MainTree->AddCategory(QString::fromStdU16String(category.name), category.icon);
            for (const std::shared_ptr<DataItem>& item : category.items) {
                MainTree->AddItem(node, Description(*item), item);
            }
        }
        MainTree->EndBatch();
    }
    switch (result.outcome) {
        case ImportResult::Outcome::Imported:
        case ImportResult::Outcome::ForeignRoot:
            break;
        case ImportResult::Outcome::MissingVersion:
            services_.boxes.show(this, AppRes::Caption(), AppRes::Text(u"BadXmlFormat"),
                                 QMessageBox::Warning);
            break;
        case ImportResult::Outcome::Unreadable:
        case ImportResult::Outcome::NotWellFormed:
        case ImportResult::Outcome::Invalid:
            services_.boxes.show(this, AppRes::Caption(), QString::fromStdString(result.error),
                                 QMessageBox::Warning);
            break;
    }
}

void MainForm::ShowHelp(const QString& topic) {
    if (help_ == nullptr) {
        help_ = new platform::HelpWindow(QStringLiteral(":/desktop/help"),
                                         AppRes::Caption() + QStringLiteral(" Help"), this);
    }
    help_->showTopic(topic);
}

void MainForm::SetWebLauncher(WebLauncher* launcher) {
    web_ = launcher;
}

void MainForm::OpenWebPage(const QString& address) {
    if (web_ == nullptr) {
        systemWeb_ = std::make_unique<SystemWebLauncher>();
        web_ = systemWeb_.get();
    }
    const QString error = web_->Open(QUrl(address));
    if (!error.isEmpty()) {
        services_.boxes.show(this, AppRes::Caption(), error, QMessageBox::Warning);
    }
}

}  // namespace cofrix::desktop
