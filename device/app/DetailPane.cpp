#include "device/app/DetailPane.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "device/dialogs/FieldLabels.h"
#include "device/dialogs/GradientFill.h"
#include "device/dialogs/SecretText.h"
#include "device/shell/DeviceStrings.h"
#include "device/shell/TouchMetrics.h"
#include "device/store/DeviceStore.h"
#include "vault/DataItem.h"

namespace cofrix::device {

namespace {

constexpr int kTextIndent = 2;
// A long label is cut to this share of the width, so that the value always shows its start.
constexpr int kLabelPercent = 45;

// Lines start below the top rule, which is this many pixels high.
int RuleHeight(const QWidget& pane) {
    return std::max(1, pane.logicalDpiY() / 96);
}

// As rich text that wraps between any two characters: a password has no spaces to wrap at.
QString BreakableAnywhere(const QString& text) {
    QString out;
    for (const QChar c : text) {
        out += QString(c).toHtmlEscaped();
        if (!c.isHighSurrogate()) {
            out += QChar(0x200B);
        }
    }
    return out;
}

}  // namespace

DetailPane::DetailPane(const DeviceStore& store, const QFont& font, QWidget* parent)
    : QWidget(parent),
      m_store(store),
      m_font(font),
      m_lineHeight(TargetHeight(QFontMetrics(font))) {
    setObjectName(QStringLiteral("detailPane"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DetailPane::ShowNothing() {
    Show(nullptr, -1);
}

void DetailPane::ShowCount(int count) {
    Show(nullptr, count);
}

void DetailPane::ShowRecord(std::shared_ptr<const DataItem> record) {
    Show(std::move(record), -1);
}

void DetailPane::Show(std::shared_ptr<const DataItem> record, int count) {
    // A whole line shown for what was there before goes with it.
    QToolTip::hideText();
    m_record = std::move(record);
    m_count = count;
    updateGeometry();
    update();
}

void DetailPane::ShowPasswords(bool show) {
    QToolTip::hideText();
    m_hidePwd = !show;
    update();
}

QList<DetailPane::Line> DetailPane::Content() const {
    QList<Line> lines;
    if (m_record != nullptr) {
        // The type as the file holds it, unsigned.
        const int type = static_cast<std::uint16_t>(m_record->wType);
        for (int field = 0; field < kNumInfoFields; ++field) {
            QString value;
            if (IsMaskedField(type, field) && m_hidePwd) {
                value = kMask;
            } else {
                value = FieldText(field);
            }
            lines.append({FieldLabel(m_store, type, field), value});
        }
    } else if (m_count >= 0) {
        lines.append({QString(), LoadDeviceString(ids::kNumberOfItems)
                                     .replace(QStringLiteral("%d"), QString::number(m_count))});
    }
    return lines;
}

QStringList DetailPane::Lines() const {
    QStringList lines;
    for (const Line& line : Content()) {
        lines.append(line.label.isEmpty() ? line.value : line.label + u' ' + line.value);
    }
    return lines;
}

QString DetailPane::Drawn(const Line& line) const {
    const QFontMetrics metrics(m_font);
    const int width = this->width() - kTextIndent;
    if (line.label.isEmpty()) {
        return metrics.elidedText(line.value, Qt::ElideRight, width);
    }
    const QString whole = line.label + u' ' + line.value;
    if (metrics.horizontalAdvance(whole) <= width) {
        return whole;
    }
    const QString label =
        metrics.elidedText(line.label, Qt::ElideRight, width * kLabelPercent / 100) + u' ';
    return label +
           metrics.elidedText(line.value, Qt::ElideRight, width - metrics.horizontalAdvance(label));
}

QStringList DetailPane::DrawnLines() const {
    QStringList lines;
    for (const Line& line : Content()) {
        lines.append(Drawn(line));
    }
    return lines;
}

int DetailPane::FieldAt(QPoint point) const {
    if (m_record == nullptr || point.y() < RuleHeight(*this)) {
        return -1;
    }
    const int field = (point.y() - RuleHeight(*this)) / m_lineHeight;
    return field < kNumInfoFields ? field : -1;
}

QSize DetailPane::minimumSizeHint() const {
    // Counted rather than taken from Content, which would decrypt every value.
    int lines = 0;
    if (m_record != nullptr) {
        lines = kNumInfoFields;
    } else if (m_count >= 0) {
        lines = 1;
    }
    return {0, RuleHeight(*this) + lines * m_lineHeight};
}

QString DetailPane::Value(int field) const {
    if (m_record == nullptr || field < 0 || field >= kNumInfoFields) {
        return {};
    }
    return FieldText(field);
}

QString DetailPane::FieldText(int field) const {
    const InfoBlock* block = m_record->Info(field + 1);
    return block != nullptr ? DecryptText(m_store, block->data(), block->size()) : QString();
}

void DetailPane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    GradientFill(painter, rect(), kTopColour, kBottomColour, GradientDirection::Vertical);

    // Line widths follow the screen density; Qt scales logical pixels already, so this is
    // above 1 only where the logical resolution itself is high.
    const int scaleX = std::max(1, logicalDpiX() / 96);
    const int scaleY = RuleHeight(*this);
    const bool highResolution = scaleX >= 2;
    const int lineY = highResolution ? 1 : 0;
    painter.fillRect(QRect(0, lineY, width(), scaleY), palette().color(QPalette::WindowText));

    painter.setFont(m_font);
    painter.setPen(kTextColour);
    int top = scaleY;
    for (const Line& line : Content()) {
        const QRect box(kTextIndent, top, width() - kTextIndent, m_lineHeight);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Drawn(line));
        top += m_lineHeight;
    }
}

void DetailPane::mouseReleaseEvent(QMouseEvent* event) {
    const int field = FieldAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || field < 0) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const Line line = Content().at(field);
    if (Drawn(line) != line.label + u' ' + line.value) {
        // Taken here: passed on to the screen, the release would close the tip at once.
        event->accept();
        QToolTip::showText(event->globalPosition().toPoint(),
                           QStringLiteral("<p>%1<br>%2</p>")
                               .arg(BreakableAnywhere(line.label), BreakableAnywhere(line.value)),
                           this);
    }
}

}  // namespace cofrix::device
