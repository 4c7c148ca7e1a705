/*
 * Draws a small icon chooser and moves an index through its list of offered icons. Taps on the
 * arrows and the Up and Down keys end in the same two step methods, while "..." runs a modal
 * picker over the same list; each route then goes through Changed(), which takes the focus,
 * repaints and emits the signal. One function computes the geometry for both child placement and
 * icon painting, so the two agree. An icon number outside the list is held apart from the position
 * and survives until a real position is chosen.
 */
#include "device/controls/IconButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

#include "device/controls/IconPickerDlg.h"
#include "device/controls/ImageList.h"
#include "device/shell/TouchMetrics.h"

namespace cofrix::device {

namespace {

// The one-pixel border: client coordinates start inside it.
constexpr int kBorder = 1;
constexpr int kMoreWidth = 18;
constexpr int kArrowWidth = 15;
constexpr int kTriangleWidth = 6;
constexpr int kTriangleHeight = 3;

// Whole steps only, and never 0: 96 and 144 dpi give 1, 192 dpi gives 2.
int Scale(int dpi) {
    return std::max(1, dpi / 96);
}

}  // namespace

IconButtonPart::IconButtonPart(Shape shape, QWidget* parent) : QPushButton(parent), m_shape(shape) {
    if (shape == Shape::More) {
        setText(QStringLiteral("..."));
    }
    // The control keeps the focus, so the arrow keys go on stepping after a tap.
    setFocusPolicy(Qt::NoFocus);
    // Inside a dialog a push button is auto-default, so Enter could press it instead of reaching
    // the dialog's own default.
    setAutoDefault(false);
}

void IconButtonPart::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QPalette& colours = palette();
    const bool pressed = isDown();
    const QColor face = colours.color(pressed ? QPalette::WindowText : QPalette::Base);
    const QColor outline =
        pressed ? colours.color(QPalette::Base) : colours.color(QPalette::Shadow);
    const QColor fill = colours.color(pressed ? QPalette::Base : QPalette::WindowText);

    painter.fillRect(rect(), face);
    painter.setPen(colours.color(QPalette::Shadow));
    // A one-pixel pen draws one pixel past the rectangle's size, so it is shrunk to keep the right
    // and bottom edges inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    if (m_shape == Shape::More) {
        painter.setPen(fill);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
        return;
    }
    const int sx = Scale(logicalDpiX());
    const int sy = Scale(logicalDpiY());
    const int w = kTriangleWidth * sx;
    const int h = kTriangleHeight * sy;
    // Centres the triangle: in a part 15 wide at scale 1, left is (15 - 6) / 2 = 4, so the base
    // runs from x 4 to 10 with the tip at 7.
    const int left = (width() - w) / 2;
    const int top = (height() - h) / 2;
    QPolygon triangle;
    if (m_shape == Shape::Up) {
        triangle << QPoint(left + w / 2, top) << QPoint(left + w, top + h) << QPoint(left, top + h);
    } else {
        triangle << QPoint(left, top) << QPoint(left + w, top) << QPoint(left + w / 2, top + h);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(outline);
    painter.setBrush(fill);
    painter.drawPolygon(triangle);
}

IconButton::IconButton(const ImageList& images, bool stepButtons, QWidget* parent)
    : QWidget(parent), m_images(images), m_stepButtons(stepButtons) {
    setObjectName(QStringLiteral("iconButton"));
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_more = new IconButtonPart(IconButtonPart::Shape::More, this);
    m_more->setObjectName(QStringLiteral("button%1").arg(kMoreId));
    connect(m_more, &QPushButton::clicked, this, &IconButton::Browse);
    // Without step buttons m_down and m_up stay null, and Part() returns null for their ids.
    if (m_stepButtons) {
        m_down = new IconButtonPart(IconButtonPart::Shape::Down, this);
        m_down->setObjectName(QStringLiteral("button%1").arg(kDownId));
        connect(m_down, &QPushButton::clicked, this, &IconButton::StepDown);
        m_up = new IconButtonPart(IconButtonPart::Shape::Up, this);
        m_up->setObjectName(QStringLiteral("button%1").arg(kUpId));
        connect(m_up, &QPushButton::clicked, this, &IconButton::StepUp);
    }
}

int IconButton::ScaleX() const {
    return Scale(logicalDpiX());
}

int IconButton::ScaleY() const {
    return Scale(logicalDpiY());
}

// The 48 is the "..." button and two arrows, 18 + 15 + 15, and is reserved even without step
// buttons. A 16-pixel icon at scale 1 asks for 16 + 4 + 48 + 8 = 76 pixels of width.
QSize IconButton::sizeHint() const {
    const QSize icon = m_images.IconSize();
    // Its arrows and "..." are tapped: as tall as a finger needs.
    return {icon.width() + 2 * (kBorder + ScaleX()) + 48 * ScaleX() + 8,
            std::max(icon.height() + 2 * (kBorder + ScaleY()) + 2, TargetHeight(fontMetrics()))};
}

void IconButton::OfferAll(int icon) {
    m_icons.clear();
    for (int index = 0; index < m_images.Count(); ++index) {
        m_icons.push_back(static_cast<std::uint16_t>(index));
    }
    const auto found = std::find(m_icons.begin(), m_icons.end(), icon);
    m_position =
        (icon >= 0 && found != m_icons.end()) ? static_cast<int>(found - m_icons.begin()) : -1;
    // With 60 pictures, icon 70 gives position -1 and m_kept 70, so ChosenIcon() still returns 70
    // and a placeholder is drawn. A negative icon leaves both at -1. No signal is emitted here.
    m_kept = m_position < 0 && icon >= 0 ? icon : -1;
    update();
}

std::uint16_t IconButton::ChosenIcon() const {
    // SetIcons() and SetPosition() do not check the position against the list, so the range is
    // tested before indexing.
    if (m_position < 0 || m_position >= static_cast<int>(m_icons.size())) {
        return static_cast<std::uint16_t>(m_kept >= 0 ? m_kept : 0);
    }
    return m_icons[static_cast<std::size_t>(m_position)];
}

IconButtonPart* IconButton::Part(int id) const {
    switch (id) {
        case kMoreId:
            return m_more;
        case kDownId:
            return m_down;
        case kUpId:
            return m_up;
        default:
            return nullptr;
    }
}

// Lays the parts out from the right edge, each overlapping its neighbour by one column so that
// their borders merge into one line. For a widget 100 wide at scale 1, w is 98: "..." covers x 82
// to 99, down 68 to 82, up 54 to 68, and the icon area 2 to 51. The parts also span the full
// height, covering the widget's own border. Without step buttons the icon area reaches to "...".
IconButton::Layout IconButton::PartRects() const {
    // Client coordinates (inside the border) as the parts are described; each rectangle is
    // shifted by the border into widget coordinates.
    const int w = width() - 2 * kBorder;
    const int h = height() - 2 * kBorder;
    const int sx = ScaleX();
    const auto span = [&](int left, int right) {
        return QRect(QPoint(left + kBorder, -1 + kBorder),
                     QPoint(right - 1 + kBorder, h + kBorder));
    };
    Layout parts;
    parts.more = span(w + 1 - kMoreWidth * sx, w + 1);
    int iconRight = w + 1 - kMoreWidth * sx - 1;
    if (m_stepButtons) {
        parts.down = span(w + 2 - (kMoreWidth + kArrowWidth) * sx, w + 2 - kMoreWidth * sx);
        const int upLeft = w + 3 - (kMoreWidth + 2 * kArrowWidth) * sx;
        parts.up = span(upLeft, w + 3 - (kMoreWidth + kArrowWidth) * sx);
        iconRight = upLeft - 1;
    }
    const QRect client(QPoint(kBorder, kBorder), QPoint(iconRight - 1 + kBorder, h - 1 + kBorder));
    parts.icon = client.adjusted(ScaleX(), ScaleY(), -ScaleX(), -ScaleY());
    return parts;
}

void IconButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const Layout parts = PartRects();
    m_more->setGeometry(parts.more);
    if (m_stepButtons) {
        m_down->setGeometry(parts.down);
        m_up->setGeometry(parts.up);
    }
}

QRect IconButton::IconArea() const {
    return PartRects().icon;
}

void IconButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.setPen(colours.color(QPalette::Shadow));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const QRect area = IconArea();
    painter.fillRect(area, colours.color(hasFocus() ? QPalette::Highlight : QPalette::Base));
    if (m_position >= 0 && m_position < static_cast<int>(m_icons.size())) {
        const QSize icon = m_images.IconSize();
        const QPoint at(area.left() + (area.width() - icon.width()) / 2,
                        area.top() + (area.height() - icon.height()) / 2);
        m_images.Draw(painter, m_icons[static_cast<std::size_t>(m_position)], at);
    } else if (m_kept >= 0) {
        const QSize icon = m_images.IconSize();
        m_images.Placeholder().paint(&painter,
                                     QRect(QPoint(area.left() + (area.width() - icon.width()) / 2,
                                                  area.top() + (area.height() - icon.height()) / 2),
                                           icon));
    }
}

void IconButton::StepUp() {
    const int count = static_cast<int>(m_icons.size());
    if (count == 0) {
        return;
    }
    // Wraps past the end: with three icons, none goes to 0, then 1, 2 and 0 again.
    m_position = (m_position < 0 || m_position >= count - 1) ? 0 : m_position + 1;
    Changed();
}

void IconButton::StepDown() {
    const int count = static_cast<int>(m_icons.size());
    if (count == 0) {
        return;
    }
    // None, the first position and one past the list all go to the last icon.
    m_position = (m_position <= 0 || m_position >= count) ? count - 1 : m_position - 1;
    Changed();
}

// The picker holds references to m_icons and m_images, so the list must not change while it is
// open. The position is taken however the picker ends, and Changed() runs even if it is the same
// as before.
void IconButton::Browse() {
    IconPickerDlg picker(m_icons, m_images, m_position);
    picker.exec(this);
    m_position = picker.Position();
    Changed();
}

// A real position drops the kept icon, so a later return to none yields 0. The signal comes last,
// so its receivers already see the new state.
void IconButton::Changed() {
    if (m_position >= 0) {
        m_kept = -1;
    }
    setFocus(Qt::OtherFocusReason);
    update();
    emit positionChanged(m_position);
}

void IconButton::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void IconButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up) {
        StepUp();
    } else if (event->key() == Qt::Key_Down) {
        StepDown();
    } else {
        // The base class ignores the key, which lets the parent handle Enter, Escape and the like.
        QWidget::keyPressEvent(event);
    }
}

void IconButton::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void IconButton::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

}  // namespace cofrix::device
