#include "platform/HelpWindow.h"

#include "platform/BringToFront.h"

#include <QFile>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace cofrix::platform {

HelpWindow::HelpWindow(const QString& pagesRoot, const QString& title, QWidget* owner)
    : QWidget(owner, Qt::Window), pagesRoot_(pagesRoot), browser_(new QTextBrowser(this)) {
    setWindowTitle(title);
    browser_->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(640, 480);
}

bool HelpWindow::showTopic(const QString& topic) {
    const qsizetype hash = topic.indexOf(u'#');
    const QString page = hash < 0 ? topic : topic.left(hash);
    const QString filePath = pagesRoot_ + u'/' + page;
    if (page.isEmpty() || !QFile::exists(filePath)) {
        return false;
    }
    QUrl url;
    if (filePath.startsWith(u':')) {
        url.setScheme(QStringLiteral("qrc"));
        url.setPath(filePath.mid(1));
    } else {
        url = QUrl::fromLocalFile(filePath);
    }
    if (hash >= 0) {
        url.setFragment(topic.mid(hash + 1));
    }
    browser_->setSource(url);
    BringToFront(this);
    return true;
}

}  // namespace cofrix::platform
