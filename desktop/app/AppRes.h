#pragma once

#include <optional>

#include <QString>

namespace cofrix::desktop {

// Reads the program's message table by key.
class AppRes {
public:
    // The title of every window and message box of the program.
    static QString Caption() { return QStringLiteral("Desktop Cofrix"); }

    // The message under `name`; absent when the table has no such key.
    [[nodiscard]] static std::optional<QString> GetString(QStringView name);

    // The message under a key the program knows to be in the table.
    static QString Text(QStringView name);
};

}  // namespace cofrix::desktop
