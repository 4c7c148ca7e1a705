#include "desktop/ui/FieldNameForm.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "desktop/ui/ItemTypes.h"
#include "platform/TextLimits.h"

namespace cofrix::desktop {

FieldNameForm::FieldNameForm(FieldDescriptions& descriptions, QWidget* parent)
    : QDialog(parent), FieldDescs(descriptions) {
    setWindowTitle(QStringLiteral("Field Description..."));
    setModal(true);

    types_ = new QListWidget(this);
    types_->addItems(ItemTypeNames());
    types_->setSelectionMode(QAbstractItemView::SingleSelection);
    types_->setFixedWidth(150);

    auto* form = new QFormLayout;
    for (int number = 1; number <= kNumInfoFields; ++number) {
        auto* box = new QLineEdit(this);
        platform::LimitText(box, static_cast<int>(kFieldNameCharLen));
        box->setMinimumWidth(200);
        connect(box, &QLineEdit::textEdited, this, &FieldNameForm::OnEdited);
        boxes_[static_cast<std::size_t>(number - 1)] = box;
        form->addRow(QStringLiteral("Info %1:").arg(number), box);
    }

    close_ = new QPushButton(QStringLiteral("&Close"), this);
    close_->setDefault(true);
    defaults_ = new QPushButton(QStringLiteral("Use &Defaults"), this);
    connect(close_, &QPushButton::clicked, this, &FieldNameForm::OnClose);
    connect(defaults_, &QPushButton::clicked, this, [this] { LoadType(iCurType, true); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(defaults_);
    buttons->addWidget(close_);
    auto* top = new QHBoxLayout;
    top->addWidget(types_);
    top->addLayout(form, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    connect(types_, &QListWidget::currentRowChanged, this, &FieldNameForm::OnTypeSelected);
    types_->setCurrentRow(0);
    bInitialLoad = false;

    // Centred on the screen, not on the main window.
    adjustSize();
    if (const QScreen* display = screen()) {
        move(display->availableGeometry().center() - rect().center());
    }
}

void FieldNameForm::LoadType(int type, bool bDefault) {
    const auto& entry = FieldDescs.at(static_cast<std::size_t>(type));
    const auto labels =
        entry && !bDefault ? FieldLabelsFor(type, FieldDescs) : DefaultFieldLabels(type);
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        boxes_[i]->setText(labels[i]);
    }
    bIsDefault = !(entry && !bDefault);
    bModified = false;
}

void FieldNameForm::SaveType(int type) {
    auto& entry = FieldDescs.at(static_cast<std::size_t>(type));
    if (bIsDefault) {
        entry.reset();
    } else if (bModified) {
        FieldLabels labels;
        for (std::size_t i = 0; i < boxes_.size(); ++i) {
            labels[i] = boxes_[i]->text().toStdU16String();
        }
        entry = std::move(labels);
    }
}

void FieldNameForm::OnTypeSelected(int type) {
    if (type < 0) {
        return;
    }
    if (!bInitialLoad) {
        SaveType(iCurType);
    }
    LoadType(type, false);
    iCurType = type;
}

void FieldNameForm::OnEdited() {
    bModified = true;
    bIsDefault = false;
}

void FieldNameForm::OnClose() {
    SaveType(iCurType);
    done(QDialog::Rejected);
}

void FieldNameForm::reject() {
    // Escape closes like "&Close"; the window frame closes without storing the shown type.
    if (closingByFrame_) {
        QDialog::reject();
        return;
    }
    OnClose();
}

void FieldNameForm::closeEvent(QCloseEvent* event) {
    closingByFrame_ = true;
    QDialog::closeEvent(event);
    closingByFrame_ = false;
}

}  // namespace cofrix::desktop
