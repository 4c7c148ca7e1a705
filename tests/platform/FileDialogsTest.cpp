#include "platform/FileDialogs.h"

#include "support/TempDir.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace cofrix::platform {
namespace {

TEST(QtFileFilterTest, TurnsWindowsFiltersIntoQtFilters) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"XML Files (*.xml)|*.xml", "XML Files (*.xml)"},
        {"Cofrix Data File|*.pnd", "Cofrix Data File (*.pnd)"},
        {"XML Files (*.xml)|*.xml|All Files (*.*)|*.*", "XML Files (*.xml);;All Files (*.*)"},
        {"Text|*.txt;*.log", "Text (*.txt *.log)"},
        {"", ""},
    };
    // Labels and patterns alternate between bars. A label that already shows its pattern is kept
    // as it is, one without gets it added, and semicolons between patterns become spaces.
    for (const auto& [windows, qt] : cases) {
        EXPECT_EQ(QtFileFilter(windows), qt) << windows.toStdString();
    }
}

TEST(ScriptedFileDialogsTest, QueuedAnswersAreGivenInOrderAndEveryRequestIsRecorded) {
    ScriptedFileDialogs dialogs;
    dialogs.queueFile(QStringLiteral("/home/u/export.xml"));
    dialogs.queueCancel();
    FileDialogPresenter& presenter = dialogs;

    const FileDialogRequest save{.mode = FileDialogMode::Save,
                                 .folder = QStringLiteral("/home/u/Documents"),
                                 .filter = QStringLiteral("XML Files (*.xml)"),
                                 .defaultSuffix = QStringLiteral("xml")};
    const FileDialogRequest open{.fileName = QStringLiteral("CXData3.pnd"),
                                 .filter = QStringLiteral("Cofrix Data File (*.pnd)"),
                                 .defaultSuffix = QStringLiteral("pnd")};
    EXPECT_EQ(presenter.choose(nullptr, save), QStringLiteral("/home/u/export.xml"));
    EXPECT_EQ(presenter.choose(nullptr, open), std::nullopt);
    // The cancelled request is recorded as well, so requests can outnumber the files chosen.
    EXPECT_EQ(dialogs.requests(), (std::vector<FileDialogRequest>{save, open}));
    EXPECT_EQ(dialogs.pendingAnswers(), 0u);
}

// Without a queued answer the real dialog comes up; a test answers it through the widget.
TEST(ScriptedFileDialogsTest, WithoutAQueuedAnswerTheRealDialogIsShown) {
    test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path().string());
    ScriptedFileDialogs dialogs;
    const FileDialogRequest save{.mode = FileDialogMode::Save,
                                 .caption = QStringLiteral("Export"),
                                 .folder = folder,
                                 .filter = QStringLiteral("XML Files (*.xml)"),
                                 .defaultSuffix = QStringLiteral("xml")};

    // Queued before choose, which blocks until the dialog closes; the lambda then runs in the
    // dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Export"));
        dialog->selectFile(QStringLiteral("my-export"));
        // QFileDialog's accept is protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // The name was given without an extension, and the request's default suffix supplied ".xml".
    EXPECT_EQ(dialogs.choose(nullptr, save), folder + QStringLiteral("/my-export.xml"));

    // Closing the window counts as cancelling, so choose returns no path.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(dialogs.choose(nullptr, save), std::nullopt);
    EXPECT_EQ(dialogs.requests().size(), 2u);
}

}  // namespace
}  // namespace cofrix::platform
