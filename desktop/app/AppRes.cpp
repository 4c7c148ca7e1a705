/*
 * Finds messages by scanning the table from MsgStrings. A missing key gives an empty optional from
 * GetString, but a std::logic_error from Text.
 */
#include "desktop/app/AppRes.h"

#include <stdexcept>

#include "desktop/app/MsgStrings.h"

namespace cofrix::desktop {

std::optional<QString> AppRes::GetString(QStringView name) {
    for (const MsgString& entry : MsgStrings()) {
        // The comparison is case-sensitive: "badpwd" does not find "BadPwd".
        if (name == QLatin1String(entry.key.data(), static_cast<qsizetype>(entry.key.size()))) {
            return QString::fromUtf8(entry.text.data(), static_cast<qsizetype>(entry.text.size()));
        }
    }
    return std::nullopt;
}

QString AppRes::Text(QStringView name) {
    auto text = GetString(name);
    if (!text) {
        throw std::logic_error("no message under key " + name.toString().toStdString());
    }
    return *text;
}

}  // namespace cofrix::desktop
