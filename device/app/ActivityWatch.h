#pragma once

#include <QObject>

class QWidget;

namespace cofrix::device {

class MainView;

// Turns what happens in the program's windows into pauses and resumes of the lock timer: a
// modal dialog or message box coming up pauses it; the main window becoming active again, or
// the tree taking the focus, resumes it. A dialog or menu going away lets a waiting merge of
// the data file run.
class ActivityWatch : public QObject {
    Q_OBJECT

public:
    ActivityWatch(MainView& view, QWidget* tree);
    ~ActivityWatch() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainView& m_view;
    QWidget* m_tree;
};

}  // namespace cofrix::device
