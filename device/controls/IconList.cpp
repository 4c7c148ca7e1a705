/*
 * Lays icons out in a grid of equal cells, scrolls it vertically and tracks one selected position.
 * Layout() derives columns, rows and the scroll range from the viewport and the cell size, and
 * must run before anything that divides by the column count relies on it. Painting subtracts
 * m_scrollOffset from content coordinates and hit testing adds it back, so that offset and the
 * scroll bar's value have to stay in step. Keys and SetSelection() only move the selection; a left
 * button release is what emits iconChosen.
 */
#include "device/controls/IconList.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>

#include <algorithm>

#include "device/controls/ImageList.h"
#include "device/shell/TouchMetrics.h"

namespace cofrix::device {

IconList::IconList(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("iconList"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // The grid paints every pixel itself, so the background is never erased first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setBackgroundRole(QPalette::Base);

    QScrollBar* bar = verticalScrollBar();
    // The offset follows the thumb only when it is let go.
    bar->setTracking(false);
    // This signal comes after the slider position has moved but before the value follows, so the
    // slot can still replace the target.
    connect(bar, &QAbstractSlider::actionTriggered, this, &IconList::OnScrollAction);
    EnableFingerScrolling(this);
}

// A selection past the new end becomes none; a smaller one keeps its position, even if another
// icon now stands there.
void IconList::SetIcons(std::vector<std::uint16_t> icons) {
    m_icons = std::move(icons);
    if (m_selection >= Count()) {
        m_selection = -1;
    }
    Layout();
    viewport()->update();
}

QSize IconList::CellSize() const {
    const QSize icon = m_images ? m_images->IconSize() : ImageList::kSmallIconSize;
    // Square cells a finger can pick out, never smaller than the icon with its margin.
    const int finger = TargetHeight(fontMetrics());
    return {std::max(icon.width() + kCellMargin, finger),
            std::max(icon.height() + kCellMargin, finger)};
}

void IconList::Layout() {
    const QSize cell = CellSize();
    // At least one column, even in a viewport narrower than a cell, because rows and positions are
    // divided by it.
    m_columns = std::max(1, viewport()->width() / cell.width());
    // Rounds up so a part-filled row counts: 10 icons in 4 columns make (10 + 3) / 4 = 3 rows.
    m_rows = Count() == 0 ? 0 : (Count() + m_columns - 1) / m_columns;

    // The range is set with signals on: the bar shows itself only while there is more to see.
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, MaxScrollOffset());
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(cell.height());
    m_scrollOffset = std::clamp(m_scrollOffset, 0, MaxScrollOffset());
    bar->setValue(m_scrollOffset);
}

// Ten rows of 30 pixels in a viewport 200 high give 100; a grid that fits gives 0.
int IconList::MaxScrollOffset() const {
    return std::max(0, m_rows * CellSize().height() - viewport()->height());
}

int IconList::PositionAt(QPoint point) const {
    const QSize cell = CellSize();
    // Division rounds toward zero, so without this test a point at x -5 would hit column 0.
    if (point.x() < 0 || point.y() + m_scrollOffset < 0) {
        return -1;
    }
    const int column = point.x() / cell.width();
    const int row = (point.y() + m_scrollOffset) / cell.height();
    // The strip right of the last full column belongs to no cell. With 4 columns, column 4 of row
    // 0 would otherwise give position 4, the first cell of the next row.
    if (column >= m_columns) {
        return -1;
    }
    const int position = row * m_columns + column;
    return position < Count() ? position : -1;
}

void IconList::SetSelection(int position) {
    m_selection = (position >= 0 && position < Count()) ? position : -1;
    EnsureSelectionVisible();
    viewport()->update();
}

void IconList::ScrollTo(int offset) {
    offset = std::clamp(offset, 0, MaxScrollOffset());
    if (offset == m_scrollOffset) {
        return;
    }
    m_scrollOffset = offset;
    // The offset is already set, so the bar is moved silently and the repaint is requested here
    // rather than through scrollContentsBy().
    const QSignalBlocker quiet(verticalScrollBar());
    verticalScrollBar()->setValue(offset);
    viewport()->update();
}

void IconList::EnsureSelectionVisible() {
    if (m_selection < 0) {
        return;
    }
    const int cellHeight = CellSize().height();
    // The row's top relative to the viewport; adding it to the offset below brings that row to the
    // top, as far as the range allows. With 40 icons in 4 columns, 30-pixel cells and a viewport
    // 160 high, position 22 is in row 5 at 150. It would end at 180, so the target 150 is clamped
    // to 140 and the row shows whole at y 10.
    const int top = (m_selection / m_columns) * cellHeight - m_scrollOffset;
    // A cell that reaches below the bottom edge counts as out of view too, so a selection
    // made with the keys is always seen whole.
    if (top < 0 || top + cellHeight > viewport()->height()) {
        ScrollTo(m_scrollOffset + top);
    }
}

void IconList::OnScrollAction(int action) {
    // Lines move one cell; pages move five cells rather than a screenful.
    QScrollBar* bar = verticalScrollBar();
    // Measured from the offset on screen, not from the slider, which the standard page step has
    // already moved: with 30-pixel cells the target is 150 pixels away.
    const int page = kPageCells * CellSize().height();
    if (action == QAbstractSlider::SliderPageStepAdd) {
        bar->setSliderPosition(std::min(m_scrollOffset + page, MaxScrollOffset()));
    } else if (action == QAbstractSlider::SliderPageStepSub) {
        bar->setSliderPosition(std::max(m_scrollOffset - page, 0));
    }
}

// Reads the bar's absolute value instead of adding up the deltas, so the offset cannot drift from
// the bar.
void IconList::scrollContentsBy(int /*dx*/, int /*dy*/) {
    const int offset = std::clamp(verticalScrollBar()->value(), 0, MaxScrollOffset());
    if (offset != m_scrollOffset) {
        m_scrollOffset = offset;
        viewport()->update();
    }
}

void IconList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    Layout();
    EnsureSelectionVisible();
    viewport()->update();
}

void IconList::paintEvent(QPaintEvent* /*event*/) {
    // The widget paints through Qt's back buffer, so the frame reaches the screen in one step.
    QPainter painter(viewport());
    const QPalette& colours = palette();
    // The viewport is marked opaque, so this fill must also cover the strips beside and below the
    // cells.
    painter.fillRect(viewport()->rect(), colours.color(QPalette::Base));
    if (Count() == 0) {
        return;
    }
    const QSize cell = CellSize();
    const bool focused = hasFocus();
    for (int position = 0; position < Count(); ++position) {
        const QRect box(QPoint((position % m_columns) * cell.width(),
                               (position / m_columns) * cell.height() - m_scrollOffset),
                        cell);
        if (box.bottom() < 0 || box.top() >= viewport()->height()) {
            continue;
        }
        const bool selected = position == m_selection;
        painter.fillRect(box, colours.color(selected ? QPalette::Highlight : QPalette::Base));
        if (selected && focused) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = box;
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
        if (m_images != nullptr) {
            const QSize icon = m_images->IconSize();
            m_images->Draw(painter, m_icons[static_cast<std::size_t>(position)],
                           box.topLeft() + QPoint((cell.width() - icon.width()) / 2,
                                                  (cell.height() - icon.height()) / 2));
        }
    }
    // With nothing selected, the focus frame goes in the viewport's top left corner, whatever the
    // scroll offset.
    if (m_selection < 0 && focused) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = QRect(QPoint(0, 0), cell);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void IconList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // Set directly rather than with SetSelection(), which could scroll a half-visible cell away
    // from under the finger. Empty space clears the selection.
    m_selection = PositionAt(event->position().toPoint());
    viewport()->update();
}

void IconList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    // Uses the cell found at the press, not the point of release; a press on empty space left -1
    // and chooses nothing.
    if (m_selection >= 0) {
        emit iconChosen(m_selection);
    }
}

// Moves wrap to the ends of the list, not within a row or column. With 10 icons in 4 columns, Down
// from 7 would be 11 and goes to 0, while Up from 2 goes to 9. From none, Down picks 3, the end of
// the first row.
void IconList::MoveSelection(int key) {
    const int last = Count() - 1;
    const int none = -1;
    int next = m_selection;
    switch (key) {
        case Qt::Key_Left:
            next = (m_selection <= 0) ? last : m_selection - 1;
            break;
        case Qt::Key_Right:
            next = (m_selection == none || m_selection >= last) ? 0 : m_selection + 1;
            break;
        case Qt::Key_Up:
            next = (m_selection == none || m_selection - m_columns < 0) ? last
                                                                        : m_selection - m_columns;
            break;
        case Qt::Key_Down:
            if (m_selection == none) {
                next = std::min(m_columns - 1, last);
            } else {
                next = m_selection + m_columns > last ? 0 : m_selection + m_columns;
            }
            break;
        default:
            break;
    }
    SetSelection(next);
}

void IconList::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (Count() > 0) {
                MoveSelection(event->key());
            }
            // Arrows are consumed even when the list is empty, so they do not travel on to the
            // parent.
            event->accept();
            return;
        default:
            // Enter and the rest belong to the dialog.
            event->ignore();
            return;
    }
}

void IconList::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    emit focusGained();
}

void IconList::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
    emit focusLost();
}

}  // namespace cofrix::device
