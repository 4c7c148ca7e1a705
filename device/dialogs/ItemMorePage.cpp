/*
 * Edits five consecutive info fields of a record, the first through an editable list of months and
 * the others through plain boxes. Building the page decrypts the stored fields into the controls,
 * or leaves them empty for a new item. The captions are set separately, on each showing, because
 * they depend on the record's type. Confirming encrypts all five texts back into the same blocks.
 */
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
    // The count shrinks as the year advances, so the last month stays November: March 2024 gives
    // 48 - 3 = 45 entries, 03/2024 to 11/2027, and December 2024 gives 36, ending in the same
    // month.
    const int count = kMonthsToLast - today.month();
    for (int i = 0; i < count; ++i) {
        months.append(QLocale::system().toString(month, kMonthPicture));
        month = month.addMonths(1);
    }
    return months;
}

ItemMorePage::ItemMorePage(ItemRecord& record, DeviceStore& store, bool isNew, QDate today,
                           QWidget* parent)
    : ItemPage(record, store, isNew, parent), m_today(today) {
    setObjectName(QStringLiteral("ItemMorePage"));
}

void ItemMorePage::OnCreate() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(1);
    for (int i = 0; i < kFields; ++i) {
        m_labels[i] = new ElidedLabel(this);
        m_labels[i]->setObjectName(QStringLiteral("label%1").arg(1014 + i));
        column->addWidget(m_labels[i]);
        if (i == 0) {
            m_expiry = new QComboBox(this);
            m_expiry->setObjectName(QStringLiteral("box1022"));
            m_expiry->setEditable(true);
            m_expiry->setInsertPolicy(QComboBox::NoInsert);
            platform::LimitText(m_expiry->lineEdit(), static_cast<int>(kInfoCharLen));
            column->addWidget(m_expiry);
        } else {
            // The month list takes field 0, so m_boxes runs one behind: i = 1 makes box1023, kept
            // in m_boxes[0] for Info4.
            m_boxes[i - 1] = MakeBox(1022 + i, static_cast<int>(kInfoCharLen));
            column->addWidget(m_boxes[i - 1]);
        }
        column->addSpacing(2);
    }
    column->addStretch(1);

    // The list is filled first, so that its first entry does not become the box's text.
    m_expiry->addItems(ExpiryMonths(m_today));
    // Adding entries to an empty combo box selects the first one. Without this, the current month
    // would stay selected although the record holds another text or none.
    m_expiry->setCurrentIndex(-1);
    if (!IsNew()) {
        m_expiry->setEditText(Decrypt(Record().mInfo[kFirstField].data(), kInfoLen));
        for (int i = 1; i < kFields; ++i) {
            m_boxes[i - 1]->setText(Decrypt(Record().mInfo[kFirstField + i].data(), kInfoLen));
        }
    } else {
        m_expiry->setEditText(QString());
    }
}

// The type can change between two showings, so the captions are looked up again each time and not
// once in OnCreate.
void ItemMorePage::OnSetActive() {
    for (int i = 0; i < kFields; ++i) {
        m_labels[i]->setText(FieldLabel(Store(), Record().wType, kFirstField + i));
    }
}

QString ItemMorePage::Text(int field) const {
    return field == 0 ? m_expiry->currentText() : m_boxes[field - 1]->text();
}

// Empty fields are encrypted and written too, which is how clearing a box removes the old value.
void ItemMorePage::OnApply() {
    for (int i = 0; i < kFields; ++i) {
        Encrypt(Text(i), Record().mInfo[kFirstField + i].data(), kInfoLen);
    }
}

}  // namespace cofrix::device
