/*
 * Offers two ways on when the data file cannot be found: pick an existing file or name a new one.
 * Both buttons lead to Choose, which differs between them only in the file dialog's mode and the
 * value stored in bNew. One file dialog ends the form, accepted with the path in Filename or
 * rejected without one. The file itself is neither opened nor created here; that is left to the
 * caller.
 */
#include "desktop/ui/ChooseFileForm.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/ui/PasswordBox.h"
#include "platform/FileDialogs.h"

namespace cofrix::desktop {

namespace {

// Puts an explanation and its button side by side in a titled frame. The button arrives as a child
// of the dialog, and adding it to the group's layout makes the group its parent, so it is
// destroyed with the group.
QGroupBox* MakeGroup(const QString& title, const QString& text, QPushButton* button,
                     QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    auto* label = new QLabel(text, group);
    label->setWordWrap(true);
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(label, 1);
    layout->addWidget(button, 0, Qt::AlignVCenter);
    return group;
}

// An empty name means there is no particular file to report, so a general hint is given. Otherwise
// the path is shown with the platform's own separators, for example backslashes on Windows.
QString IntroText(const QString& missingFile) {
    if (missingFile.isEmpty()) {
        return QStringLiteral(
            "Unable to locate the Cofrix data file. If you use Cofrix on a handheld, please make "
            "sure the synchronization folder shared with it is set up and has been "
            "synchronized.");
    }
    return QStringLiteral(
               "The file %1 was not found. It may have been moved or renamed, or not synchronized "
               "yet.\n\nLocate another data file, or create a new vault.")
        .arg(QDir::toNativeSeparators(missingFile));
}

}  // namespace

ChooseFileForm::ChooseFileForm(platform::FileDialogPresenter& fileDialogs,
                               const QString& missingFile, QWidget* parent)
    : QDialog(parent), m_fileDialogs(fileDialogs), m_missingFile(missingFile) {
    setWindowTitle(QStringLiteral("Locate Data File..."));
    setModal(true);
    // Without the close-button hint the title bar offers no way out, but Escape still rejects the
    // dialog, and Filename then stays empty.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    m_browse = new QPushButton(QStringLiteral("Browse..."), this);
    m_create = new QPushButton(QStringLiteral("Create..."), this);
    // Push buttons in a dialog are auto-default, so Enter would press one of them; with this off
    // the user has to pick a button on purpose.
    m_browse->setAutoDefault(false);
    m_create->setAutoDefault(false);
    connect(m_browse, &QPushButton::clicked, this, [this] { Choose(false); });
    connect(m_create, &QPushButton::clicked, this, [this] { Choose(true); });

    m_intro = new QLabel(IntroText(missingFile), this);
    m_intro->setObjectName(QStringLiteral("intro"));
    m_intro->setWordWrap(true);
    // The path can be copied, to look for the file elsewhere.
    m_intro->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* right = new QVBoxLayout;
    right->setSpacing(10);
    right->addWidget(m_intro);
    right->addWidget(MakeGroup(QStringLiteral("Locate File"),
                               QStringLiteral("Locate the file yourself if one was already "
                                              "created, for example by Cofrix on your "
                                              "handheld."),
                               m_browse, this));
    right->addWidget(MakeGroup(QStringLiteral("Create File"),
                               QStringLiteral("Create a new file in a folder of your choice. "
                                              "Choose the synchronization folder shared with "
                                              "your handheld if you want to use the file there "
                                              "too."),
                               m_create, this));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(MakeDialogPicture(this));
    layout->addLayout(right, 1);
    setMinimumWidth(480);
}

void ChooseFileForm::Choose(bool createNew) {
    platform::FileDialogRequest request;
    request.mode = createNew ? platform::FileDialogMode::Save : platform::FileDialogMode::Open;
    // The suggestion when no missing file is known; otherwise that file's own name replaces it
    // below.
    request.fileName = QStringLiteral("CXData3.pnd");
    // Both dialogs start where the missing file was looked for, and a new vault may take its
    // place.
    if (const QFileInfo missing(m_missingFile); !m_missingFile.isEmpty()) {
        // Only the folder has to exist. If /a/b/x.pnd is missing but /a/b is there, the dialog is
        // asked to start in /a/b with x.pnd suggested; if /a/b is gone too, the folder keeps its
        // default and only the name is carried over.
        if (missing.absoluteDir().exists()) {
            request.folder = missing.absolutePath();
        }
        request.fileName = missing.fileName();
    }
    request.filter = platform::QtFileFilter(QStringLiteral("Cofrix Data File|*.pnd"));
    request.defaultSuffix = QStringLiteral("pnd");
    const auto chosen = m_fileDialogs.choose(this, request);
    // An absent or empty result leaves both fields as they were, so bNew says something only when
    // Filename is not empty.
    if (chosen && !chosen->isEmpty()) {
        Filename = *chosen;
        bNew = createNew;
    }
    // Chosen or not, the dialog has done its job; no name means the user gave up.
    if (Filename.isEmpty()) {
        reject();
    } else {
        accept();
    }
}

}  // namespace cofrix::desktop
