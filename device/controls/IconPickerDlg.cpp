#include "device/controls/IconPickerDlg.h"

#include <QApplication>
#include <QVBoxLayout>

#include "device/controls/IconList.h"
#include "device/controls/ImageList.h"

namespace cofrix::device {

IconPickerDlg::IconPickerDlg(const std::vector<std::uint16_t>& icons, const ImageList& images,
                             int position)
    : DeviceDialog(QStringLiteral("Dialog"), false),
      icons_(icons),
      images_(images),
      position_(position) {
    setObjectName(QStringLiteral("IconPickerDlg"));
    list_ = new IconList(Body());
    auto* column = new QVBoxLayout(Body());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(list_);
    connect(list_, &IconList::iconChosen, this, &IconPickerDlg::OnIconChosen);
}

void IconPickerDlg::OnInitDialog() {
    list_->SetImageList(&images_);
    list_->SetIcons(icons_);
    list_->SetSelection(position_);
    list_->setFocus(Qt::OtherFocusReason);
}

bool IconPickerDlg::OnOK() {
    if (icons_.empty()) {
        // Nothing can be chosen, and the picker must still be able to close.
        position_ = -1;
        return true;
    }
    if (list_->Selection() < 0) {
        QApplication::beep();
        list_->SetSelection(0);
        return false;
    }
    position_ = list_->Selection();
    return true;
}

void IconPickerDlg::OnIconChosen(int position) {
    position_ = position;
    done(QDialog::Accepted);
}

}  // namespace cofrix::device
