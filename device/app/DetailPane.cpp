#include "device/app/DetailPane.h"

#include <QPainter>

#include "device/dialogs/FieldLabels.h"
#include "device/dialogs/GradientFill.h"
#include "device/dialogs/SecretText.h"
#include "device/shell/DeviceStrings.h"
#include "device/store/DeviceStore.h"

namespace cofrix::device {

namespace {

constexpr int kTextIndent = 2;

// Lines start below the top rule, which is this many pixels high.
int RuleHeight(const QWidget& pane) {
    return std::max(1, pane.logicalDpiY() / 96);
}

}  // namespace

DetailPane::DetailPane(const DeviceStore& store, const QFont& font, QWidget* parent)
    : QWidget(parent), m_store(store), m_font(font) {
    setObjectName(QStringLiteral("detailPane"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DetailPane::ShowNothing() {
    m_record = nullptr;
    m_count = -1;
    update();
}

void DetailPane::ShowCount(int count) {
    m_record = nullptr;
    m_count = count;
    update();
}

void DetailPane::ShowRecord(const ItemRecord* record) {
    m_record = record;
    m_count = -1;
    update();
}

void DetailPane::ShowPasswords(bool show) {
    m_hidePwd = !show;
    update();
}

QStringList DetailPane::Lines() const {
    QStringList lines;
    if (m_record != nullptr) {
        for (int field = 0; field < kNumInfoFields; ++field) {
            QString value;
            if (IsMaskedField(m_record->wType, field) && m_hidePwd) {
                value = kMask;
            } else {
                const auto& block = m_record->mInfo[static_cast<std::size_t>(field)];
                value = DecryptText(m_store, block.data(), block.size());
            }
            lines.append(FieldLabel(m_store, m_record->wType, field) + u' ' + value);
        }
    } else if (m_count >= 0) {
        lines.append(LoadDeviceString(ids::kNumberOfItems)
                         .replace(QStringLiteral("%d"), QString::number(m_count)));
    }
    return lines;
}

int DetailPane::FieldAt(QPoint point) const {
    if (m_record == nullptr || point.y() < RuleHeight(*this)) {
        return -1;
    }
    const int field = (point.y() - RuleHeight(*this)) / QFontMetrics(m_font).height();
    return field < kNumInfoFields ? field : -1;
}

QString DetailPane::Value(int field) const {
    if (m_record == nullptr || field < 0 || field >= kNumInfoFields) {
        return {};
    }
    const auto& block = m_record->mInfo[static_cast<std::size_t>(field)];
    return DecryptText(m_store, block.data(), block.size());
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
    const int lineHeight = QFontMetrics(m_font).height();
    int top = scaleY;
    for (const QString& line : Lines()) {
        const QRect box(kTextIndent, top, width() - kTextIndent, lineHeight);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
        top += lineHeight;
    }
}

}  // namespace cofrix::device
