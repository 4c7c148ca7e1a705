#pragma once

#include <QStyledItemDelegate>

namespace cofrix::device {

// Every row of a list of named pictures has one height, whatever its picture, tall enough for a
// finger (TouchMetrics): the tree and every list that names categories look and behave alike.
class IconRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const override;
};

}  // namespace cofrix::device
