/*
 * Edits a name and an icon number. OnInitDialog() copies both members into the controls and OnOK()
 * copies them back, so edits stay in the controls until OK.
 */
#include "device/dialogs/CateDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "device/controls/IconButton.h"
#include "device/shell/DeviceStrings.h"
#include "platform/TextLimits.h"
#include "vault/VaultFormat.h"

namespace cofrix::device {

namespace {

constexpr int kIconButtonWidth = 100;

}  // namespace

CateDlg::CateDlg(const ImageList& images) : DeviceDialog(LoadDeviceString(ids::kAppName), false) {
    setObjectName(QStringLiteral("CateDlg"));
    QWidget* body = Body();
    m_nameBox = new QLineEdit(body);
    m_nameBox->setObjectName(QStringLiteral("box1006"));
    platform::LimitText(m_nameBox, static_cast<int>(kDescCharLen));
    m_iconButton = new IconButton(images, true, body);
    m_iconButton->setFixedWidth(kIconButtonWidth);

    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->addWidget(new QLabel(QStringLiteral("Description:"), body), 0, 0);
    grid->addWidget(m_nameBox, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Icon:"), body), 1, 0);
    grid->addWidget(m_iconButton, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    // The empty third row takes the spare height and keeps the fields at the top.
    grid->setRowStretch(2, 1);
}

void CateDlg::OnInitDialog() {
    // An icon number beyond the picture set is kept by the button, so OK returns it unchanged
    // unless the user picks another.
    m_iconButton->OfferAll(m_icon);
    m_nameBox->setText(m_name);
    m_nameBox->setFocus(Qt::OtherFocusReason);
}

bool CateDlg::OnOK() {
    m_name = m_nameBox->text();
    // Yields 0 when there is neither a position nor a kept icon.
    m_icon = m_iconButton->ChosenIcon();
    return true;
}

}  // namespace cofrix::device
