#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace cofrix::platform {
class FileDialogPresenter;
}

namespace cofrix::desktop {

// Shown when the data file is not where the settings say, or the file given on the command
// line is not there (`missingFile`, named to the user): the user locates an existing file or
// names a new one. It closes after either file dialog, chosen or not.
class ChooseFileForm : public QDialog {
    Q_OBJECT

public:
    explicit ChooseFileForm(platform::FileDialogPresenter& fileDialogs,
                            const QString& missingFile = {}, QWidget* parent = nullptr);

    // The chosen path; empty when the user gave up.
    QString Filename;
    // Whether the path names a file to create.
    bool bNew = false;

    [[nodiscard]] QPushButton* BrowseButton() const { return m_browse; }
    [[nodiscard]] QPushButton* CreateButton() const { return m_create; }
    [[nodiscard]] QLabel* IntroLabel() const { return m_intro; }

private:
    void Choose(bool createNew);

    platform::FileDialogPresenter& m_fileDialogs;
    QString m_missingFile;
    QLabel* m_intro;
    QPushButton* m_browse;
    QPushButton* m_create;
};

}  // namespace cofrix::desktop
