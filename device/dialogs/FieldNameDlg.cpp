/*
 * Edits the labels directly in the store, one type at a time. The same boxes serve every type, so
 * a switch first saves them under the type being left and then fills them for the new one; OK
 * saves the type shown last. Two flags steer a save: defaults on show remove the type's stored
 * labels, an edit stores all the boxes, and neither leaves the store alone. Filling the boxes also
 * sets off OnBoxChange, so the flags are put right after the texts.
 */
#include "device/dialogs/FieldNameDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "device/shell/DeviceStrings.h"
#include "device/store/DeviceStore.h"
#include "platform/TextLimits.h"

namespace cofrix::device {

FieldNameDlg::FieldNameDlg(DeviceStore& store)
    : DeviceDialog(QStringLiteral("Dialog"), false), m_store(store) {
    setObjectName(QStringLiteral("FieldNameDlg"));
    QWidget* body = Body();
    m_typeList = new QComboBox(body);
    m_typeList->setObjectName(QStringLiteral("box1009"));

    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(3);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(QStringLiteral("Type:"), body));
    typeRow->addWidget(m_typeList, 1);
    column->addLayout(typeRow);
    column->addSpacing(3);
    for (std::size_t field = 0; field < m_boxes.size(); ++field) {
        auto* box = new QLineEdit(body);
        box->setObjectName(QStringLiteral("box%1").arg(1035 + static_cast<int>(field)));
        platform::LimitText(box, static_cast<int>(kInfoCharLen));
        connect(box, &QLineEdit::textChanged, this, &FieldNameDlg::OnBoxChange);
        column->addWidget(box);
        m_boxes[field] = box;
    }
    column->addStretch(1);

    // The menu bar holds the one command of this dialog.
    m_useDefaults = new QToolButton(MenuBar());
    m_useDefaults->setObjectName(QStringLiteral("command%1").arg(kUseDefaults));
    m_useDefaults->setText(QStringLiteral("Use Defaults"));
    m_useDefaults->setAutoRaise(true);
    auto* bar = new QHBoxLayout(MenuBar());
    bar->setContentsMargins(2, 0, 2, 0);
    bar->addWidget(m_useDefaults);
    bar->addStretch(1);
    connect(m_useDefaults, &QToolButton::clicked, this, &FieldNameDlg::UseDefaults);
}

void FieldNameDlg::OnInitDialog() {
    // Keeps OnTypeChange from saving, as the boxes do not yet hold the labels of any type in this
    // opening.
    m_initializing = true;
    {
        // Matters when the dialog is opened again: the list is connected by then, and refilling it
        // would signal type changes.
        const QSignalBlocker quiet(m_typeList);
        m_typeList->clear();
        for (int type = 0; type < kNumTypes; ++type) {
            m_typeList->addItem(ItemTypeName(type));
        }
        m_typeList->setCurrentIndex(0);
    }
    OnTypeChange(0);
    m_initializing = false;
    connect(m_typeList, &QComboBox::currentIndexChanged, this, &FieldNameDlg::OnTypeChange,
            Qt::UniqueConnection);
}

void FieldNameDlg::OnTypeChange(int type) {
    if (type < 0 || type >= kNumTypes) {
        return;
    }
    if (!m_initializing) {
        SaveShownType();
    }
    // Changed only after the save, which needs the old type, and before ShowDefaults, which reads
    // the new one.
    m_shownType = type;
    const auto& names = m_store.FieldDescs()[static_cast<std::size_t>(type)];
    if (names) {
        for (std::size_t field = 0; field < m_boxes.size(); ++field) {
            m_boxes[field]->setText(QString::fromStdU16String((*names)[field]));
        }
        m_showingDefaults = false;
    } else {
        ShowDefaults();
    }
    // Filling the boxes is no edit.
    m_modified = false;
}

void FieldNameDlg::ShowDefaults() {
    for (std::size_t field = 0; field < m_boxes.size(); ++field) {
        m_boxes[field]->setText(DefaultFieldLabel(m_shownType, static_cast<int>(field)));
    }
    // Must follow the loop, because a setText that changes a box runs OnBoxChange, which clears
    // this flag.
    m_showingDefaults = true;
}

// The store is untouched until the type is left or OK is pressed; the save then removes the type's
// own labels.
void FieldNameDlg::UseDefaults() {
    ShowDefaults();
    m_modified = false;
}

// One edit makes the whole type custom: the untouched boxes are stored too, with their default
// text.
void FieldNameDlg::OnBoxChange() {
    m_modified = true;
    m_showingDefaults = false;
}

void FieldNameDlg::SaveShownType() {
    auto& names = m_store.FieldDescs()[static_cast<std::size_t>(m_shownType)];
    if (m_showingDefaults) {
        names.reset();
    } else if (m_modified) {
        FieldLabels labels;
        for (std::size_t field = 0; field < m_boxes.size(); ++field) {
            labels[field] = m_boxes[field]->text().toStdU16String();
        }
        names = std::move(labels);
    }
}

bool FieldNameDlg::OnOK() {
    SaveShownType();
    return true;
}

}  // namespace cofrix::device
