#pragma once

#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/BackgroundWork.h"

class QLabel;
class QWidget;

namespace cofrix::device {

class DeviceDialog;

// A line of a dialog that says it is working while a slow job (a key derivation) runs off
// the interface thread. Meanwhile the dialog keeps painting, its buttons are disabled and
// its OK starts nothing: a dialog's OnOK returns early while Busy().
class WorkingNote {
public:
    // line: a label of the dialog that says what is being done meanwhile; what it said
    // before comes back at Reset().
    WorkingNote(DeviceDialog& dialog, QLabel* line) : m_dialog(dialog), m_label(line) {}

    [[nodiscard]] QLabel* Label() const { return m_label; }
    // Controls that take no input while the job runs (greyed, so that it shows).
    void HoldWhileBusy(std::initializer_list<QWidget*> controls);
    [[nodiscard]] bool Busy() const { return m_busy; }

    // Shows text, runs work on a worker thread and returns its result. The buttons stay
    // disabled until Reset(): the dialog usually closes right after.
    template <class Result>
    Result Run(const QString& text, std::function<Result()> work) {
        Begin(text);
        Result result = platform::RunInBackground<Result>(std::move(work));
        m_busy = false;
        return result;
    }

    // At each opening: the line as it was, the buttons enabled.
    void Reset();

private:
    void Begin(const QString& text);

    DeviceDialog& m_dialog;
    QLabel* m_label;
    std::vector<QWidget*> m_held;
    QString m_keptText;
    bool m_keptVisible = false;
    bool m_busy = false;
    bool m_shown = false;
};

}  // namespace cofrix::device
