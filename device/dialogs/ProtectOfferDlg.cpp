/*
 * Runs the offer from opening to outcome: OnInitDialog clears what an earlier run left, Protect
 * makes the keys on a worker thread and closes with the result, and "Not now" takes the same path
 * as ok. Both OnOK and Protect consult the WorkingNote's busy state before acting. The caller
 * checks ProtectChosen first, since a null key means failure only when that is true.
 */
#include "device/dialogs/ProtectOfferDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "device/dialogs/PasswordDialogParts.h"
#include "device/dialogs/WorkingNote.h"
#include "device/shell/DeviceStrings.h"

namespace cofrix::device {

ProtectOfferDlg::ProtectOfferDlg(std::u16string_view password, KdfParams kdf)
    : DeviceDialog(LoadDeviceString(ids::kAppName), false), m_password(password), m_kdf(kdf) {
    setObjectName(QStringLiteral("ProtectOfferDlg"));
    QWidget* body = Body();

    auto* sentence = new QLabel(texts::ProtectOffer(), body);
    sentence->setObjectName(QStringLiteral("offer"));
    sentence->setWordWrap(true);
    auto* top = new QHBoxLayout;
    top->addWidget(MakeDialogIcon(body), 0, Qt::AlignTop);
    top->addWidget(sentence, 1);

    m_doNotAsk = new QCheckBox(texts::DoNotAskAgain(), body);
    m_doNotAsk->setObjectName(QStringLiteral("doNotAsk"));

    m_protect = new QPushButton(texts::ProtectButton(), body);
    m_protect->setObjectName(QStringLiteral("protect"));
    m_notNow = new QPushButton(texts::NotNowButton(), body);
    m_notNow->setObjectName(QStringLiteral("notNow"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_protect);
    buttons->addWidget(m_notNow);

    auto* working = new QLabel(body);
    working->setObjectName(QStringLiteral("working"));
    working->setWordWrap(true);
    // Reset brings back this hidden state after a run that showed the line.
    working->hide();
    m_working = std::make_unique<WorkingNote>(*this, working);
    m_working->HoldWhileBusy({m_protect, m_notNow, m_doNotAsk});

    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(8);
    column->addLayout(top);
    column->addWidget(m_doNotAsk);
    column->addLayout(buttons);
    column->addWidget(working);
    column->addStretch(1);

    connect(m_protect, &QPushButton::clicked, this, &ProtectOfferDlg::Protect);
    connect(m_notNow, &QPushButton::clicked, this, &ProtectOfferDlg::accept);
}

// Defined here because deleting the unique_ptr's WorkingNote needs the complete type, which the
// header only declares.
ProtectOfferDlg::~ProtectOfferDlg() = default;

bool ProtectOfferDlg::DoNotAskAgain() const {
    return m_doNotAsk->isChecked();
}

bool ProtectOfferDlg::IsWorking() const {
    return m_working->Busy();
}

void ProtectOfferDlg::OnInitDialog() {
    // Comes before setFocus: a finished run leaves the buttons disabled, and a disabled button
    // cannot take the focus. The check box keeps its tick from an earlier run.
    m_working->Reset();
    m_protectChosen = false;
    m_key.reset();
    m_keyError.clear();
    m_protect->setFocus(Qt::OtherFocusReason);
}

bool ProtectOfferDlg::OnOK() {
    // ok leaves the vault as it is, as "Not now" does, but not while the keys are made.
    return !m_working->Busy();
}

void ProtectOfferDlg::Protect() {
    // A second tap while the keys are made starts nothing.
    if (m_working->Busy()) {
        return;
    }
    // Set before the work, so a failed attempt still counts as chosen, with a null key and the
    // reason in m_keyError.
    m_protectChosen = true;
    struct Made {
        std::unique_ptr<VaultKey> key;
        std::error_code error;
    };
    // The worker reads the password, which stays as it is meanwhile.
    Made made = m_working->Run<Made>(texts::ProtectingVault(), [this] {
        Made result;
        result.key = VaultKey::Create(m_password, m_kdf, result.error);
        return result;
    });
    m_key = std::move(made.key);
    m_keyError = made.error;
    // Closes directly, without asking OnOK, whether or not a key was made.
    done(Accepted);
}

}  // namespace cofrix::device
