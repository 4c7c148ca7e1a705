/*
 * Gives list rows a height that depends on the font and the fixed small icon size, not on the
 * row's picture.
 */
#include "device/controls/IconRowDelegate.h"

#include <algorithm>

#include "device/controls/ImageList.h"
#include "device/shell/TouchMetrics.h"

namespace cofrix::device {

namespace {

constexpr int kRowPadding = 6;

}  // namespace

QSize IconRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // A font 14 high gives 16 + 6 = 22, unless the touch height is larger.
    const int padded =
        std::max(option.fontMetrics.height(), ImageList::kSmallIconSize.height()) + kRowPadding;
    size.setHeight(std::max(padded, TargetHeight(option.fontMetrics)));
    return size;
}

}  // namespace cofrix::device
