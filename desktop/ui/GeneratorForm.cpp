/*
 * Builds the dialog that edits the password generator's options and moves them between its
 * controls and Configs. The constructor makes the controls, connects them and then fills them from
 * the stored options; OnOk goes the other way, storing and saving the values before it closes the
 * dialog. Two update methods keep what follows from the input: OK is enabled by the four kinds of
 * character, and the weak note depends on the typed length. Both work on m_ok and m_weakNote, so
 * these must exist before any value is set.
 */
#include "desktop/ui/GeneratorForm.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/app/Configs.h"
#include "platform/ClampingSpinBox.h"

namespace cofrix::desktop {

GeneratorForm::GeneratorForm(Configs& configs, QWidget* parent)
    : QDialog(parent), m_configs(configs) {
    setWindowTitle(QStringLiteral("Password Options..."));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    m_length = new platform::ClampingSpinBox(this);
    m_length->setRange(PasswordOptions::kMinLength, PasswordOptions::kMaxLength);
    m_weakNote = new QLabel(QStringLiteral("Weak: easy to guess"), this);
    m_weakNote->setObjectName(QStringLiteral("weakNote"));
    m_weakNote->setStyleSheet(QStringLiteral("QLabel { color: #a00000; font-weight: bold; }"));
    // Room kept, so that the dialog keeps its size as the note comes and goes.
    QSizePolicy keepRoom = m_weakNote->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_weakNote->setSizePolicy(keepRoom);
    auto* lengthLabel = new QLabel(QStringLiteral("&Length:"), this);
    lengthLabel->setBuddy(m_length);
    auto* lengthRow = new QHBoxLayout;
    lengthRow->addWidget(lengthLabel);
    lengthRow->addWidget(m_length);
    lengthRow->addWidget(new QLabel(QStringLiteral("characters"), this));
    lengthRow->addSpacing(8);
    lengthRow->addWidget(m_weakNote);
    lengthRow->addStretch(1);
    // The note follows the number as it is typed, so it can change while the user is still
    // editing.
    connect(m_length, &platform::ClampingSpinBox::typedValueChanged, this,
            &GeneratorForm::UpdateWeakNote);

    auto* kinds = new QGroupBox(QStringLiteral("Characters"), this);
    m_lower = new QCheckBox(QStringLiteral("Lo&wer-case letters (a-z)"), kinds);
    m_upper = new QCheckBox(QStringLiteral("&Upper-case letters (A-Z)"), kinds);
    m_digits = new QCheckBox(QStringLiteral("&Digits (0-9)"), kinds);
    m_symbols = new QCheckBox(QStringLiteral("&Symbols (!#$%...)"), kinds);
    m_lookAlikes =
        new QCheckBox(QStringLiteral("&Avoid look-alikes (0 O o, 1 l I |, quotes)"), kinds);
    auto* kindsLayout = new QVBoxLayout(kinds);
    // These four boxes decide whether OK is enabled. Avoiding look-alikes is not a kind of
    // character, so its box is left out of the loop.
    for (QCheckBox* box : {m_lower, m_upper, m_digits, m_symbols}) {
        kindsLayout->addWidget(box);
        connect(box, &QCheckBox::toggled, this, &GeneratorForm::UpdateOk);
    }
    kindsLayout->addSpacing(4);
    kindsLayout->addWidget(m_lookAlikes);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    // Connected to the button's own click, because OnOk has to store the options before it calls
    // accept().
    connect(m_ok, &QPushButton::clicked, this, &GeneratorForm::OnOk);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lengthRow);
    layout->addWidget(kinds);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const PasswordOptions& options = m_configs.GetGeneratorOptions();
    m_length->setValue(options.length);
    m_lower->setChecked(options.lower);
    m_upper->setChecked(options.upper);
    m_digits->setChecked(options.digits);
    m_symbols->setChecked(options.symbols);
    m_lookAlikes->setChecked(options.avoidLookAlikes);
    // A box emits toggled only when its state changes, and new boxes start unchecked. With all
    // four kinds off in the settings no signal would come, and OK would stay enabled without this
    // call.
    UpdateOk();
    UpdateWeakNote();
}

void GeneratorForm::UpdateWeakNote() {
    m_weakNote->setVisible(IsWeakLength(m_length->TypedValue()));
}

void GeneratorForm::UpdateOk() {
    // A password needs at least one kind of character.
    m_ok->setEnabled(m_lower->isChecked() || m_upper->isChecked() || m_digits->isChecked() ||
                     m_symbols->isChecked());
}

void GeneratorForm::OnOk() {
    // A number still being typed counts as it is shown, brought into range.
    m_length->interpretText();
    // Starts from the default options, so a field added to PasswordOptions must also be read from
    // a control here, or OK would store its default.
    PasswordOptions options;
    options.length = m_length->value();
    options.lower = m_lower->isChecked();
    options.upper = m_upper->isChecked();
    options.digits = m_digits->isChecked();
    options.symbols = m_symbols->isChecked();
    options.avoidLookAlikes = m_lookAlikes->isChecked();
    // Stored before saving, so that the next password uses the new choices even if the write
    // fails.
    m_configs.SetGeneratorOptions(options);
    // Kept even if the program ends without its closing steps; a failed write costs only
    // these choices at the next start.
    (void)m_configs.SaveGeneratorOptions();
    accept();
}

}  // namespace cofrix::desktop
