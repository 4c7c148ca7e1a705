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
    nameBox_ = new QLineEdit(body);
    nameBox_->setObjectName(QStringLiteral("box1006"));
    platform::LimitText(nameBox_, static_cast<int>(kDescCharLen));
    iconButton_ = new IconButton(images, true, body);
    iconButton_->setFixedWidth(kIconButtonWidth);

    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->addWidget(new QLabel(QStringLiteral("Description:"), body), 0, 0);
    grid->addWidget(nameBox_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Icon:"), body), 1, 0);
    grid->addWidget(iconButton_, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
}

void CateDlg::OnInitDialog() {
    iconButton_->OfferAll(icon_);
    nameBox_->setText(name_);
    nameBox_->setFocus(Qt::OtherFocusReason);
}

bool CateDlg::OnOK() {
    name_ = nameBox_->text();
    icon_ = iconButton_->ChosenIcon();
    return true;
}

}  // namespace cofrix::device
