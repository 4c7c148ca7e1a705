#pragma once

#include <QWidget>

class QPushButton;
class QTextBrowser;

namespace cofrix::platform {

// The program's help viewer: one window showing the HTML help pages shipped with the program,
// reused for every topic and brought to the front whenever a topic is shown, above a modal
// dialog it was asked for from. Its Close button, Escape and Ctrl+W close it.
class HelpWindow : public QWidget {
    Q_OBJECT

public:
    // pagesRoot: a folder, or a resource folder such as ":/help". With an owner the window
    // stays on top of it and closes with it.
    HelpWindow(const QString& pagesRoot, const QString& title, QWidget* owner = nullptr);

    // topic: a page, optionally with an anchor: "Overview.html", "Cofrix.htm#addnew".
    // False, and nothing shown, when the page does not exist.
    [[nodiscard]] bool showTopic(const QString& topic);

    [[nodiscard]] QTextBrowser* browser() const { return m_browser; }
    [[nodiscard]] QPushButton* closeButton() const { return m_closeButton; }

private:
    QString m_pagesRoot;
    QTextBrowser* m_browser;
    QPushButton* m_closeButton = nullptr;
};

}  // namespace cofrix::platform
