#pragma once

#include <QString>
#include <QUrl>

namespace cofrix::desktop {

// Opens a web page in the user's browser.
class WebLauncher {
public:
    virtual ~WebLauncher() = default;
    // Empty when the browser was started; otherwise why it was not.
    virtual QString Open(const QUrl& address) = 0;
};

// The desktop's default handler for web addresses.
class SystemWebLauncher final : public WebLauncher {
public:
    QString Open(const QUrl& address) override;
};

}  // namespace cofrix::desktop
