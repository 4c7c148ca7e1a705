#include "device/shell/DeviceDialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "device/shell/DeviceFonts.h"
#include "device/shell/ShellCalls.h"

namespace cofrix::device {

namespace {

// As small as the title bar's own buttons, not as wide as a dialog button usually is.
class HeaderPushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

    QSize sizeHint() const override {
        QSize size = QPushButton::sizeHint();
        size.setWidth(fontMetrics().horizontalAdvance(text()) + 2 * kPadding);
        return size;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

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
    caption_ = new QLabel(caption, header);
    caption_->setForegroundRole(QPalette::HighlightedText);
    // A caption too long is cut rather than pushing the buttons out.
    caption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    okButton_ = HeaderButton(QStringLiteral("ok"), header);
    okButton_->setObjectName(QStringLiteral("ok"));
    okButton_->setDefault(true);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(4, 2, 2, 2);
    headerRow->setSpacing(2);
    headerRow->addWidget(caption_, 1);
    if (hasCancel) {
        cancelButton_ = HeaderButton(QStringLiteral("Cancel"), header);
        cancelButton_->setObjectName(QStringLiteral("cancel"));
        headerRow->addWidget(cancelButton_);
        connect(cancelButton_, &QPushButton::clicked, this, &DeviceDialog::reject);
    }
    headerRow->addWidget(okButton_);
    connect(okButton_, &QPushButton::clicked, this, &DeviceDialog::accept);

    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("body"));
    menuBar_ = CreateEmptyMenuBar(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(body_, 1);
    column->addWidget(menuBar_);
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
    QFont bold = caption_->font();
    bold.setBold(true);
    caption_->setFont(bold);
    return QDialog::exec() == Accepted ? Accepted : Rejected;
}

void DeviceDialog::accept() {
    if (OnOK()) {
        QDialog::accept();
    }
}

void DeviceDialog::reject() {
    // Dialogs without "Cancel" close only with OK.
    if (cancelButton_ != nullptr) {
        QDialog::reject();
    }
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
