/*
 * Checks a scripted source of message box answers, which gives out answers queued beforehand and
 * opens a real modal box once none is left. The tests compare its record of requests with what was
 * asked, whichever way a request was answered. Where a real box opens, a timer set up before the
 * call plays the user, since the call does not return until the box is closed.
 */
#include "platform/MessageBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace cofrix::platform {
namespace {

const QString kCaption = QStringLiteral("Desktop Cofrix");

TEST(ScriptedMessageBoxesTest, QueuedAnswersAreGivenInOrderAndEveryBoxIsRecorded) {
    ScriptedMessageBoxes boxes;
    boxes.queueAnswer(QMessageBox::No);
    boxes.queueAnswer(QMessageBox::Yes);
    // Calling through the base interface shows that the scripted boxes can stand wherever a
    // presenter is expected.
    MessageBoxPresenter& presenter = boxes;

    EXPECT_EQ(
        presenter.show(nullptr, kCaption, QStringLiteral("Are you sure to delete this item?"),
                       QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
        QMessageBox::No);
    // The default button is left out here; the expected record below has it as NoButton.
    EXPECT_EQ(presenter.show(nullptr, kCaption, QStringLiteral("second"), QMessageBox::Warning,
                             QMessageBox::Yes | QMessageBox::No),
              QMessageBox::Yes);
    EXPECT_EQ(boxes.pendingAnswers(), 0u);

    const std::vector<MessageBoxRequest> expected = {
        {kCaption, QStringLiteral("Are you sure to delete this item?"), QMessageBox::Question,
         QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
        {kCaption, QStringLiteral("second"), QMessageBox::Warning,
         QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton},
    };
    EXPECT_EQ(boxes.shown(), expected);
}

TEST(ScriptedMessageBoxesTest, WithoutAQueuedAnswerTheRealBoxIsShownModally) {
    ScriptedMessageBoxes boxes;
    QString shownTitle;
    QString shownText;
    // Must be set up before show() blocks. The zero timer fires in the modal box's own event loop,
    // when the box is already the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shownTitle = box->windowTitle();
        shownText = box->text();
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->standardButton(box->defaultButton()), QMessageBox::Cancel);
        // Return presses the default button, so the Cancel result also proves that the requested
        // default, and not Ok, was in effect.
        QTest::keyClick(box, Qt::Key_Return);  // the default button
    });

    EXPECT_EQ(boxes.show(nullptr, kCaption, QStringLiteral("Password is not correct."),
                         QMessageBox::Critical, QMessageBox::Ok | QMessageBox::Cancel,
                         QMessageBox::Cancel),
              QMessageBox::Cancel);
    EXPECT_EQ(shownTitle, kCaption);
    EXPECT_EQ(shownText, QStringLiteral("Password is not correct."));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Password is not correct."));
}

TEST(ScriptedMessageBoxesTest, ABoxWithItsOwnButtonTextsAndACheckBoxAnswersBoth) {
    MessageBoxRequest request{kCaption, QStringLiteral("Protect?"), QMessageBox::Warning,
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes};
    request.buttonTexts = {{QMessageBox::No, QStringLiteral("Not now")}};
    request.checkBoxText = QStringLiteral("Do not ask again");

    // Answered in advance, and as the user answers the real box.
    ScriptedMessageBoxes boxes;
    // The second argument is the check box state to report. This one answer is used up by the
    // first ask(), so the second ask() opens a real box.
    boxes.queueAnswer(QMessageBox::Yes, true);
    const MessageBoxAnswer queued = boxes.ask(nullptr, request);
    EXPECT_EQ(queued.button, QMessageBox::Yes);
    EXPECT_TRUE(queued.checked);

    QString noText;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->checkBox(), nullptr);
        EXPECT_EQ(box->checkBox()->text(), QStringLiteral("Do not ask again"));
        box->checkBox()->setChecked(true);
        // Copied while the box is still open, because the click ends it.
        noText = box->button(QMessageBox::No)->text();
        box->button(QMessageBox::No)->click();
    });
    const MessageBoxAnswer real = boxes.ask(nullptr, request);
    EXPECT_EQ(real.button, QMessageBox::No);
    EXPECT_TRUE(real.checked);
    EXPECT_EQ(noText, QStringLiteral("Not now"));
    // The same request appears twice: once for the queued answer, once for the real box.
    EXPECT_EQ(boxes.shown(), (std::vector<MessageBoxRequest>{request, request}));
}

}  // namespace
}  // namespace cofrix::platform
