// The main window's view, clipboard, XML exchange, help and web commands.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>

#include "desktop/app/AppRes.h"
#include "desktop/app/Configs.h"
#include "desktop/ui/CommandTable.h"
#include "desktop/ui/DetailList.h"
#include "desktop/ui/FieldNameForm.h"
#include "desktop/ui/FindController.h"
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
    m_hidePwd = !m_hidePwd;
    RefreshDetails();
}

void MainForm::EditFieldDescriptions() {
    FieldNameForm form(m_mainData->GetFieldDescriptions(), this);
    form.exec();
    // New labels show at once; they reach the file at the next save point.
    RefreshDetails();
}

void MainForm::CopyValue() {
    const QList<QTableWidgetItem*> selected = m_mainList->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    // A row without a value (a category's item count) has nothing to copy.
    const QTableWidgetItem* value = m_mainList->item(selected.first()->row(), 1);
    if (value == nullptr || value->text().isEmpty()) {
        return;
    }
    // The value goes as shown; a mask pasted into a log-in form would fail without a word.
    m_clipboard->Put(value->text());
    if (DetailListFiller::ShowsMask(*value)) {
        const QString showKey = m_commands->Action(QStringLiteral("PwdToggle"))
                                    ->shortcut()
                                    .toString(QKeySequence::NativeText);
        m_readyPanel->setText(
            QStringLiteral("Shown as hidden: press %1 to copy the value").arg(showKey));
    }
}

void MainForm::OnListMenuRequested(const QPoint& position) {
    if (QTableWidgetItem* cell = m_mainList->itemAt(position)) {
        m_mainList->selectRow(cell->row());
    }
    m_listPopup->popup(m_mainList->viewport()->mapToGlobal(position));
}

void MainForm::ExportXml() {
    if (m_services.boxes.show(this, AppRes::Caption(), AppRes::Text(u"WarnExport"),
                              QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel,
                              QMessageBox::Cancel) != QMessageBox::Ok) {
        return;
    }
    const std::optional<QString> path =
        m_services.fileDialogs.choose(this, XmlFileRequest(platform::FileDialogMode::Save));
    if (!path) {
        return;
    }
    const ExportResult result = TextExport::ForSetting(m_services.configs.GetXmlEncoding())
                                    .ToXml(FilePath(*path), *m_model, *m_mainData);
    if (!result.Succeeded()) {
        m_services.boxes.show(this, AppRes::Caption(), QString::fromStdString(result.error),
                              QMessageBox::Warning);
    }
}

void MainForm::ImportXml() {
    const std::optional<QString> path =
        m_services.fileDialogs.choose(this, XmlFileRequest(platform::FileDialogMode::Open));
    if (!path) {
        return;
    }
    ImportResult result;
    {
        const platform::WaitCursor wait;
        repaint();
        result = TextImport(TreeIcons::Count).ImportData(FilePath(*path), *m_mainData);
        // What is added is seen: the search ends.
        m_find->End(false);
        for (const ImportedCategory& category : result.categories) {
            const QPersistentModelIndex node =
                m_model->InsertCategory(QString::fromStdU16String(category.name), category.icon);
            for (const std::shared_ptr<DataItem>& item : category.items) {
                m_model->InsertItem(node, Description(*item), item);
            }
        }
    }
    switch (result.outcome) {
        case ImportResult::Outcome::Imported:
        case ImportResult::Outcome::ForeignRoot:
            break;
        case ImportResult::Outcome::MissingVersion:
            m_services.boxes.show(this, AppRes::Caption(), AppRes::Text(u"BadXmlFormat"),
                                  QMessageBox::Warning);
            break;
        case ImportResult::Outcome::Unreadable:
        case ImportResult::Outcome::NotWellFormed:
        case ImportResult::Outcome::Invalid:
            m_services.boxes.show(this, AppRes::Caption(), QString::fromStdString(result.error),
                                  QMessageBox::Warning);
            break;
    }
}

void MainForm::ShowHelp(const QString& topic) {
    if (m_help == nullptr) {
        m_help = new platform::HelpWindow(QStringLiteral(":/desktop/help"),
                                          AppRes::Caption() + QStringLiteral(" Help"), this);
    }
    // Every topic asked for is one of the help's own pages; a missing one leaves the window as
    // it was.
    (void)m_help->showTopic(topic);
}

void MainForm::SetWebLauncher(WebLauncher* launcher) {
    m_web = launcher;
}

void MainForm::OpenWebPage(const QString& address) {
    if (m_web == nullptr) {
        m_systemWeb = std::make_unique<SystemWebLauncher>();
        m_web = m_systemWeb.get();
    }
    const QString error = m_web->Open(QUrl(address));
    if (!error.isEmpty()) {
        m_services.boxes.show(this, AppRes::Caption(), error, QMessageBox::Warning);
    }
}

}  // namespace cofrix::desktop
