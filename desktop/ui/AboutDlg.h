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

    QLabel* VersionLabel() const { return version_; }
    QLabel* Link() const { return link_; }
    QPushButton* OkButton() const { return ok_; }

private:
    QLabel* version_;
    QLabel* link_;
    QPushButton* ok_;
};

}  // namespace cofrix::desktop
