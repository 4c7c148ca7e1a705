/*
 * Lets the user edit a category's name and icon in a small modal dialog. Values come in through
 * the public fields CateName and iIcon, go into the widgets on the first show, and are copied back
 * only on OK, so after Cancel the fields still hold what the caller set.
 */
#include "desktop/ui/CateForm.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/app/AppRes.h"
#include "desktop/ui/ErrorMarker.h"
#include "desktop/ui/IconPicker.h"
#include "platform/TextLimits.h"

namespace cofrix::desktop {

CateForm::CateForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Category..."));
    setModal(true);

    m_name = new QLineEdit(this);
    platform::LimitText(m_name, kMaxName);
    m_name->setMinimumWidth(260);
    m_marker = new ErrorMarker(m_name, AppRes::Text(u"NoDesc"), this);
    m_picker = new IconPicker(this);
    m_picker->FillTreeIcons();

    auto* nameLabel = new QLabel(QStringLiteral("&Description:"), this);
    nameLabel->setBuddy(m_name);
    auto* iconLabel = new QLabel(QStringLiteral("&Icon:"), this);
    iconLabel->setBuddy(m_picker);

    auto* grid = new QGridLayout;
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(m_marker, 0, 2);
    grid->addWidget(iconLabel, 1, 0);
    grid->addWidget(m_picker, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &CateForm::OnOk);
    connect(m_cancel, &QPushButton::clicked, this, &CateForm::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addWidget(buttons);
    // Comes after the layout is filled, because the size hint is computed from its contents.
    setFixedSize(sizeHint());
}

void CateForm::showEvent(QShowEvent* event) {
    // Only the first show fills the widgets, so a dialog hidden and shown again keeps what the
    // user has typed.
    if (!m_opened) {
        m_opened = true;
        // A longer name given (a category renamed in place may hold one more character)
        // stays whole unless the user edits it.
        m_name->setMaxLength(std::max(kMaxName, static_cast<int>(CateName.size())));
        // The limit above has to be set first, since setText cuts the text to the maximum in
        // force: a 64-character name raises it to 64 and fits, a 10-character one leaves it at 63.
        m_name->setText(CateName);
        m_picker->SelectIcon(iIcon);
        m_name->setFocus();
    }
    QDialog::showEvent(event);
}

void CateForm::OnOk() {
    // An empty name is accepted: the marker is only a hint.
    CateName = m_name->text();
    iIcon = m_picker->IconNumber();
    accept();
}

}  // namespace cofrix::desktop
