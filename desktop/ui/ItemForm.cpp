#include "desktop/ui/ItemForm.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

#include "desktop/app/AppRes.h"
#include "desktop/app/Configs.h"
#include "desktop/app/MsgStrings.h"
#include "desktop/ui/DecryptedText.h"
#include "desktop/ui/ErrorMarker.h"
#include "desktop/ui/GeneratorForm.h"
#include "desktop/ui/IconPicker.h"
#include "desktop/ui/ItemTypes.h"
#include "platform/Clock.h"
#include "platform/NoteEdit.h"
#include "platform/TextLimits.h"
#include "vault/FileTime.h"
#include "vault/PasswordGenerator.h"

namespace cofrix::desktop {

namespace {

constexpr int kMonthsShown = 48;
constexpr int kNoteField = 8;

FileTime ToFileTime(const QDateTime& time) {
    return kUnixEpochFileTime + time.toMSecsSinceEpoch() * 10'000;
}

}  // namespace

QString ItemForm::DateSeparator(const QLocale& locale) {
    // The first run of punctuation between the fields of the short date pattern.
    const QString pattern = locale.dateFormat(QLocale::ShortFormat);
    QString separator;
    bool inQuote = false;
    bool afterField = false;
    for (const QChar c : pattern) {
        if (c == u'\'') {
            inQuote = !inQuote;
            continue;
        }
        if (!inQuote && c.isLetter()) {
            if (afterField && !separator.trimmed().isEmpty()) {
                return separator.trimmed();
            }
            afterField = true;
            separator.clear();
            continue;
        }
        if (afterField) {
            separator += c;
        }
    }
    return QStringLiteral("/");
}

QStringList ItemForm::MonthList(QDate today, const QLocale& locale) {
    const QString separator = DateSeparator(locale);
    QStringList months;
    QDate month(today.year(), today.month(), 1);
    for (int i = 0; i < kMonthsShown - today.month(); ++i) {
        months << QStringLiteral("%1%2%3")
                      .arg(month.month(), 2, 10, QChar(u'0'))
                      .arg(separator)
                      .arg(month.year(), 4, 10, QChar(u'0'));
        month = month.addMonths(1);
    }
    return months;
}

ItemForm::ItemForm(DataStore& store, std::shared_ptr<DataItem> item, const platform::Clock& clock,
                   Configs& configs, QWidget* parent)
    : QDialog(parent), Store(store), AItem(std::move(item)), clock_(clock), configs_(configs) {
    setWindowTitle(QStringLiteral("Item..."));
    setModal(true);
    BuildWindow();

    picker_->FillTreeIcons();
    date_->addItems(MonthList(clock_.now().date(), QLocale()));
    // The months are offered, not chosen: a new item has no expiry until the user picks one.
    date_->setCurrentIndex(-1);
    date_->clearEditText();
    type_->setCurrentIndex(0);
    picker_->SelectIcon(kDefaultIcon);
    LoadType(0);
    if (AItem) {
        FillFromRecord();
    }
    connect(type_, &QComboBox::currentIndexChanged, this, &ItemForm::LoadType);
    boxes_[0]->setFocus();
}

ItemForm::~ItemForm() = default;

void ItemForm::BuildWindow() {
    type_ = new QComboBox(this);
    type_->addItems(ItemTypeNames());
    picker_ = new IconPicker(this);

    for (std::size_t field = 0; field < boxes_.size(); ++field) {
        if (field == 3) {
            date_ = new QComboBox(this);
            date_->setEditable(true);
            date_->setInsertPolicy(QComboBox::NoInsert);
            date_->setMaxVisibleItems(12);
            boxes_[field] = date_->lineEdit();
        } else {
            boxes_[field] = new QLineEdit(this);
        }
        platform::LimitText(boxes_[field], field == 0 ? static_cast<int>(DataItem::DescCharLen)
                                                      : static_cast<int>(DataItem::InfoCharLen));
        // The date list's own box must leave room for the list's arrow.
        (field == 3 ? static_cast<QWidget*>(date_) : boxes_[field])->setMinimumWidth(170);
        labels_[field] = new QLabel(this);
        labels_[field]->setBuddy(field == 3 ? static_cast<QWidget*>(date_) : boxes_[field]);
        if (field != 0 && field != 3) {
            generators_[field] = MakeGenerateButton(static_cast<int>(field));
        }
    }
    labels_[0]->setText(AppRes::Text(u"Gen0"));
    marker_ = new ErrorMarker(boxes_[0], AppRes::Text(u"NoDesc"), this);

    note_ = new platform::NoteEdit(kMaxNote, this);
    note_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    note_->setFixedHeight(note_->fontMetrics().lineSpacing() * 5 + 10);
    labels_[kNoteField] = new QLabel(QStringLiteral("&Note:"), this);
    labels_[kNoteField]->setBuddy(note_);

    auto* typeLabel = new QLabel(QStringLiteral("&Type:"), this);
    typeLabel->setBuddy(type_);
    auto* iconLabel = new QLabel(QStringLiteral("&Icon:"), this);
    iconLabel->setBuddy(picker_);
    auto* firstRow = new QHBoxLayout;
    firstRow->addWidget(typeLabel);
    firstRow->addWidget(type_);
    firstRow->addSpacing(16);
    firstRow->addWidget(iconLabel);
    firstRow->addWidget(picker_);
    firstRow->addStretch(1);

    // Left column: Description, Info1 to Info3; right column: Info4 to Info7.
    auto* fields = new QGridLayout;
    for (int field = 0; field < 8; ++field) {
        const int row = field < 4 ? field : field - 4;
        const int column = field < 4 ? 0 : 4;
        QWidget* box = field == 3 ? static_cast<QWidget*>(date_) : boxes_[field];
        fields->addWidget(labels_[field], row, column);
        fields->addWidget(box, row, column + 1);
        if (generators_[field] != nullptr) {
            fields->addWidget(generators_[field], row, column + 2);
        }
    }
    fields->addWidget(marker_, 0, 2);
    fields->setColumnMinimumWidth(3, 12);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(5, 1);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &ItemForm::OnOk);
    connect(cancel_, &QPushButton::clicked, this, &ItemForm::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(firstRow);
    layout->addSpacing(6);
    layout->addLayout(fields);
    layout->addWidget(labels_[kNoteField]);
    layout->addWidget(note_);
    layout->addWidget(buttons);

    // Tab order: type, icon, the left column, the right column, the note, the buttons.
    QWidget::setTabOrder(type_, picker_);
    QWidget* previous = picker_;
    for (int field = 0; field < 8; ++field) {
        QWidget* box = field == 3 ? static_cast<QWidget*>(date_) : boxes_[field];
        QWidget::setTabOrder(previous, box);
        previous = box;
        if (generators_[field] != nullptr) {
            QWidget::setTabOrder(previous, generators_[field]);
            previous = generators_[field];
        }
    }
    QWidget::setTabOrder(previous, note_);
    QWidget::setTabOrder(note_, ok_);
    QWidget::setTabOrder(ok_, cancel_);
}

void ItemForm::FillFromRecord() {
    const DataItem& item = *AItem;
    if (item.wType >= 0 && item.wType < type_->count()) {
        type_->setCurrentIndex(item.wType);
        LoadType(item.wType);
    }
    picker_->SelectIcon(item.wIcon);
    boxes_[0]->setText(DecryptedText(Store, item.Desc()));
    for (int field = 1; field <= kNumInfoFields; ++field) {
        boxes_[static_cast<std::size_t>(field)]->setText(DecryptedText(Store, item.Info(field)));
    }
    if (item.GetNoteLength() > 0) {
        const QString note = DecryptedText(Store, item.GetInfoNote());
        // A note one character longer than the box takes (written elsewhere) stays whole
        // unless the user edits it.
        note_->SetMaxLength(std::max(kMaxNote, static_cast<int>(note.size())));
        note_->SetNote(note);
    }
}

void ItemForm::LoadType(int type) {
    const auto labels = FieldLabelsFor(type, Store.GetFieldDescriptions());
    for (int field = 1; field <= kNumInfoFields; ++field) {
        labels_[static_cast<std::size_t>(field)]->setText(
            labels[static_cast<std::size_t>(field - 1)]);
        if (QToolButton* button = generators_[static_cast<std::size_t>(field)]) {
            // Hidden, not disabled: a password is offered only where the type keeps one.
            button->setVisible(IsMaskedField(type, field - 1));
        }
    }
}

QToolButton* ItemForm::MakeGenerateButton(int number) {
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("generate%1").arg(number));
    button->setText(QStringLiteral("Generate"));
    button->setToolTip(
        QStringLiteral("Fill with a new random password. The arrow sets its length and "
                       "characters."));
    button->setPopupMode(QToolButton::MenuButtonPopup);
    button->setVisible(false);
    auto* menu = new QMenu(button);
    menu->addAction(QStringLiteral("&Generate"), this, [this, number] { GenerateInto(number); });
    menu->addAction(QStringLiteral("Password &Options..."), this, &ItemForm::EditGeneratorOptions);
    button->setMenu(menu);
    connect(button, &QToolButton::clicked, this, [this, number] { GenerateInto(number); });
    return button;
}

bool ItemForm::GenerateInto(int number) {
    std::u16string password;
    const GenerateStatus status = GeneratePassword(configs_.GetGeneratorOptions(), password);
    QLineEdit* box = boxes_.at(static_cast<std::size_t>(number));
    if (status != GenerateStatus::Ok) {
        QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())),
                           QStringLiteral("No password was made: the system's random source "
                                          "could not be read."),
                           box);
        return false;
    }
    // Shown as typed, so that the user sees what was made and can change it.
    box->setText(QString::fromStdU16String(password));
    SecureWipe(password);
    box->setFocus();
    box->selectAll();
    return true;
}

void ItemForm::EditGeneratorOptions() {
    GeneratorForm form(configs_, this);
    form.exec();
}

void ItemForm::OnOk() {
    if (boxes_[0]->text().isEmpty()) {
        boxes_[0]->setFocus();
        return;
    }
    if (!AItem) {
        AItem = std::make_shared<DataItem>();
    }
    DataItem& item = *AItem;
    // Each field's clear copy is wiped as soon as it is encrypted.
    std::u16string clear = boxes_[0]->text().toStdU16String();
    item.SetDesc(Store.EncryptString(clear, DataItem::DescLen));
    SecureWipe(clear);
    for (int field = 1; field <= kNumInfoFields; ++field) {
        clear = boxes_[static_cast<std::size_t>(field)]->text().toStdU16String();
        item.SetInfo(field, Store.EncryptString(clear, DataItem::InfoLen));
        SecureWipe(clear);
    }
    clear = note_->NoteText().toStdU16String();
    const auto length = static_cast<std::int16_t>(clear.size());
    item.SetInfoNote(Store.EncryptString(clear, DataItem::NoteLen), length);
    SecureWipe(clear);
    item.wType = static_cast<std::int16_t>(type_->currentIndex());
    item.wIcon = static_cast<std::int16_t>(picker_->IconNumber());
    item.ModifyDate = ToFileTime(clock_.now());
    accept();
}

}  // namespace cofrix::desktop
