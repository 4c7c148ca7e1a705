/*
 * Keeps pictures in insertion order and draws them by index, with a grey square to stand in for
 * one it lacks.
 */
#include "device/controls/ImageList.h"

#include <QPainter>
#include <QPixmap>

#include "resources/TreeIcons.h"

namespace cofrix::device {

QIcon ImageList::Icon(int index) const {
    if (index < 0 || index >= Count()) {
        return {};
    }
    return m_icons[static_cast<std::size_t>(index)];
}

QIcon ImageList::Placeholder() const {
    QPixmap square(m_iconSize);
    // A new pixmap's contents are undefined until filled.
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.setBrush(QColor(0xd8, 0xd8, 0xd8));
    // For 16 pixels the size is 11; the pen adds one, so the square covers 2 to 13 and leaves two
    // pixels on each side.
    painter.drawRect(QRect(QPoint(2, 2), m_iconSize - QSize(5, 5)));
    return QIcon(square);
}

QIcon ImageList::IconOrPlaceholder(int index) const {
    const QIcon picture = Icon(index);
    return picture.isNull() ? Placeholder() : picture;
}

void ImageList::Draw(QPainter& painter, int index, QPoint topLeft) const {
    if (index < 0 || index >= Count()) {
        return;
    }
    m_icons[static_cast<std::size_t>(index)].paint(&painter, QRect(topLeft, m_iconSize));
}

ImageList MakeTreeImageList() {
    ImageList images;
    // Adding in number order keeps index and icon number equal.
    for (int number = 0; number < TreeIcons::DeviceCount; ++number) {
        images.Add(TreeIcons::Icon(number));
    }
    return images;
}

}  // namespace cofrix::device
