/*
 * Switches a dialog into its busy look and back: Begin saves the line and disables the controls,
 * and Reset undoes both. Finishing the job enables nothing, so reopening a dialog needs Reset.
 */
#include "device/dialogs/WorkingNote.h"

#include <QLabel>
#include <QPushButton>

#include "device/shell/DeviceDialog.h"

namespace cofrix::device {

void WorkingNote::HoldWhileBusy(std::initializer_list<QWidget*> controls) {
    m_held.insert(m_held.end(), controls);
}

void WorkingNote::Reset() {
    m_busy = false;
    for (QWidget* control : m_held) {
        control->setEnabled(true);
    }
    // With no Begin since the last Reset, the label keeps its present text, such as a newly set
    // prompt.
    if (m_shown) {
        m_shown = false;
        m_label->setText(m_keptText);
        m_label->setVisible(m_keptVisible);
    }
    m_dialog.OkButton()->setEnabled(true);
    if (QPushButton* cancel = m_dialog.CancelButton()) {
        cancel->setEnabled(true);
    }
}

void WorkingNote::Begin(const QString& text) {
    m_busy = true;
    // A repeated Begin must not save the working text as the original.
    if (!m_shown) {
        m_shown = true;
        m_keptText = m_label->text();
        // Unlike isVisible, this does not depend on the dialog itself being shown.
        m_keptVisible = m_label->isVisibleTo(&m_dialog);
    }
    m_label->setText(text);
    m_label->show();
    for (QWidget* control : m_held) {
        control->setEnabled(false);
    }
    m_dialog.OkButton()->setEnabled(false);
    if (QPushButton* cancel = m_dialog.CancelButton()) {
        cancel->setEnabled(false);
    }
}

}  // namespace cofrix::device
