#pragma once

#include <QAbstractScrollArea>

#include <cstdint>
#include <vector>

namespace cofrix::device {

class ImageList;

// A scrollable grid of icons, left to right and row by row, that is tapped or walked with the
// arrow keys. Positions index the offered icons; -1 is none.
class IconList : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr int kCellMargin = 4;  // the cell around a small icon
    static constexpr int kPageCells = 5;   // rows moved by a page of the scroll bar

    explicit IconList(QWidget* parent = nullptr);

    // The picture set is borrowed; the offered icons are copied.
    void SetImageList(const ImageList* images) { images_ = images; }
    void SetIcons(std::vector<std::uint16_t> icons);
    const std::vector<std::uint16_t>& Icons() const { return icons_; }

    int Selection() const { return selection_; }
    // Selects position (none for -1 or a position outside the list), scrolls it into view and
    // repaints.
    void SetSelection(int position);

    // Works out columns and rows for the current size and sets the scroll bar.
    void Layout();

    QSize CellSize() const;
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    int ScrollOffset() const { return scrollOffset_; }
    // The position of the cell under a point of the viewport, or -1.
    int PositionAt(QPoint point) const;

signals:
    // A tap ended on a selected icon.
    void iconChosen(int position);
    void focusGained();
    void focusLost();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int Count() const { return static_cast<int>(icons_.size()); }
    int MaxScrollOffset() const;
    void ScrollTo(int offset);
    void EnsureSelectionVisible();
    void OnScrollAction(int action);
    void MoveSelection(int key);

    const ImageList* images_ = nullptr;
    std::vector<std::uint16_t> icons_;
    int columns_ = 1;
    int rows_ = 0;
    int selection_ = -1;
    int scrollOffset_ = 0;
};

}  // namespace cofrix::device
