#pragma once

namespace cofrix::device::cmd {

// Command numbers of the menu bar, the context menu and the accelerator. Where the string
// table holds a text under the same number, that text is the command's label.
inline constexpr int kExpandAll = 32782;
inline constexpr int kCollapseAll = 32783;
inline constexpr int kChangePassword = 32784;
inline constexpr int kOptions = 32785;
inline constexpr int kNewCategory = 32789;
inline constexpr int kNewItem = 32791;
inline constexpr int kModify = 32793;
inline constexpr int kTogglePassword = 32797;
inline constexpr int kLock = 32799;
inline constexpr int kFieldDescriptions = 32803;
inline constexpr int kAbout = 57664;
inline constexpr int kExit = 57665;
inline constexpr int kMoveTo = 306;
inline constexpr int kCreateCopy = 307;
inline constexpr int kDelete = 308;
inline constexpr int kFind = 32806;
// The detail pane's tap-and-hold menu.
inline constexpr int kCopyValue = 32807;

}  // namespace cofrix::device::cmd
