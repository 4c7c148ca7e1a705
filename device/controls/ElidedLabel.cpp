/*
 * Draws a single line of text cut with an ellipsis to the width at hand, while text() keeps the
 * whole. Measuring and painting share TextRect, so the cut fits the area drawn in.
 */
#include "device/controls/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace cofrix::device {

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

}  // namespace

ElidedLabel::ElidedLabel(QWidget* parent) : ElidedLabel(QString(), parent) {}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    // Markup would be cut in the middle of a tag, so text is taken literally.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QRect ElidedLabel::TextRect() const {
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

QString ElidedLabel::ShownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, TextRect().width());
}

QSize ElidedLabel::minimumSizeHint() const {
    // One letter and the ellipsis: still a hint of what the field is.
    const qsizetype first = !text().isEmpty() && text().front().isHighSurrogate() ? 2 : 1;
    // A leading surrogate pair counts as two units and stays whole; an empty text leaves the
    // ellipsis alone.
    const QString least = text().left(first) + kEllipsis;
    QSize size = QLabel::minimumSizeHint();
    const QMargins margins = contentsMargins();
    // The smaller width wins, so a one-letter text does not reserve room for an ellipsis.
    size.setWidth(std::min(size.width(), fontMetrics().horizontalAdvance(least) + margins.left() +
                                             margins.right() + 2 * margin()));
    return size;
}

void ElidedLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    drawFrame(&painter);
    // Resolves leading and trailing alignment for right-to-left layouts before drawing.
    const auto flags =
        static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment()).toInt());
    style()->drawItemText(&painter, TextRect(), flags, palette(), isEnabled(), ShownText(),
                          foregroundRole());
}

}  // namespace cofrix::device
