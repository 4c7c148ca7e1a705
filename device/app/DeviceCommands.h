#pragma once

#include "device/shell/DeviceStrings.h"

namespace cofrix::device {

// The commands of the menu bar, the tap-and-hold menus and the keyboard.
enum class Command {
    ExpandAll,
    CollapseAll,
    ChangePassword,
    Options,
    NewCategory,
    NewItem,
    Modify,
    TogglePassword,
    Lock,
    FieldDescriptions,
    About,
    Exit,
    MoveTo,
    CreateCopy,
    Delete,
    Find,
    // The detail pane's tap-and-hold menu.
    CopyValue,
};

// Every command, for walking them all.
inline constexpr Command kAllCommands[] = {
    Command::ExpandAll,      Command::CollapseAll,
    Command::ChangePassword, Command::Options,
    Command::NewCategory,    Command::NewItem,
    Command::Modify,         Command::TogglePassword,
    Command::Lock,           Command::FieldDescriptions,
    Command::About,          Command::Exit,
    Command::MoveTo,         Command::CreateCopy,
    Command::Delete,         Command::Find,
    Command::CopyValue,
};

// The string table's number of the command's label in menus and tooltips; 0 for Exit, which
// is only a shortcut.
constexpr int CommandLabelId(Command command) {
    switch (command) {
        case Command::ExpandAll:
            return ids::kExpandAll;
        case Command::CollapseAll:
            return ids::kCollapseAll;
        case Command::ChangePassword:
            return ids::kChangePassword;
        case Command::Options:
            return ids::kOptions;
        case Command::NewCategory:
            return ids::kNewCategory;
        case Command::NewItem:
            return ids::kNewItem;
        case Command::Modify:
            return ids::kModify;
        case Command::TogglePassword:
            return ids::kTogglePassword;
        case Command::Lock:
            return ids::kLock;
        case Command::FieldDescriptions:
            return ids::kFieldDescriptions;
        case Command::About:
            return ids::kAbout;
        case Command::Exit:
            return 0;
        case Command::MoveTo:
            return ids::kMoveTo;
        case Command::CreateCopy:
            return ids::kCreateCopy;
        case Command::Delete:
            return ids::kDelete;
        case Command::Find:
            return ids::kFind;
        case Command::CopyValue:
            return ids::kCopy;
    }
    return 0;
}

// The commands that change the vault: refused while nothing would be saved.
constexpr bool IsEditingCommand(Command id) {
    switch (id) {
        case Command::NewCategory:
        case Command::NewItem:
        case Command::Modify:
        case Command::MoveTo:
        case Command::CreateCopy:
        case Command::Delete:
        case Command::ChangePassword:
        case Command::FieldDescriptions:
            return true;
        default:
            return false;
    }
}

// The commands that add a node and select it.
constexpr bool IsAddingCommand(Command id) {
    return id == Command::NewCategory || id == Command::NewItem || id == Command::CreateCopy;
}

}  // namespace cofrix::device
