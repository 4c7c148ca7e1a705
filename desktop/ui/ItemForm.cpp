/*
 * Edits one vault record in clear text and writes it back encrypted. The constructor builds the
 * controls, sets the state of a new item and, when a record was given, lets FillFromRecord decrypt
 * it over that state. The chosen type drives LoadType, which renames the fields and shows or hides
 * their generate buttons. OnOk encrypts the boxes into the record through the store and accepts.
 * The parallel arrays of boxes, labels and buttons share one index: 0 for the description and 1 to
 * 7 for Info1 to Info7.
 */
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
// The note's label comes after those of fields 0 to 7; the note has no entry in the arrays of
// boxes and buttons.
constexpr int kNoteField = 8;

// File times count units of 100 nanoseconds, so one millisecond is 10,000 of them. One second
// after the Unix epoch gives kUnixEpochFileTime + 10,000,000.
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
        // An unquoted letter belongs to a field, and repeated letters find an empty separator and
        // pass on. In "dd.MM.yyyy" the first M finds "." and returns it. Quoted letters count as
        // text between fields, and a gap of spaces alone is skipped.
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
    // Reached when no separator stands between two fields, as in "yyyyMMdd".
    return QStringLiteral("/");
}

QStringList ItemForm::MonthList(QDate today, const QLocale& locale) {
    const QString separator = DateSeparator(locale);
    QStringList months;
    // Starting on day 1 keeps each step on a day that every month has.
    QDate month(today.year(), today.month(), 1);
    // The count shrinks as the year goes on, so the list ends in the same month all year. January
    // gives 47 entries and December 36, and both end in November three years later.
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
    : QDialog(parent),
      m_store(store),
      m_aItem(std::move(item)),
      m_clock(clock),
      m_configs(configs) {
    setWindowTitle(QStringLiteral("Item..."));
    setModal(true);
    BuildWindow();

    m_picker->FillTreeIcons();
    m_date->addItems(MonthList(m_clock.now().date(), QLocale()));
    // The months are offered, not chosen: a new item has no expiry until the user picks one.
    m_date->setCurrentIndex(-1);
    m_date->clearEditText();
    m_type->setCurrentIndex(0);
    m_picker->SelectIcon(kDefaultIcon);
    // The type list is not connected yet, so the labels and buttons of type 0 have to be loaded by
    // hand.
    LoadType(0);
    if (m_aItem) {
        FillFromRecord();
    }
    // Connected after filling, so later changes come from the user or from callers; FillFromRecord
    // calls LoadType itself for that reason.
    connect(m_type, &QComboBox::currentIndexChanged, this, &ItemForm::LoadType);
    m_boxes[0]->setFocus();
}

ItemForm::~ItemForm() = default;

void ItemForm::BuildWindow() {
    m_type = new QComboBox(this);
    m_type->addItems(ItemTypeNames());
    m_picker = new IconPicker(this);

    for (std::size_t field = 0; field < m_boxes.size(); ++field) {
        if (field == 3) {
            m_date = new QComboBox(this);
            m_date->setEditable(true);
            m_date->setInsertPolicy(QComboBox::NoInsert);
            m_date->setMaxVisibleItems(12);
            // The date list's inner line edit stands in for Info3, so reading, filling and
            // limiting text need no special case. Layout, buddy and tab order must use m_date
            // itself.
            m_boxes[field] = m_date->lineEdit();
        } else {
            m_boxes[field] = new QLineEdit(this);
        }
        platform::LimitText(m_boxes[field], field == 0 ? static_cast<int>(DataItem::DescCharLen)
                                                       : static_cast<int>(DataItem::InfoCharLen));
        // The date list's own box must leave room for the list's arrow.
        (field == 3 ? static_cast<QWidget*>(m_date) : m_boxes[field])->setMinimumWidth(170);
        m_labels[field] = new QLabel(this);
        m_labels[field]->setBuddy(field == 3 ? static_cast<QWidget*>(m_date) : m_boxes[field]);
        // The description and the date field get no button; their entries stay null, and users of
        // the array check for that.
        if (field != 0 && field != 3) {
            m_generators[field] = MakeGenerateButton(static_cast<int>(field));
        }
    }
    m_labels[0]->setText(AppRes::Text(u"Gen0"));
    m_marker = new ErrorMarker(m_boxes[0], AppRes::Text(u"NoDesc"), this);

    m_note = new platform::NoteEdit(kMaxNote, this);
    m_note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 5 + 10);
    m_labels[kNoteField] = new QLabel(QStringLiteral("&Note:"), this);
    m_labels[kNoteField]->setBuddy(m_note);

    auto* typeLabel = new QLabel(QStringLiteral("&Type:"), this);
    typeLabel->setBuddy(m_type);
    auto* iconLabel = new QLabel(QStringLiteral("&Icon:"), this);
    iconLabel->setBuddy(m_picker);
    auto* firstRow = new QHBoxLayout;
    firstRow->addWidget(typeLabel);
    firstRow->addWidget(m_type);
    firstRow->addSpacing(16);
    firstRow->addWidget(iconLabel);
    firstRow->addWidget(m_picker);
    firstRow->addStretch(1);

    // Left column: Description, Info1 to Info3; right column: Info4 to Info7.
    auto* fields = new QGridLayout;
    for (int field = 0; field < 8; ++field) {
        // Each half of the grid takes a label, a box and a button column, with column 3 as the
        // gap. Field 5 lands in row 1 with its label in column 4, its box in 5 and its button in
        // 6.
        const int row = field < 4 ? field : field - 4;
        const int column = field < 4 ? 0 : 4;
        QWidget* box = field == 3 ? static_cast<QWidget*>(m_date) : m_boxes[field];
        fields->addWidget(m_labels[field], row, column);
        fields->addWidget(box, row, column + 1);
        if (m_generators[field] != nullptr) {
            fields->addWidget(m_generators[field], row, column + 2);
        }
    }
    // The marker takes the button cell of row 0, which is free because the description has no
    // generate button.
    fields->addWidget(m_marker, 0, 2);
    fields->setColumnMinimumWidth(3, 12);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(5, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &ItemForm::OnOk);
    connect(m_cancel, &QPushButton::clicked, this, &ItemForm::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(firstRow);
    layout->addSpacing(6);
    layout->addLayout(fields);
    layout->addWidget(m_labels[kNoteField]);
    layout->addWidget(m_note);
    layout->addWidget(buttons);

    // Tab order: type, icon, the left column, the right column, the note, the buttons.
    QWidget::setTabOrder(m_type, m_picker);
    // Each call links one pair, so the chain has to be built in order. Hidden buttons are linked
    // as well, since a change of type can show them later; Qt passes over them while they are
    // hidden.
    QWidget* previous = m_picker;
    for (int field = 0; field < 8; ++field) {
        QWidget* box = field == 3 ? static_cast<QWidget*>(m_date) : m_boxes[field];
        QWidget::setTabOrder(previous, box);
        previous = box;
        if (m_generators[field] != nullptr) {
            QWidget::setTabOrder(previous, m_generators[field]);
            previous = m_generators[field];
        }
    }
    QWidget::setTabOrder(previous, m_note);
    QWidget::setTabOrder(m_note, m_ok);
    QWidget::setTabOrder(m_ok, m_cancel);
}

void ItemForm::FillFromRecord() {
    const DataItem& item = *m_aItem;
    // A type number the list lacks leaves the list and labels at type 0, as the constructor set
    // them.
    if (item.wType >= 0 && item.wType < m_type->count()) {
        m_type->setCurrentIndex(item.wType);
        LoadType(item.wType);
    }
    m_picker->SelectIcon(item.wIcon);
    m_boxes[0]->setText(DecryptedText(m_store, item.Desc()));
    for (int field = 1; field <= kNumInfoFields; ++field) {
        m_boxes[static_cast<std::size_t>(field)]->setText(DecryptedText(m_store, item.Info(field)));
    }
    if (item.GetNoteLength() > 0) {
        const QString note = DecryptedText(m_store, item.GetInfoNote());
        // A note one character longer than the box takes (written elsewhere) stays whole
        // unless the user edits it.
        m_note->SetMaxLength(std::max(kMaxNote, static_cast<int>(note.size())));
        m_note->SetNote(note);
    }
}

void ItemForm::LoadType(int type) {
    const auto labels = FieldLabelsFor(type, m_store.GetFieldDescriptions());
    // Fields count from 1, but the labels and IsMaskedField count from 0, hence the field - 1.
    // Text already in the boxes is not touched when the type changes.
    for (int field = 1; field <= kNumInfoFields; ++field) {
        m_labels[static_cast<std::size_t>(field)]->setText(
            labels[static_cast<std::size_t>(field - 1)]);
        if (QToolButton* button = m_generators[static_cast<std::size_t>(field)]) {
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
    // A click on the main part generates at once, and the arrow opens the menu.
    button->setPopupMode(QToolButton::MenuButtonPopup);
    // Starts hidden; LoadType shows it when the current type masks this field.
    button->setVisible(false);
    // setMenu does not take ownership, so the button is made the menu's parent and deletes it.
    auto* menu = new QMenu(button);
    menu->addAction(QStringLiteral("&Generate"), this, [this, number] { GenerateInto(number); });
    menu->addAction(QStringLiteral("Password &Options..."), this, &ItemForm::EditGeneratorOptions);
    button->setMenu(menu);
    connect(button, &QToolButton::clicked, this, [this, number] { GenerateInto(number); });
    return button;
}

bool ItemForm::GenerateInto(int number) {
    std::u16string password;
    // The options are read at each press, so a change made in the options dialog counts for the
    // next password.
    const GenerateStatus status = GeneratePassword(m_configs.GetGeneratorOptions(), password);
    QLineEdit* box = m_boxes.at(static_cast<std::size_t>(number));
    // On failure the box keeps its former text, and the reason appears just below it.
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
    // With the whole password selected, typing replaces it and a copy takes all of it.
    box->selectAll();
    return true;
}

// The options dialog stores its own result, so the return value is not needed. Options confirmed
// there remain even if this item is then cancelled.
void ItemForm::EditGeneratorOptions() {
    GeneratorForm form(m_configs, this);
    form.exec();
}

void ItemForm::OnOk() {
    // An empty description keeps the dialog open, and the check comes before any write, so the
    // record is still unchanged. A description of spaces passes.
    if (m_boxes[0]->text().isEmpty()) {
        m_boxes[0]->setFocus();
        return;
    }
    if (!m_aItem) {
        // Made only now, so GetItem returns null for a new item that was cancelled.
        m_aItem = std::make_shared<DataItem>();
    }
    // This is the caller's own shared record, so the writes below show there without copying
    // anything back.
    DataItem& item = *m_aItem;
    // Each field's clear copy is wiped as soon as it is encrypted.
    std::u16string clear = m_boxes[0]->text().toStdU16String();
    item.SetDesc(m_store.EncryptString(clear, DataItem::DescLen));
    SecureWipe(clear);
    for (int field = 1; field <= kNumInfoFields; ++field) {
        clear = m_boxes[static_cast<std::size_t>(field)]->text().toStdU16String();
        item.SetInfo(field, m_store.EncryptString(clear, DataItem::InfoLen));
        SecureWipe(clear);
    }
    clear = m_note->NoteText().toStdU16String();
    // Taken before the wipe and counted in UTF-16 units, so a character outside the basic plane
    // counts as two. An empty note gives 0.
    const auto length = static_cast<std::int16_t>(clear.size());
    item.SetInfoNote(m_store.EncryptString(clear, DataItem::NoteLen), length);
    SecureWipe(clear);
    // The position in the list is the type number, so the list must keep the order of the numbers.
    item.wType = static_cast<std::int16_t>(m_type->currentIndex());
    item.wIcon = static_cast<std::int16_t>(m_picker->IconNumber());
    item.ModifyDate = ToFileTime(m_clock.now());
    accept();
}

}  // namespace cofrix::desktop
