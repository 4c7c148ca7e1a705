#pragma once

#include <QDate>
#include <QStringList>

#include <array>

#include "device/dialogs/ItemPage.h"

class QComboBox;
class QLabel;

namespace cofrix::device {

// The months offered for the date field: from today's month, one a month, up to November of
// the third year after, each "MM/yyyy".
QStringList ExpiryMonths(QDate today);

// "More": Info3 (a typed date or one of the listed months) to Info7, labelled for the type
// that the Details page left in the record.
class ItemMorePage : public ItemPage {
    Q_OBJECT

public:
    static constexpr int kFields = 5;  // Info3 to Info7

    ItemMorePage(ItemRecord& record, DeviceStore& store, bool isNew, QDate today, QWidget* parent);

    void OnSetActive() override;
    void OnApply() override;

    QComboBox* ExpiryBox() const { return expiry_; }

protected:
    void OnCreate() override;

private:
    QString Text(int field) const;

    QDate today_;
    std::array<QLabel*, kFields> labels_{};
    QComboBox* expiry_ = nullptr;
    std::array<QLineEdit*, kFields - 1> boxes_{};  // Info4 to Info7
};

}  // namespace cofrix::device
