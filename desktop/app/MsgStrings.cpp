/*
 * Holds the program's messages in a table built at compile time and forms the keys of the field
 * labels. MsgStrings hands out the whole table, and the caller searches it. A field's label takes
 * two steps: FieldLabelKey joins the prefix of the item type with the field number, and that key
 * is then looked up like the others. The prefixes, the range of field numbers and the table
 * entries must therefore agree.
 */
#include "desktop/app/MsgStrings.h"

#include <array>

namespace cofrix::desktop {

namespace {

// The position is the item type: 0 is "Gen", 3 is "Login". A changed order would give items the
// labels of another type.
constexpr std::array<std::string_view, 5> kPrefixes = {"Gen", "Credit", "Per", "Login", "Acct"};

// The size must change with the list: a 61st entry does not compile, while too few would leave
// empty entries at the end. Keys should stay unique, since AppRes::GetString takes the first
// match. A {0} is handed out as it stands, not filled in here.
constexpr std::array<MsgString, 60> kTable = {{
    {"Gen0", "&Description:"},
    {"Gen1", "Info &1:"},
    {"Gen2", "Info &2:"},
    {"Gen3", "&Expire On:"},
    {"Gen4", "Info &4:"},
    {"Gen5", "Info &5:"},
    {"Gen6", "Info &6:"},
    {"Gen7", "Info &7:"},
    {"Credit0", "&Description:"},
    {"Credit1", "&Card No:"},
    {"Credit2", "&PIN:"},
    {"Credit3", "&Expire On:"},
    {"Credit4", "Credit &Limit:"},
    {"Credit5", "&Web:"},
    {"Credit6", "&Report Lost:"},
    {"Credit7", "&Service:"},
    {"Per0", "&Description:"},
    {"Per1", "&Card No:"},
    {"Per2", "&PIN:"},
    {"Per3", "&Valid Until:"},
    {"Per4", "Info &4:"},
    {"Per5", "&Web:"},
    {"Per6", "Info &6:"},
    {"Per7", "&Service:"},
    {"Login0", "&Description:"},
    {"Login1", "&User ID:"},
    {"Login2", "&Password:"},
    {"Login3", "&Valid Until:"},
    {"Login4", "Info &4:"},
    {"Login5", "&Web:"},
    {"Login6", "Info &6:"},
    {"Login7", "&Service:"},
    {"Acct0", "&Description:"},
    {"Acct1", "&Account:"},
    {"Acct2", "&PIN:"},
    {"Acct3", "&Opened On:"},
    {"Acct4", "Withdrawal &Limit:"},
    {"Acct5", "&Web:"},
    {"Acct6", "Info &6:"},
    {"Acct7", "&Service:"},
    {"AskDelCate", "Are you sure to delete this category and all its items?"},
    {"AskDelItem", "Are you sure to delete this item?"},
    {"BadNewPwd",
     "The confirmation password does not match your new password.  Please re-enter your new "
     "password."},
    {"BadPwd", "Password is not correct. Please make sure Cap Lock is not on."},
    {"BadXmlFormat", "Please specify a Version attribute in the CofrixItems tag."},
    {"BlankPwd", "Blank password is not allowed. Please enter a password."},
    {"CantDelOne",
     "You cannot delete the last category. Please add a new category before deleting this one."},
    {"CreatePwd", "Create Password..."},
    {"FileCorrupt",
     "Data corruption detected. Changes in this session will not be saved. Please restart "
     "Cofrix."},
    {"AskOpenBackup",
     "The data file could not be read completely. Do you want to open the backup {0} instead?\n\n"
     "The unreadable file is kept beside it, its name ending in \".damaged\"."},
    {"BackupNotOpened", "The backup could not be put in place of the data file: {0}"},
    {"BackupOpened", "The backup was opened; the unreadable file was kept as {0}."},
    {"ReadOnly", "Read only: the data file could not be read completely. Nothing will be saved."},
    {"FileTooOld", "The data file is created by Cofrix version 2.x and is not supported."},
    {"General", "General"},
    {"ModDate", "Modify Date:"},
    {"NoDesc", "Please enter a description."},
    {"NumItems", "Number of Items: {0}"},
    {"WarnExport",
     "Exported data is stored in plain text and NOT encrypted. Click OK to continue."},
    {"XmlFilter", "XML Files (*.xml)|*.xml"},
}};

}  // namespace

// The span points into static storage, so it stays valid for the whole run.
std::span<const MsgString> MsgStrings() {
    return kTable;
}

std::optional<std::string_view> FieldLabelPrefix(int itemType) {
    if (itemType < 0 || itemType >= static_cast<int>(kPrefixes.size())) {
        return std::nullopt;
    }
    return kPrefixes[static_cast<std::size_t>(itemType)];
}

std::optional<QString> FieldLabelKey(int itemType, int field) {
    const auto prefix = FieldLabelPrefix(itemType);
    // kTable has labels 0 to 7 for each of the five types, so a key returned here is in it. Item
    // type 3 and field 2 give "Login2", the label "&Password:"; type 5 or field 8 gives nothing.
    if (!prefix || field < 0 || field > 7) {
        return std::nullopt;
    }
    return QString::fromLatin1(prefix->data(), static_cast<qsizetype>(prefix->size())) +
           QString::number(field);
}

}  // namespace cofrix::desktop
