#pragma once

#include <QIcon>
#include <QPoint>
#include <QSize>

#include <vector>

class QPainter;

namespace cofrix::device {

// An ordered set of small pictures drawn by index, shared by the tree and the icon pickers
// that offer its pictures. Whoever borrows it never changes it.
class ImageList {
public:
    static constexpr QSize kSmallIconSize{16, 16};

    explicit ImageList(QSize iconSize = kSmallIconSize) : m_iconSize(iconSize) {}

    void Add(const QIcon& icon) { m_icons.push_back(icon); }
    [[nodiscard]] int Count() const { return static_cast<int>(m_icons.size()); }
    [[nodiscard]] QSize IconSize() const { return m_iconSize; }

    // Null for an index outside the list.
    [[nodiscard]] QIcon Icon(int index) const;
    // What stands for a picture this list does not have (an icon only the desktop shows):
    // a neutral square of the list's size.
    [[nodiscard]] QIcon Placeholder() const;
    // The picture, or the placeholder where this list has none: rows line up either way.
    [[nodiscard]] QIcon IconOrPlaceholder(int index) const;

    // Draws picture index with its top left corner at topLeft; nothing for an index outside
    // the list.
    void Draw(QPainter& painter, int index, QPoint topLeft) const;

private:
    QSize m_iconSize;
    std::vector<QIcon> m_icons;
};

// The handheld's tree pictures: the first ones of the shared set, in order, so that an image
// index is the icon number stored in the vault.
ImageList MakeTreeImageList();

}  // namespace cofrix::device
