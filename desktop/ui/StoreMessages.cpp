/*
 * Turns the store's file problems into message boxes and text. A load failure is treated
 * differently: its cause is only kept until TakeLoadFailure fetches it, and FailedLoadText words
 * the message for such a failure.
 */
#include "desktop/ui/StoreMessages.h"

#include <QWidget>

#include <utility>

#include "desktop/app/AppRes.h"

#include "platform/FileProblemText.h"
#include "platform/MessageBoxes.h"

namespace cofrix::desktop {

namespace {

// Before the window is shown its boxes stand on their own.
QWidget* Owner(QWidget* window) {
    return window != nullptr && window->isVisible() ? window : nullptr;
}

}  // namespace

StoreMessages::StoreMessages(platform::MessageBoxPresenter& boxes, QWidget* owner,
                             std::function<void()> onCorrupt)
    : m_boxes(boxes), m_owner(owner), m_onCorrupt(std::move(onCorrupt)) {}

void StoreMessages::ReportFileProblem(const FileProblem& problem) {
    m_boxes.show(Owner(m_owner), AppRes::Caption(), platform::FileProblemText(problem),
                 problem.IsWarning() ? QMessageBox::Warning : QMessageBox::Critical);
}

// Holds one cause: a second report before it is taken replaces the first.
void StoreMessages::ReportLoadFailure(const std::string& cause) {
    m_loadFailure = cause;
}

// Taking it empties the slot, so a second call returns an empty string.
std::string StoreMessages::TakeLoadFailure() {
    return std::exchange(m_loadFailure, {});
}

QString FailedLoadText(const QString& file, const QString& cause, const QString& backupToOffer) {
    QString text = QStringLiteral("Cofrix could not read the data file\n%1\n\n%2").arg(file, cause);
    if (!backupToOffer.isEmpty()) {
        // arg runs on the added part alone, so a "%1" inside the file name or cause already in
        // text stays as it is.
        text += QStringLiteral(
                    "\n\nNext you can open its backup, %1, instead of it. If you do not, "
                    "what could be read opens read only.")
                    .arg(backupToOffer);
    } else {
        text += QStringLiteral(
            "\n\nWhat could be read opens read only: you can look through it, but nothing "
            "will be saved. To work in the vault again, close Cofrix, put a good copy of "
            "the file in its place and start Cofrix again.");
    }
    return text;
}

void StoreMessages::ReportFileCorrupt() {
    m_boxes.show(Owner(m_owner), AppRes::Caption(), AppRes::Text(u"FileCorrupt"),
                 QMessageBox::Critical);
    // Runs once the box has returned. m_onCorrupt must hold a function, as calling an empty
    // std::function throws.
    m_onCorrupt();
}

}  // namespace cofrix::desktop
