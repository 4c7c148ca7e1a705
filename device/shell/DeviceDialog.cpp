#include "device/shell/DeviceDialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "device/shell/DeviceFonts.h"
#include "device/shell/ShellCalls.h"
#include "device/shell/TouchMetrics.h"

namespace cofrix::device {

namespace {

// As small as the title bar's own buttons, not as wide as a dialog button usually is.
class HeaderPushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

    [[nodiscard]] QSize sizeHint() const override {
        QSize size = QPushButton::sizeHint();
        // As tall as a finger needs, however small the font, and never narrower than tall.
        size.setHeight(std::max(size.height(), TargetHeight(fontMetrics())));
        size.setWidth(
            std::max(fontMetrics().horizontalAdvance(text()) + 2 * kPadding, size.height()));
        return size;
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

private:
    static constexpr int kPadding = 8;
};

QPushButton* HeaderButton(const QString& text, QWidget* parent) {
    auto* button = new HeaderPushButton(text, parent);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

}  // namespace

DeviceDialog::DeviceDialog(const QString& caption, bool hasCancel) : QDialog(nullptr) {
    setWindowTitle(caption);
    setSizeGripEnabled(false);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("header"));
    header->setAutoFillBackground(true);
    header->setBackgroundRole(QPalette::Highlight);
    m_caption = new QLabel(caption, header);
    m_caption->setForegroundRole(QPalette::HighlightedText);
    // A caption too long is cut rather than pushing the buttons out.
    m_caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_okButton = HeaderButton(QStringLiteral("ok"), header);
    m_okButton->setObjectName(QStringLiteral("ok"));
    m_okButton->setDefault(true);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(4, 2, 2, 2);
    headerRow->setSpacing(2);
    headerRow->addWidget(m_caption, 1);
    if (hasCancel) {
        m_cancelButton = HeaderButton(QStringLiteral("Cancel"), header);
        m_cancelButton->setObjectName(QStringLiteral("cancel"));
        headerRow->addWidget(m_cancelButton);
        connect(m_cancelButton, &QPushButton::clicked, this, &DeviceDialog::reject);
    }
    headerRow->addWidget(m_okButton);
    connect(m_okButton, &QPushButton::clicked, this, &DeviceDialog::accept);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("body"));
    m_menuBar = CreateEmptyMenuBar(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(m_body, 1);
    column->addWidget(m_menuBar);
    // The dialog keeps its frame's size whatever its controls ask for: the body gives way,
    // never the header with "ok" or the menu bar.
    column->setSizeConstraint(QLayout::SetNoConstraint);
}

int DeviceDialog::exec(QWidget* owner) {
    setParent(owner != nullptr ? owner->window() : nullptr, Qt::Dialog);
    const int result = exec();
    // The object may outlive its owner's window.
    setParent(nullptr, Qt::Dialog);
    return result;
}

int DeviceDialog::exec() {
    SetDialogFont(this);
    OnInitDialog();
    SetupFullScreenDialog(this, parentWidget());
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    return QDialog::exec() == Accepted ? Accepted : Rejected;
}

void DeviceDialog::accept() {
    if (OnOK()) {
        QDialog::accept();
    }
}

void DeviceDialog::reject() {
    // Dialogs without "Cancel" close only with OK.
    if (m_cancelButton != nullptr) {
        QDialog::reject();
    }
}

void DeviceDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        HandleActivation(this, isActiveWindow());
    }
    QDialog::changeEvent(event);
}

void DeviceDialog::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::HelpContents)) {
        const QString topic = HelpTopic();
        if (!topic.isEmpty()) {
            ShowHelp(this, topic);
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

}  // namespace cofrix::device
