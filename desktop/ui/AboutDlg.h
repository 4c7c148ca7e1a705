#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QUrl;

namespace cofrix::desktop {

// The program's name and version, and a link to the maker's web address.
class AboutDlg : public QDialog {
    Q_OBJECT

public:
    // `open` is asked to open the address when the link is followed.
    AboutDlg(const QString& webAddress, std::function<void(const QUrl&)> open,
             QWidget* parent = nullptr);

    [[nodiscard]] QLabel* VersionLabel() const { return m_version; }
    [[nodiscard]] QLabel* Link() const { return m_link; }
    [[nodiscard]] QPushButton* OkButton() const { return m_ok; }

private:
    QLabel* m_version;
    QLabel* m_link;
    QPushButton* m_ok;
};

}  // namespace cofrix::desktop
