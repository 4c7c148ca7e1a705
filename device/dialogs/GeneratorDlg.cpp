/*
 * Loads the given options into the controls and reads them back on OK. Meanwhile one slot follows
 * the typed length to show or hide the weak note, and another follows the four kinds of characters
 * to enable OK. The caller's options are written only in the last step of OnOK, so a cancelled
 * dialog leaves them as they were. They are held by reference and must outlive the dialog.
 */
#include "device/dialogs/GeneratorDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ClampingSpinBox.h"
#include "vault/PasswordGenerator.h"

namespace cofrix::device {

GeneratorDlg::GeneratorDlg(PasswordOptions& options)
    : DeviceDialog(QStringLiteral("Password"), true), m_options(options) {
    setObjectName(QStringLiteral("GeneratorDlg"));
    QWidget* body = Body();
    m_length = new platform::ClampingSpinBox(body);
    m_length->setObjectName(QStringLiteral("length"));
    m_length->setRange(PasswordOptions::kMinLength, PasswordOptions::kMaxLength);
    m_weakNote = new QLabel(QStringLiteral("Weak: easy to guess"), body);
    m_weakNote->setObjectName(QStringLiteral("weakNote"));
    m_weakNote->setStyleSheet(QStringLiteral("QLabel { color: #a00000; font-weight: bold; }"));
    // Room kept, so that the boxes below stay put as the note comes and goes.
    QSizePolicy keepRoom = m_weakNote->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_weakNote->setSizePolicy(keepRoom);
    connect(m_length, &platform::ClampingSpinBox::typedValueChanged, this,
            &GeneratorDlg::UpdateWeakNote);
    m_lower = new QCheckBox(QStringLiteral("Lower-case letters a-z"), body);
    m_lower->setObjectName(QStringLiteral("lower"));
    m_upper = new QCheckBox(QStringLiteral("Upper-case letters A-Z"), body);
    m_upper->setObjectName(QStringLiteral("upper"));
    m_digits = new QCheckBox(QStringLiteral("Digits 0-9"), body);
    m_digits->setObjectName(QStringLiteral("digits"));
    m_symbols = new QCheckBox(QStringLiteral("Symbols !#$%..."), body);
    m_symbols->setObjectName(QStringLiteral("symbols"));
    m_lookAlikes = new QCheckBox(QStringLiteral("Avoid look-alikes (0 O, 1 l I)"), body);
    m_lookAlikes->setObjectName(QStringLiteral("lookAlikes"));

    auto* lengthRow = new QHBoxLayout;
    lengthRow->setSpacing(4);
    lengthRow->addWidget(new QLabel(QStringLiteral("Length:"), body));
    lengthRow->addWidget(m_length);
    lengthRow->addWidget(new QLabel(QStringLiteral("characters"), body));
    lengthRow->addStretch(1);

    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(6);
    column->addLayout(lengthRow);
    column->addWidget(m_weakNote);
    for (QCheckBox* box : {m_lower, m_upper, m_digits, m_symbols}) {
        column->addWidget(box);
        connect(box, &QCheckBox::toggled, this, &GeneratorDlg::UpdateOk);
    }
    // Kept out of the loop above: it is not a kind of character, so it has no say in whether OK is
    // enabled.
    column->addWidget(m_lookAlikes);
    column->addStretch(1);
}

void GeneratorDlg::OnInitDialog() {
    m_length->setValue(m_options.length);
    m_lower->setChecked(m_options.lower);
    m_upper->setChecked(m_options.upper);
    m_digits->setChecked(m_options.digits);
    m_symbols->setChecked(m_options.symbols);
    m_lookAlikes->setChecked(m_options.avoidLookAlikes);
    // Called outright because setChecked signals only a change. With all four kinds off in the
    // options, the unchecked boxes would stay silent and OK would remain enabled.
    UpdateOk();
    UpdateWeakNote();
}

// Goes by the number as typed, so the note can change before OnOK has the text interpreted.
void GeneratorDlg::UpdateWeakNote() {
    m_weakNote->setVisible(IsWeakLength(m_length->TypedValue()));
}

void GeneratorDlg::UpdateOk() {
    OkButton()->setEnabled(m_lower->isChecked() || m_upper->isChecked() || m_digits->isChecked() ||
                           m_symbols->isChecked());
}

bool GeneratorDlg::OnOK() {
    // A number still being typed counts as it is shown, brought into range.
    m_length->interpretText();
    // Starts from the default options, not from m_options: an option that is not copied below
    // would be reset by OK. A new one needs a line here and in OnInitDialog.
    PasswordOptions chosen;
    chosen.length = m_length->value();
    chosen.lower = m_lower->isChecked();
    chosen.upper = m_upper->isChecked();
    chosen.digits = m_digits->isChecked();
    chosen.symbols = m_symbols->isChecked();
    chosen.avoidLookAlikes = m_lookAlikes->isChecked();
    // UpdateOk already disables the button in this case; the test keeps the rule for any other way
    // into OnOK.
    if (!chosen.AnyClass()) {
        return false;
    }
    m_options = chosen;
    return true;
}

}  // namespace cofrix::device
