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

    [[nodiscard]] QComboBox* ExpiryBox() const { return m_expiry; }

protected:
    void OnCreate() override;

private:
    [[nodiscard]] QString Text(int field) const;

    QDate m_today;
    std::array<QLabel*, kFields> m_labels{};
    QComboBox* m_expiry = nullptr;
    std::array<QLineEdit*, kFields - 1> m_boxes{};  // Info4 to Info7
};

}  // namespace cofrix::device
