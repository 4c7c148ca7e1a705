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
    void SetImageList(const ImageList* images) { m_images = images; }
    void SetIcons(std::vector<std::uint16_t> icons);
    [[nodiscard]] const std::vector<std::uint16_t>& Icons() const { return m_icons; }

    [[nodiscard]] int Selection() const { return m_selection; }
    // Selects position (none for -1 or a position outside the list), scrolls it into view and
    // repaints.
    void SetSelection(int position);

    // Works out columns and rows for the current size and sets the scroll bar.
    void Layout();

    [[nodiscard]] QSize CellSize() const;
    [[nodiscard]] int Columns() const { return m_columns; }
    [[nodiscard]] int Rows() const { return m_rows; }
    [[nodiscard]] int ScrollOffset() const { return m_scrollOffset; }
    // The position of the cell under a point of the viewport, or -1.
    [[nodiscard]] int PositionAt(QPoint point) const;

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
    [[nodiscard]] int Count() const { return static_cast<int>(m_icons.size()); }
    [[nodiscard]] int MaxScrollOffset() const;
    void ScrollTo(int offset);
    void EnsureSelectionVisible();
    void OnScrollAction(int action);
    void MoveSelection(int key);

    const ImageList* m_images = nullptr;
    std::vector<std::uint16_t> m_icons;
    int m_columns = 1;
    int m_rows = 0;
    int m_selection = -1;
    int m_scrollOffset = 0;
};

}  // namespace cofrix::device
