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
    : QWidget(parent), store_(store), font_(font) {
    setObjectName(QStringLiteral("detailPane"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DetailPane::ShowNothing() {
    record_ = nullptr;
    count_ = -1;
    update();
}

void DetailPane::ShowCount(int count) {
    record_ = nullptr;
    count_ = count;
    update();
}

void DetailPane::ShowRecord(const ItemRecord* record) {
    record_ = record;
    count_ = -1;
    update();
}

void DetailPane::ShowPasswords(bool show) {
    bHidePwd_ = !show;
    update();
}

QStringList DetailPane::Lines() const {
    QStringList lines;
    if (record_ != nullptr) {
        for (int field = 0; field < kNumInfoFields; ++field) {
            QString value;
            if (IsMaskedField(record_->wType, field) && bHidePwd_) {
                value = kMask;
            } else {
                const auto& block = record_->mInfo[static_cast<std::size_t>(field)];
                value = DecryptText(store_, block.data(), block.size());
            }
            lines.append(FieldLabel(store_, record_->wType, field) + u' ' + value);
        }
    } else if (count_ >= 0) {
        lines.append(LoadDeviceString(ids::kNumberOfItems)
                         .replace(QStringLiteral("%d"), QString::number(count_)));
    }
    return lines;
}

int DetailPane::FieldAt(QPoint point) const {
    if (record_ == nullptr || point.y() < RuleHeight(*this)) {
        return -1;
    }
    const int field = (point.y() - RuleHeight(*this)) / QFontMetrics(font_).height();
    return field < kNumInfoFields ? field : -1;
}

QString DetailPane::Value(int field) const {
    if (record_ == nullptr || field < 0 || field >= kNumInfoFields) {
        return {};
    }
    const auto& block = record_->mInfo[static_cast<std::size_t>(field)];
    return DecryptText(store_, block.data(), block.size());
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

    painter.setFont(font_);
    painter.setPen(kTextColour);
    const int lineHeight = QFontMetrics(font_).height();
    int top = scaleY;
    for (const QString& line : Lines()) {
        const QRect box(kTextIndent, top, width() - kTextIndent, lineHeight);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
        top += lineHeight;
    }
}

}  // namespace cofrix::device
