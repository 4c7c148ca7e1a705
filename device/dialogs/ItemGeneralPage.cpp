/*
 * Shows an item's note for editing and the time of its last change as plain text. The controls are
 * filled from the record when they are built: the note is decrypted from its block, and the time
 * label keeps "(New)" for a new item. Confirming writes the note back encrypted together with its
 * length, and that length decides at the next opening whether the block is read at all. The
 * modification time is displayed here but not changed.
 */
#include "device/dialogs/ItemGeneralPage.h"

#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "device/dialogs/DeviceTime.h"
#include "device/store/DeviceStore.h"
#include "platform/NoteEdit.h"

namespace cofrix::device {

QString LastUpdateText(FileTime modified) {
    const QDateTime when = FileTimeToWallClock(modified);
    // The stored time is the handheld's wall clock: no zone is shown for it.
    QString timeFormat = QLocale::system().timeFormat(QLocale::LongFormat);
    // A long format may end or begin with zone letters: "h:mm:ss AP t" becomes "h:mm:ss AP", the
    // space before the letter going with it.
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*$")));
    timeFormat.remove(QRegularExpression(QStringLiteral("^\\s*t+\\s*")));
    return QLocale().toString(when.date(), QLocale::LongFormat) + u' ' +
           QLocale::system().toString(when.time(), timeFormat);
}

ItemGeneralPage::ItemGeneralPage(ItemRecord& record, DeviceStore& store, bool isNew,
                                 QWidget* parent)
    : ItemPage(record, store, isNew, parent) {
    setObjectName(QStringLiteral("ItemGeneralPage"));
}

void ItemGeneralPage::OnCreate() {
    m_note = new platform::NoteEdit(static_cast<int>(kNoteCharLen), this);
    m_note->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    m_note->setObjectName(QStringLiteral("box1018"));
    m_note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_lastUpdate = new QLabel(QStringLiteral("(New)"), this);
    m_lastUpdate->setObjectName(QStringLiteral("label1019"));
    m_lastUpdate->setWordWrap(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(2);
    column->addWidget(new QLabel(QStringLiteral("Note:"), this));
    column->addWidget(m_note, 1);
    column->addWidget(new QLabel(QStringLiteral("Last Update:"), this));
    column->addWidget(m_lastUpdate);

    // Zero length means no note, so the block is left undecrypted and the box stays empty.
    if (Record().iNoteLength > 0) {
        m_note->SetNote(Decrypt(Record().mInfoNote.data(), Record().mInfoNote.size()));
    }
    if (!IsNew()) {
        m_lastUpdate->setText(LastUpdateText(Record().ModifyDate));
    }
}

void ItemGeneralPage::OnApply() {
    ItemRecord& record = Record();
    QString text = m_note->NoteText();
    if (text.isEmpty()) {
        // An empty note is stored as a zeroed block with zero length, not as encrypted empty text.
        record.iNoteLength = 0;
        record.mInfoNote.fill(0);
    } else {
        Encrypt(text, record.mInfoNote.data(), record.mInfoNote.size());
        // Counts UTF-16 units, so a character outside the basic plane adds two.
        record.iNoteLength = static_cast<std::int32_t>(text.size());
    }
}

}  // namespace cofrix::device
