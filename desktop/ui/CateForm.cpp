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

    name_ = new QLineEdit(this);
    platform::LimitText(name_, kMaxName);
    name_->setMinimumWidth(260);
    marker_ = new ErrorMarker(name_, AppRes::Text(u"NoDesc"), this);
    picker_ = new IconPicker(this);
    picker_->FillTreeIcons();

    auto* nameLabel = new QLabel(QStringLiteral("&Description:"), this);
    nameLabel->setBuddy(name_);
    auto* iconLabel = new QLabel(QStringLiteral("&Icon:"), this);
    iconLabel->setBuddy(picker_);

    auto* grid = new QGridLayout;
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(name_, 0, 1);
    grid->addWidget(marker_, 0, 2);
    grid->addWidget(iconLabel, 1, 0);
    grid->addWidget(picker_, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &CateForm::OnOk);
    connect(cancel_, &QPushButton::clicked, this, &CateForm::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addWidget(buttons);
    setFixedSize(sizeHint());
}

void CateForm::showEvent(QShowEvent* event) {
    if (!opened_) {
        opened_ = true;
        // A longer name given (a category renamed in place may hold one more character)
        // stays whole unless the user edits it.
        name_->setMaxLength(std::max(kMaxName, static_cast<int>(CateName.size())));
        name_->setText(CateName);
        picker_->SelectIcon(iIcon);
        name_->setFocus();
    }
    QDialog::showEvent(event);
}

void CateForm::OnOk() {
    // An empty name is accepted: the marker is only a hint.
    CateName = name_->text();
    iIcon = picker_->IconNumber();
    accept();
}

}  // namespace cofrix::desktop
