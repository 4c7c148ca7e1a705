#include "device/controls/IconRowDelegate.h"

#include <algorithm>

#include "device/controls/ImageList.h"

namespace cofrix::device {

namespace {

constexpr int kRowPadding = 6;

}  // namespace

QSize IconRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(option.fontMetrics.height(), ImageList::kSmallIconSize.height()) +
                   kRowPadding);
    return size;
}

}  // namespace cofrix::device
