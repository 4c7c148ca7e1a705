/*
 * Edits the field labels of one item type at a time, in boxes that are loaded from and saved to
 * the caller's table. Choosing another type saves the one shown before loading the next. LoadType
 * sets the two state flags, OnEdited changes them, and SaveType reads them to decide what becomes
 * of the table entry. The form holds a reference to the table, which must outlive it.
 */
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

    m_types = new QListWidget(this);
    m_types->addItems(ItemTypeNames());
    m_types->setSelectionMode(QAbstractItemView::SingleSelection);
    m_types->setFixedWidth(150);

    auto* form = new QFormLayout;
    for (int number = 1; number <= kNumInfoFields; ++number) {
        auto* box = new QLineEdit(this);
        platform::LimitText(box, static_cast<int>(kFieldNameCharLen));
        box->setMinimumWidth(200);
        // textEdited fires for the user's typing but not for setText, so LoadType filling the
        // boxes does not count as an edit.
        connect(box, &QLineEdit::textEdited, this, &FieldNameForm::OnEdited);
        m_boxes[static_cast<std::size_t>(number - 1)] = box;
        form->addRow(QStringLiteral("Info %1:").arg(number), box);
    }

    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setDefault(true);
    m_defaults = new QPushButton(QStringLiteral("Use &Defaults"), this);
    connect(m_close, &QPushButton::clicked, this, &FieldNameForm::OnClose);
    // This only refills the boxes; the stored entry is removed later, when SaveType runs.
    connect(m_defaults, &QPushButton::clicked, this, [this] { LoadType(iCurType, true); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_defaults);
    buttons->addWidget(m_close);
    auto* top = new QHBoxLayout;
    top->addWidget(m_types);
    top->addLayout(form, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    connect(m_types, &QListWidget::currentRowChanged, this, &FieldNameForm::OnTypeSelected);
    // Selecting the first row after connecting makes OnTypeSelected load it; bInitialLoad skips
    // the save, since no type has been shown yet.
    m_types->setCurrentRow(0);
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
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        m_boxes[i]->setText(labels[i]);
    }
    bIsDefault = !(entry && !bDefault);
    bModified = false;
}

// Defaults on show remove the entry, edits store all the boxes, and an untouched type keeps its
// entry. One edit after "Use Defaults" clears bIsDefault, so the unedited default labels are
// stored along with it.
void FieldNameForm::SaveType(int type) {
    auto& entry = FieldDescs.at(static_cast<std::size_t>(type));
    if (bIsDefault) {
        entry.reset();
    } else if (bModified) {
        FieldLabels labels;
        for (std::size_t i = 0; i < m_boxes.size(); ++i) {
            labels[i] = m_boxes[i]->text().toStdU16String();
        }
        entry = std::move(labels);
    }
}

void FieldNameForm::OnTypeSelected(int type) {
    if (type < 0) {
        return;
    }
    if (!bInitialLoad) {
        // Saving comes first because LoadType overwrites both the boxes and the flags.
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
    // Calls done() directly, because reject() would lead back here.
    done(QDialog::Rejected);
}

void FieldNameForm::reject() {
    // Escape closes like "&Close"; the window frame closes without storing the shown type.
    if (m_closingByFrame) {
        QDialog::reject();
        return;
    }
    OnClose();
}

void FieldNameForm::closeEvent(QCloseEvent* event) {
    // QDialog::closeEvent calls reject() on a visible dialog; the flag lets that override tell the
    // window frame from Escape.
    m_closingByFrame = true;
    QDialog::closeEvent(event);
    m_closingByFrame = false;
}

}  // namespace cofrix::desktop
