/*
 * Lays out fixed content, the icon beside the name and version, with no state to load or save.
 */
#include "device/dialogs/DeviceAboutDlg.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>

#include "device/shell/DeviceStrings.h"

namespace cofrix::device {

DeviceAboutDlg::DeviceAboutDlg() : DeviceDialog(LoadDeviceString(ids::kAppName), false) {
    setObjectName(QStringLiteral("DeviceAboutDlg"));
    QWidget* body = Body();
    auto* icon = new QLabel(body);
    icon->setObjectName(QStringLiteral("icon128"));
    icon->setPixmap(QIcon(QStringLiteral(":/device/icons/128.svg")).pixmap(32, 32));
    icon->setFixedSize(32, 32);
    auto* name = new QLabel(LoadDeviceString(ids::kAppName), body);
    name->setObjectName(QStringLiteral("label1033"));
    auto* version = new QLabel(QStringLiteral("Version 3.50.229"), body);
    version->setObjectName(QStringLiteral("version"));

    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(8);
    // The icon spans both text rows. Row 2 is empty and takes the spare height, which keeps the
    // two lines together at the top.
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(name, 0, 1);
    grid->addWidget(version, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
}

// Goes straight to done(), so the dialog ends as Rejected whatever the base class does in its own
// reject().
void DeviceAboutDlg::reject() {
    done(QDialog::Rejected);
}

}  // namespace cofrix::device
