#include "device/dialogs/ItemDetailsPage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>

#include "device/controls/ElidedLabel.h"
#include "device/controls/IconButton.h"
#include "device/dialogs/FieldLabels.h"
#include "device/dialogs/GeneratorDlg.h"
#include "device/shell/DeviceSettings.h"
#include "device/shell/DeviceStrings.h"
#include "device/shell/ShellCalls.h"
#include "device/shell/TouchMetrics.h"
#include "device/store/DeviceStore.h"
#include "vault/Bytes.h"
#include "vault/PasswordGenerator.h"

namespace cofrix::device {

namespace {

constexpr int kIconButtonWidth = 100;
// What a box keeps however long the labels beside it are; the labels give way instead.
constexpr int kMinBoxWidth = 100;
constexpr int kGenerateIconSize = 16;

}  // namespace

ItemDetailsPage::ItemDetailsPage(ItemRecord& record, DeviceStore& store, bool isNew,
                                 const ImageList& images, QWidget* parent)
    : ItemPage(record, store, isNew, parent), m_images(images) {
    setObjectName(QStringLiteral("ItemDetailsPage"));
}

void ItemDetailsPage::OnCreate() {
    m_typeList = new QComboBox(this);
    m_typeList->setObjectName(QStringLiteral("box1009"));
    m_description = MakeBox(1006, static_cast<int>(kDescCharLen));
    m_info1Label = new ElidedLabel(this);
    m_info1Label->setObjectName(QStringLiteral("label1012"));
    m_info1 = MakeBox(1020, static_cast<int>(kInfoCharLen));
    m_info2Label = new ElidedLabel(this);
    m_info2Label->setObjectName(QStringLiteral("label1013"));
    m_info2 = MakeBox(1021, static_cast<int>(kInfoCharLen));
    m_iconButton = new IconButton(m_images, true, this);
    m_iconButton->setFixedWidth(kIconButtonWidth);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setVerticalSpacing(4);
    grid->setHorizontalSpacing(6);
    const auto row = [&](int at, QWidget* label, QWidget* control) {
        grid->addWidget(label, at, 0);
        grid->addWidget(control, at, 1, Qt::AlignLeft);
        control->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    };
    row(0, new QLabel(QStringLiteral("Type:"), this), m_typeList);
    // Cut like the field labels when the system font is large, so the type list keeps its
    // width.
    row(1, new ElidedLabel(QStringLiteral("Description:"), this), m_description);
    row(2, m_info1Label, m_info1);
    row(3, m_info2Label, m_info2);
    m_generators[0] = MakeGenerateButton(0);
    m_generators[1] = MakeGenerateButton(1);
    grid->addWidget(m_generators[0], 2, 2);
    grid->addWidget(m_generators[1], 3, 2);
    // The type list keeps the width of its longest entry on its own.
    for (QLineEdit* box : {m_description, m_info1, m_info2}) {
        box->setMinimumWidth(kMinBoxWidth);
    }
    grid->addWidget(new QLabel(QStringLiteral("Icon:"), this), 4, 0);
    grid->addWidget(m_iconButton, 4, 1, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);

    // Every picture of the tree is offered, in order.
    m_iconButton->OfferAll(Record().wIcon);

    for (int type = 0; type < kNumTypes; ++type) {
        m_typeList->addItem(ItemTypeName(type));
    }
    // A type this program does not know shows no selection and is kept.
    m_typeList->setCurrentIndex(Record().wType < kNumTypes ? Record().wType : -1);
    UpdateLabels();
    connect(m_typeList, &QComboBox::currentIndexChanged, this, &ItemDetailsPage::UpdateLabels);

    if (!IsNew()) {
        m_description->setText(Decrypt(Record().mDesc.data(), Record().mDesc.size()));
        m_info1->setText(Decrypt(Record().mInfo[0].data(), kInfoLen));
        m_info2->setText(Decrypt(Record().mInfo[1].data(), kInfoLen));
    }
    m_description->setFocus(Qt::OtherFocusReason);
}

int ItemDetailsPage::SelectedType() const {
    return m_typeList->currentIndex() >= 0 ? m_typeList->currentIndex() : Record().wType;
}

void ItemDetailsPage::UpdateLabels() {
    const int type = SelectedType();
    m_info1Label->setText(FieldLabel(Store(), type, 0));
    m_info2Label->setText(FieldLabel(Store(), type, 1));
    for (int field = 0; field < static_cast<int>(m_generators.size()); ++field) {
        // Only where the type keeps a secret; elsewhere the box has the row to itself.
        m_generators[static_cast<std::size_t>(field)]->setVisible(IsMaskedField(type, field));
    }
}

QToolButton* ItemDetailsPage::MakeGenerateButton(int field) {
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("generate%1").arg(field));
    button->setIcon(QIcon(QStringLiteral(":/device/icons/generate.svg")));
    button->setIconSize(QSize(kGenerateIconSize, kGenerateIconSize));
    button->setToolTip(QStringLiteral("New password; hold for its length and characters"));
    button->setAccessibleName(QStringLiteral("Generate"));
    // No menu arrow: beside the box it would not fit 240 pixels. Tap-and-hold offers the menu.
    button->setAutoRaise(true);
    button->setFixedWidth(kGenerateIconSize + 6);
    // As tall as a finger needs; the width stays, for the boxes beside it at 240 pixels.
    button->setMinimumHeight(TargetHeight(button->fontMetrics()));
    button->setFocusPolicy(Qt::TabFocus);
    button->setVisible(false);
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("generateMenu%1").arg(field));
    menu->addAction(QStringLiteral("Generate"), this, [this, field] { GenerateInto(field); });
    menu->addAction(QStringLiteral("Options..."), this, &ItemDetailsPage::EditGeneratorOptions);
    // Held down, the button offers its menu; so does a right click, which must not also
    // generate over what the field holds. A tap generates.
    button->setMenu(menu);
    button->setPopupMode(QToolButton::DelayedPopup);
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(button, &QWidget::customContextMenuRequested, menu, [menu, button](const QPoint& at) {
        // The button sits at the frame's right edge: the menu opens leftwards, inside the frame.
        const QWidget* frame = button->window();
        const int left = frame->mapToGlobal(QPoint(0, 0)).x();
        const int right = left + frame->width() - menu->sizeHint().width();
        const QPoint global = button->mapToGlobal(at);
        menu->popup(QPoint(std::max(left, std::min(global.x(), right)), global.y()));
    });
    connect(button, &QToolButton::clicked, this, [this, field] { GenerateInto(field); });
    return button;
}

bool ItemDetailsPage::GenerateInto(int field) {
    QLineEdit* box = field == 0 ? m_info1 : m_info2;
    std::u16string password;
    if (GeneratePassword(Settings().generator, password) != GenerateStatus::Ok) {
        QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())),
                           QStringLiteral("No password: the random source failed."), box);
        return false;
    }
    // Shown as typed: the user sees what was made and can change it.
    box->setText(QString::fromStdU16String(password));
    SecureWipe(password);
    box->setFocus(Qt::OtherFocusReason);
    return true;
}

void ItemDetailsPage::EditGeneratorOptions() {
    DeviceSettings& settings = Settings();
    GeneratorDlg dialog(settings.generator);
    if (dialog.exec(window()) == QDialog::Accepted) {
        settings.SaveSettings();
    }
}

void ItemDetailsPage::OnKillActive() {
    // The More page labels its fields for the type chosen here.
    Record().wType = static_cast<std::uint16_t>(SelectedType());
}

void ItemDetailsPage::OnApply() {
    ItemRecord& record = Record();
    m_descBlank = m_description->text().isEmpty();
    record.wIcon = m_iconButton->ChosenIcon();
    record.wType = static_cast<std::uint16_t>(SelectedType());
    Encrypt(m_description->text(), record.mDesc.data(), record.mDesc.size());
    Encrypt(m_info1->text(), record.mInfo[0].data(), kInfoLen);
    Encrypt(m_info2->text(), record.mInfo[1].data(), kInfoLen);
    if (IsNew()) {
        // Valid empty fields even when the More page is never opened; a More page that was
        // opened applies after this one and writes its own.
        for (std::size_t field = 2; field < kNumInfoFields; ++field) {
            Encrypt(QString(), record.mInfo[field].data(), kInfoLen);
        }
    }
}

}  // namespace cofrix::device
