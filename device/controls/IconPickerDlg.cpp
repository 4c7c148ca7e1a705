/*
 * Shows the offered icons in an IconList and turns a tap or OK into a position for the caller to
 * read. The icons and pictures are held by reference, so both must outlive the dialog.
 */
#include "device/controls/IconPickerDlg.h"

#include <QApplication>
#include <QVBoxLayout>

#include "device/controls/IconList.h"
#include "device/controls/ImageList.h"

namespace cofrix::device {

IconPickerDlg::IconPickerDlg(const std::vector<std::uint16_t>& icons, const ImageList& images,
                             int position)
    : DeviceDialog(QStringLiteral("Dialog"), false),
      m_icons(icons),
      m_images(images),
      m_position(position) {
    setObjectName(QStringLiteral("IconPickerDlg"));
    m_list = new IconList(Body());
    auto* column = new QVBoxLayout(Body());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_list);
    connect(m_list, &IconList::iconChosen, this, &IconPickerDlg::OnIconChosen);
}

void IconPickerDlg::OnInitDialog() {
    // The pictures go in first, because SetIcons() lays out the grid by their size.
    m_list->SetImageList(&m_images);
    m_list->SetIcons(m_icons);
    m_list->SetSelection(m_position);
    m_list->setFocus(Qt::OtherFocusReason);
}

bool IconPickerDlg::OnOK() {
    if (m_icons.empty()) {
        // Nothing can be chosen, and the picker must still be able to close.
        m_position = -1;
        return true;
    }
    // The first OK without a selection beeps and selects position 0; a second one accepts it.
    if (m_list->Selection() < 0) {
        QApplication::beep();
        m_list->SetSelection(0);
        return false;
    }
    m_position = m_list->Selection();
    return true;
}

void IconPickerDlg::OnIconChosen(int position) {
    // Stored before done() ends the dialog.
    m_position = position;
    done(QDialog::Accepted);
}

}  // namespace cofrix::device
