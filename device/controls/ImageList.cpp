#include "device/controls/ImageList.h"

#include <QPainter>

#include "resources/TreeIcons.h"

namespace cofrix::device {

QIcon ImageList::Icon(int index) const {
    if (index < 0 || index >= Count()) {
        return {};
    }
    return icons_[static_cast<std::size_t>(index)];
}

void ImageList::Draw(QPainter& painter, int index, QPoint topLeft) const {
    if (index < 0 || index >= Count()) {
        return;
    }
    icons_[static_cast<std::size_t>(index)].paint(&painter, QRect(topLeft, iconSize_));
}

ImageList MakeTreeImageList() {
    ImageList images;
    for (int number = 0; number < TreeIcons::DeviceCount; ++number) {
        images.Add(TreeIcons::Icon(number));
    }
    return images;
}

}  // namespace cofrix::device
