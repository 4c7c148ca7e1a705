/*
 * Gets a file name from a Qt dialog or from a queue of prepared answers. The scripted presenter
 * holds a real one and turns to it when the queue is empty; either way a cancel comes back as
 * nullopt.
 */
#include "platform/FileDialogs.h"

#include <QFileDialog>
#include <QStringList>

namespace cofrix::platform {

QString QtFileFilter(const QString& windowsFilter) {
    if (windowsFilter.isEmpty()) {
        return {};
    }
    const QStringList parts = windowsFilter.split(u'|');
    QStringList filters;
    // Parts come in pairs, description then patterns: "Text|*.txt;*.log" becomes "Text (*.txt
    // *.log)". A last description without patterns is passed on as it is.
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        if (i + 1 >= parts.size()) {
            filters.append(description);
            break;
        }
        // Windows separates patterns with ';', Qt with spaces.
        const QString patterns = parts.at(i + 1).split(u';', Qt::SkipEmptyParts).join(u' ');
        const QString shown = u'(' + patterns + u')';
        // A description that already ends in its patterns does not get them twice.
        filters.append(description.contains(shown) ? description : description + u' ' + shown);
    }
    return filters.join(QStringLiteral(";;"));
}

std::optional<QString> DialogFileDialogs::choose(QWidget* parent,
                                                 const FileDialogRequest& request) {
    const bool save = request.mode == FileDialogMode::Save;
    QFileDialog dialog(parent, request.caption, request.folder, request.filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Opening accepts only a file that exists, while saving may name a new one.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty()) {
        dialog.selectFile(request.fileName);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> ScriptedFileDialogs::choose(QWidget* parent,
                                                   const FileDialogRequest& request) {
    // Recorded before the queue is looked at, so requests that reach the real dialog count too.
    m_requests.push_back(request);
    if (m_answers.empty()) {
        return m_real.choose(parent, request);
    }
    // Copied, because pop_front() destroys the queued answer.
    const Answer answer = m_answers.front();
    m_answers.pop_front();
    if (answer.cancelled) {
        return std::nullopt;
    }
    return answer.path;
}

}  // namespace cofrix::platform
