#include "device/controls/IconButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

#include "device/controls/IconPickerDlg.h"
#include "device/controls/ImageList.h"

namespace cofrix::device {

namespace {

// The one-pixel border: client coordinates start inside it.
constexpr int kBorder = 1;
constexpr int kMoreWidth = 18;
constexpr int kArrowWidth = 15;
constexpr int kTriangleWidth = 6;
constexpr int kTriangleHeight = 3;

int Scale(int dpi) {
    return std::max(1, dpi / 96);
}

}  // namespace

IconButtonPart::IconButtonPart(Shape shape, QWidget* parent) : QPushButton(parent), shape_(shape) {
    if (shape == Shape::More) {
        setText(QStringLiteral("..."));
    }
    // The control keeps the focus, so the arrow keys go on stepping after a tap.
    setFocusPolicy(Qt::NoFocus);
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
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    if (shape_ == Shape::More) {
        painter.setPen(fill);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
        return;
    }
    const int sx = Scale(logicalDpiX());
    const int sy = Scale(logicalDpiY());
    const int w = kTriangleWidth * sx;
    const int h = kTriangleHeight * sy;
    const int left = (width() - w) / 2;
    const int top = (height() - h) / 2;
    QPolygon triangle;
    if (shape_ == Shape::Up) {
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
    : QWidget(parent), images_(images), stepButtons_(stepButtons) {
    setObjectName(QStringLiteral("iconButton"));
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    more_ = new IconButtonPart(IconButtonPart::Shape::More, this);
    more_->setObjectName(QStringLiteral("button%1").arg(kMoreId));
    connect(more_, &QPushButton::clicked, this, &IconButton::Browse);
    if (stepButtons_) {
        down_ = new IconButtonPart(IconButtonPart::Shape::Down, this);
        down_->setObjectName(QStringLiteral("button%1").arg(kDownId));
        connect(down_, &QPushButton::clicked, this, &IconButton::StepDown);
        up_ = new IconButtonPart(IconButtonPart::Shape::Up, this);
        up_->setObjectName(QStringLiteral("button%1").arg(kUpId));
        connect(up_, &QPushButton::clicked, this, &IconButton::StepUp);
    }
}

int IconButton::ScaleX() const {
    return Scale(logicalDpiX());
}

int IconButton::ScaleY() const {
    return Scale(logicalDpiY());
}

QSize IconButton::sizeHint() const {
    const QSize icon = images_.IconSize();
    return {icon.width() + 2 * (kBorder + ScaleX()) + 48 * ScaleX() + 8,
            icon.height() + 2 * (kBorder + ScaleY()) + 2};
}

void IconButton::OfferAll(int icon) {
    icons_.clear();
    for (int index = 0; index < images_.Count(); ++index) {
        icons_.push_back(static_cast<std::uint16_t>(index));
    }
    const auto found = std::find(icons_.begin(), icons_.end(), icon);
    position_ =
        (icon >= 0 && found != icons_.end()) ? static_cast<int>(found - icons_.begin()) : -1;
    kept_ = position_ < 0 && icon >= 0 ? icon : -1;
    update();
}

std::uint16_t IconButton::ChosenIcon() const {
    if (position_ < 0 || position_ >= static_cast<int>(icons_.size())) {
        return static_cast<std::uint16_t>(kept_ >= 0 ? kept_ : 0);
    }
    return icons_[static_cast<std::size_t>(position_)];
}

IconButtonPart* IconButton::Part(int id) const {
    switch (id) {
        case kMoreId:
            return more_;
        case kDownId:
            return down_;
        case kUpId:
            return up_;
        default:
            return nullptr;
    }
}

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
    if (stepButtons_) {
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
    more_->setGeometry(parts.more);
    if (stepButtons_) {
        down_->setGeometry(parts.down);
        up_->setGeometry(parts.up);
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
    if (position_ >= 0 && position_ < static_cast<int>(icons_.size())) {
        const QSize icon = images_.IconSize();
        const QPoint at(area.left() + (area.width() - icon.width()) / 2,
                        area.top() + (area.height() - icon.height()) / 2);
        images_.Draw(painter, icons_[static_cast<std::size_t>(position_)], at);
    } else if (kept_ >= 0) {
        const QSize icon = images_.IconSize();
        images_.Placeholder().paint(&painter,
                                    QRect(QPoint(area.left() + (area.width() - icon.width()) / 2,
                                                 area.top() + (area.height() - icon.height()) / 2),
                                          icon));
    }
}

void IconButton::StepUp() {
    const int count = static_cast<int>(icons_.size());
    if (count == 0) {
        return;
    }
    position_ = (position_ < 0 || position_ >= count - 1) ? 0 : position_ + 1;
    Changed();
}

void IconButton::StepDown() {
    const int count = static_cast<int>(icons_.size());
    if (count == 0) {
        return;
    }
    position_ = (position_ <= 0 || position_ >= count) ? count - 1 : position_ - 1;
    Changed();
}

void IconButton::Browse() {
    IconPickerDlg picker(icons_, images_, position_);
    picker.exec(this);
    position_ = picker.Position();
    Changed();
}

void IconButton::Changed() {
    if (position_ >= 0) {
        kept_ = -1;
    }
    setFocus(Qt::OtherFocusReason);
    update();
    emit positionChanged(position_);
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
