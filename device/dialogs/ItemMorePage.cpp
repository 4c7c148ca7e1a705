#include "device/dialogs/ItemMorePage.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include "device/controls/ElidedLabel.h"
#include "device/dialogs/FieldLabels.h"
#include "device/store/DeviceStore.h"
#include "platform/TextLimits.h"

namespace cofrix::device {

namespace {

constexpr int kFirstField = 2;  // Info3
constexpr int kMonthsToLast = 48;
const QString kMonthPicture = QStringLiteral("MM/yyyy");

}  // namespace

QStringList ExpiryMonths(QDate today) {
    QStringList months;
    QDate month(today.year(), today.month(), 1);
    const int count = kMonthsToLast - today.month();
    for (int i = 0; i < count; ++i) {
        months.append(QLocale::system().toString(month, kMonthPicture));
        month = month.addMonths(1);
    }
    return months;
}

ItemMorePage::ItemMorePage(ItemRecord& record, DeviceStore& store, bool isNew, QDate today,
                           QWidget* parent)
    : ItemPage(record, store, isNew, parent), today_(today) {
    setObjectName(QStringLiteral("ItemMorePage"));
}

void ItemMorePage::OnCreate() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(1);
    for (int i = 0; i < kFields; ++i) {
        labels_[i] = new ElidedLabel(this);
        labels_[i]->setObjectName(QStringLiteral("label%1").arg(1014 + i));
        column->addWidget(labels_[i]);
        if (i == 0) {
            expiry_ = new QComboBox(this);
            expiry_->setObjectName(QStringLiteral("box1022"));
            expiry_->setEditable(true);
            expiry_->setInsertPolicy(QComboBox::NoInsert);
            platform::LimitText(expiry_->lineEdit(), static_cast<int>(kInfoCharLen));
            column->addWidget(expiry_);
        } else {
            boxes_[i - 1] = MakeBox(1022 + i, static_cast<int>(kInfoCharLen));
            column->addWidget(boxes_[i - 1]);
        }
        column->addSpacing(2);
    }
    column->addStretch(1);

    // The list is filled first, so that its first entry does not become the box's text.
    expiry_->addItems(ExpiryMonths(today_));
    expiry_->setCurrentIndex(-1);
    if (!IsNew()) {
        expiry_->setEditText(Decrypt(Record().mInfo[kFirstField].data(), kInfoLen));
        for (int i = 1; i < kFields; ++i) {
            boxes_[i - 1]->setText(Decrypt(Record().mInfo[kFirstField + i].data(), kInfoLen));
        }
    } else {
        expiry_->setEditText(QString());
    }
}

void ItemMorePage::OnSetActive() {
    for (int i = 0; i < kFields; ++i) {
        labels_[i]->setText(FieldLabel(Store(), Record().wType, kFirstField + i));
    }
}

QString ItemMorePage::Text(int field) const {
    return field == 0 ? expiry_->currentText() : boxes_[field - 1]->text();
}

void ItemMorePage::OnApply() {
    for (int i = 0; i < kFields; ++i) {
        Encrypt(Text(i), Record().mInfo[kFirstField + i].data(), kInfoLen);
    }
}

}  // namespace cofrix::device
