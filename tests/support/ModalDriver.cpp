#include "ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace cofrix::test {

namespace {

// At once, as the dialog starts: a step runs before anything the person could not beat.
constexpr std::chrono::milliseconds kLookInterval{0};

QString NameOf(const QWidget* dialog) {
    return dialog->objectName().isEmpty() ? QString::fromLatin1(dialog->metaObject()->className())
                                          : dialog->objectName();
}

}  // namespace

ModalDriver::ModalDriver() {
    ScheduleNextLook();
}

ModalDriver::ModalDriver(std::initializer_list<Step> steps) : steps_(steps) {
    ScheduleNextLook();
}

ModalDriver::~ModalDriver() = default;

ModalDriver& ModalDriver::Then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
}

void ModalDriver::ScheduleNextLook() {
    // A timer of its own each time: a timer does not fire again inside its own handler, and
    // timers come after the events a step posted, as the code under test expects.
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        timer->deleteLater();
        Look();
    });
    timer->start(kLookInterval);
}

void ModalDriver::Look() {
    ScheduleNextLook();
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible() ||
        std::find(busy_.begin(), busy_.end(), modal) != busy_.end()) {
        return;
    }
    if (steps_.empty()) {
        unexpected_.append(NameOf(modal));
        ADD_FAILURE() << "Unexpected dialog " << NameOf(modal).toStdString()
                      << " came up with no step left to answer it; cancelled";
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
            // Some dialogs have no way to cancel; end them all the same.
            if (dialog->isVisible()) {
                dialog->done(QDialog::Rejected);
            }
        } else {
            modal->close();
        }
        return;
    }
    Step step = std::move(steps_.front());
    steps_.pop_front();
    seen_.append(NameOf(modal));
    busy_.emplace_back(modal);
    step(modal);
    busy_.erase(std::remove(busy_.begin(), busy_.end(), nullptr), busy_.end());
    if (auto it = std::find(busy_.begin(), busy_.end(), modal); it != busy_.end()) {
        busy_.erase(it);
    }
}

void ClickButton(QWidget* dialog, const QString& name) {
    auto* button = dialog->findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

void TypeInto(QWidget* dialog, const QString& boxName, const QString& text) {
    auto* box = dialog->findChild<QLineEdit*>(boxName);
    ASSERT_NE(box, nullptr) << boxName.toStdString();
    QTest::keyClicks(box, text);
}

}  // namespace cofrix::test
