#include "desktop/ui/WebPages.h"

#include <QDesktopServices>

namespace cofrix::desktop {

QString SystemWebLauncher::Open(const QUrl& address) {
    if (!address.isValid() || address.scheme().isEmpty()) {
        return QStringLiteral("\"%1\" is not a web address.").arg(address.toString());
    }
    // The desktop reports no reason of its own when it cannot start a browser.
    if (!QDesktopServices::openUrl(address)) {
        return QStringLiteral("No web browser could be started for %1.")
            .arg(address.toDisplayString());
    }
    return QString();
}

}  // namespace cofrix::desktop
