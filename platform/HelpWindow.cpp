#include "platform/HelpWindow.h"

#include "platform/BringToFront.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace cofrix::platform {

HelpWindow::HelpWindow(const QString& pagesRoot, const QString& title, QWidget* owner)
    : QWidget(owner, Qt::Window), m_pagesRoot(pagesRoot), m_browser(new QTextBrowser(this)) {
    setWindowTitle(title);
    m_browser->setOpenExternalLinks(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_closeButton = buttons->button(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    // A window without a frame of its own (a phone, no window manager) still closes by key.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(4);
    layout->addWidget(m_browser, 1);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(4, 0, 4, 0);
    row->addWidget(buttons);
    layout->addLayout(row);
    resize(640, 480);
}

bool HelpWindow::showTopic(const QString& topic) {
    const qsizetype hash = topic.indexOf(u'#');
    const QString page = hash < 0 ? topic : topic.left(hash);
    const QString filePath = m_pagesRoot + u'/' + page;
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
    m_browser->setSource(url);
    // Asked for from a modal dialog, the help must stand above it and take input: a window
    // below a modal dialog can be neither read nor closed.
    const QWidget* modal = QApplication::activeModalWidget();
    const bool aboveModal = modal != nullptr && modal != this;
    const Qt::WindowModality wanted = aboveModal ? Qt::ApplicationModal : Qt::NonModal;
    if (modal != this && windowModality() != wanted) {
        hide();
        setWindowModality(wanted);
    }
    BringToFront(this);
    return true;
}

}  // namespace cofrix::platform
