/*
 * Answers modal dialogs from inside the blocking exec() of the code under test. A zero-interval
 * timer fires in the event loop that exec() runs and looks for a visible modal widget. The widget
 * goes to the front step of the queue or, when that is empty, is recorded as a test failure and
 * closed.
 */
#include "ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace cofrix::test {

ModalDriver::ModalDriver() {
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &ModalDriver::Poll);
    timer_.start();
}

ModalDriver::~ModalDriver() = default;

ModalDriver& ModalDriver::Then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
}

void ModalDriver::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) {
        return;
    }
    if (steps_.empty()) {
        unexpected_.append(modal->objectName());
        ADD_FAILURE() << "Unexpected dialog " << modal->objectName().toStdString();
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->done(2);
        } else {
            modal->close();
        }
    } else {
        // The step leaves the queue before it runs, so Pending() no longer counts it.
        Step step = std::move(steps_.front());
        steps_.pop_front();
        seen_.append(modal->objectName());
        // A dialog that the step opens in turn is answered by the next step.
        step(modal);
    }
}

void ClickButton(QWidget* dialog, const QString& name) {
    auto* button = dialog->findChild<QAbstractButton*>(name);
    // A missing button ends this helper only; the calling step goes on.
    ASSERT_NE(button, nullptr) << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

void TypeInto(QWidget* dialog, const QString& boxName, const QString& text) {
    auto* box = dialog->findChild<QLineEdit*>(boxName);
    ASSERT_NE(box, nullptr) << boxName.toStdString();
    QTest::keyClicks(box, text);
}

}  // namespace cofrix::test
