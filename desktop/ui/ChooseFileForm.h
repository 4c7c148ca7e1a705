#pragma once

#include <QDialog>
#include <QString>

class QPushButton;

namespace cofrix::platform {
class FileDialogPresenter;
}

namespace cofrix::desktop {

// Shown when the data file is not where the settings say: the user locates an existing file
// or names a new one. It closes after either file dialog, chosen or not.
class ChooseFileForm : public QDialog {
    Q_OBJECT

public:
    explicit ChooseFileForm(platform::FileDialogPresenter& fileDialogs, QWidget* parent = nullptr);

    // The chosen path; empty when the user gave up.
    QString Filename;
    // Whether the path names a file to create.
    bool bNew = false;

    QPushButton* BrowseButton() const { return browse_; }
    QPushButton* CreateButton() const { return create_; }

private:
    void Choose(bool createNew);

    platform::FileDialogPresenter& fileDialogs_;
    QPushButton* browse_;
    QPushButton* create_;
};

}  // namespace cofrix::desktop
