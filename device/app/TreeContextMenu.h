#pragma once

#include <QPoint>

#include <optional>

class QWidget;

namespace cofrix::device {

enum class Command;

// The tap-and-hold menu of a tree node, run at a screen position: the command chosen, or none
// when the menu was dismissed. "Move To..." is offered for items only.
[[nodiscard]] std::optional<Command> RunTreeContextMenu(bool isItem, QPoint globalPos,
                                                        QWidget* parent);

// The tap-and-hold menu of a value in the detail pane: true when "Copy" was chosen. An empty
// value has nothing to copy.
[[nodiscard]] bool RunValueMenu(bool hasValue, QPoint globalPos, QWidget* parent);

}  // namespace cofrix::device
