/*
 * Turns a tree node into display rows and puts them in a table and a note pane. Describe does the
 * reading and decrypting and returns plain data; Show copies that data into the widgets. The
 * choice to mask is made in Describe, travels in the row's hidden flag and ends as data on the
 * value cell, where ShowsMask reads it back.
 */
#include "desktop/ui/DetailList.h"

#include <QDateTime>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTableWidget>

#include "desktop/app/AppRes.h"
#include "desktop/ui/DecryptedText.h"
#include "desktop/ui/ItemTypes.h"
#include "desktop/ui/VaultTree.h"

namespace cofrix::desktop {

namespace {

constexpr int kMaskLength = 16;
constexpr QChar kMaskChar(0x25CF);
// Marks the value cell showing the mask: a secret could look like the mask itself.
constexpr int kMaskedRole = Qt::UserRole + 1;

// Removes every ampersand: "&Name" becomes "Name", and a doubled "&&" vanishes too.
QString WithoutMnemonics(QString label) {
    return label.remove(u'&');
}

}  // namespace

QString DetailListFiller::Mask() {
    return QString(kMaskLength, kMaskChar);
}

QString DetailListFiller::FormatModifyDate(FileTime time) {
    if (time < 0) {
        return QString();
    }
    // Whole milliseconds since 1970; the data file counts 100-ns ticks since 1601.
    const qint64 msecs = (time - kUnixEpochFileTime) / 10'000;
    // A time one second past kUnixEpochFileTime is 10,000,000 ticks, which the division turns into
    // 1000 ms.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs);
    return local.isValid() ? QLocale().toString(local, QLocale::LongFormat) : QString();
}

NodeDetails DetailListFiller::Describe(const VaultTree& tree, const QModelIndex& node,
                                       const DataStore& store, bool hidePwd) {
    NodeDetails details;
    if (platform::VaultItemModel::IsCategory(node)) {
        // While Find narrows the tree, the items it shows.
        const QModelIndex shownCategory = tree.ToView(node);
        // A category the filter hides has no view index, so it counts 0.
        const int shown = shownCategory.isValid() ? tree.Filter().rowCount(shownCategory) : 0;
        details.rows.push_back(
            {AppRes::Text(u"NumItems").replace(QStringLiteral("{0}"), QString::number(shown)),
             QString()});
        return details;
    }
    // A node that is not a category must have a record, as the pointer is dereferenced unchecked.
    const DataItem& item = *tree.Model().RecordOf(node);
    const auto labels = FieldLabelsFor(item.wType, store.GetFieldDescriptions());
    details.rows.push_back(
        {WithoutMnemonics(DescriptionLabel(item.wType)), DecryptedText(store, item.Desc())});
    // Fields count from 1 but labels from 0, so field 2 takes labels[1].
    for (int field = 1; field <= kNumInfoFields; ++field) {
        const bool masked = field == 2 && hidePwd;
        // The mask is chosen before decrypting, so a hidden secret is never turned into clear text
        // here.
        details.rows.push_back({WithoutMnemonics(labels[static_cast<std::size_t>(field - 1)]),
                                masked ? Mask() : DecryptedText(store, item.Info(field)), masked});
    }
    details.rows.push_back({AppRes::Text(u"ModDate"), FormatModifyDate(item.ModifyDate)});
    if (item.GetNoteLength() > 0) {
        details.note = DecryptedText(store, item.GetInfoNote());
    }
    return details;
}

void DetailListFiller::Clear(QTableWidget& list, QPlainTextEdit& note) {
    list.clearContents();
    list.setRowCount(0);
    note.clear();
}

bool DetailListFiller::ShowsMask(const QTableWidgetItem& cell) {
    return cell.data(kMaskedRole).toBool();
}

void DetailListFiller::Show(QTableWidget& list, QPlainTextEdit& note, const NodeDetails& details) {
    Clear(list, note);
    // The rows must exist before setItem, which needs a valid position; the table then owns the
    // new items.
    list.setRowCount(static_cast<int>(details.rows.size()));
    for (int row = 0; row < list.rowCount(); ++row) {
        const DetailRow& entry = details.rows[static_cast<std::size_t>(row)];
        list.setItem(row, 0, new QTableWidgetItem(entry.name));
        auto* value = new QTableWidgetItem(entry.value);
        value->setData(kMaskedRole, entry.hidden);
        list.setItem(row, 1, value);
    }
    note.setPlainText(details.note);
}

}  // namespace cofrix::desktop
