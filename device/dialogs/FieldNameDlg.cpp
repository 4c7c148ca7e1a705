#include "device/dialogs/FieldNameDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "device/shell/DeviceStrings.h"
#include "device/store/DeviceStore.h"
#include "platform/TextLimits.h"

namespace cofrix::device {

FieldNameDlg::FieldNameDlg(DeviceStore& store)
    : DeviceDialog(QStringLiteral("Dialog"), false), store_(store) {
    setObjectName(QStringLiteral("FieldNameDlg"));
    QWidget* body = Body();
    typeList_ = new QComboBox(body);
    typeList_->setObjectName(QStringLiteral("box1009"));

    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(3);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(QStringLiteral("Type:"), body));
    typeRow->addWidget(typeList_, 1);
    column->addLayout(typeRow);
    column->addSpacing(3);
    for (std::size_t field = 0; field < boxes_.size(); ++field) {
        auto* box = new QLineEdit(body);
        box->setObjectName(QStringLiteral("box%1").arg(1035 + static_cast<int>(field)));
        platform::LimitText(box, static_cast<int>(kInfoCharLen));
        connect(box, &QLineEdit::textChanged, this, &FieldNameDlg::OnBoxChange);
        column->addWidget(box);
        boxes_[field] = box;
    }
    column->addStretch(1);

    // The menu bar holds the one command of this dialog.
    useDefaults_ = new QToolButton(MenuBar());
    useDefaults_->setObjectName(QStringLiteral("command%1").arg(kUseDefaults));
    useDefaults_->setText(QStringLiteral("Use Defaults"));
    useDefaults_->setAutoRaise(true);
    auto* bar = new QHBoxLayout(MenuBar());
    bar->setContentsMargins(2, 0, 2, 0);
    bar->addWidget(useDefaults_);
    bar->addStretch(1);
    connect(useDefaults_, &QToolButton::clicked, this, &FieldNameDlg::UseDefaults);
}

void FieldNameDlg::OnInitDialog() {
    bInitializing_ = true;
    {
        const QSignalBlocker quiet(typeList_);
        typeList_->clear();
        for (int type = 0; type < kNumTypes; ++type) {
            typeList_->addItem(ItemTypeName(type));
        }
        typeList_->setCurrentIndex(0);
    }
    OnTypeChange(0);
    bInitializing_ = false;
    connect(typeList_, &QComboBox::currentIndexChanged, this, &FieldNameDlg::OnTypeChange,
            Qt::UniqueConnection);
}

void FieldNameDlg::OnTypeChange(int type) {
    if (type < 0 || type >= kNumTypes) {
        return;
    }
    if (!bInitializing_) {
        SaveShownType();
    }
    shownType_ = type;
    const auto& names = store_.FieldDescs()[static_cast<std::size_t>(type)];
    if (names) {
        for (std::size_t field = 0; field < boxes_.size(); ++field) {
            boxes_[field]->setText(QString::fromStdU16String((*names)[field]));
        }
        bShowingDefaults_ = false;
    } else {
        ShowDefaults();
    }
    // Filling the boxes is no edit.
    bModified_ = false;
}

void FieldNameDlg::ShowDefaults() {
    for (std::size_t field = 0; field < boxes_.size(); ++field) {
        boxes_[field]->setText(DefaultFieldLabel(shownType_, static_cast<int>(field)));
    }
    bShowingDefaults_ = true;
}

void FieldNameDlg::UseDefaults() {
    ShowDefaults();
    bModified_ = false;
}

void FieldNameDlg::OnBoxChange() {
    bModified_ = true;
    bShowingDefaults_ = false;
}

void FieldNameDlg::SaveShownType() {
    auto& names = store_.FieldDescs()[static_cast<std::size_t>(shownType_)];
    if (bShowingDefaults_) {
        names.reset();
    } else if (bModified_) {
        FieldLabels labels;
        for (std::size_t field = 0; field < boxes_.size(); ++field) {
            labels[field] = boxes_[field]->text().toStdU16String();
        }
        names = std::move(labels);
    }
}

bool FieldNameDlg::OnOK() {
    SaveShownType();
    return true;
}

}  // namespace cofrix::device
