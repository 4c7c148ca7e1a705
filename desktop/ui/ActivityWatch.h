#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace cofrix::desktop {

// Notices the user at work in one window: a key pressed while the window has the keyboard,
// a mouse button pressed in one of the areas named. Mouse movement alone is no activity,
// nor is anything done in the program's other windows.
class ActivityWatch : public QObject {
    Q_OBJECT

public:
    explicit ActivityWatch(QWidget& window);
    ~ActivityWatch() override;

    void WatchButtonsIn(QWidget* area);

signals:
    void Activity();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool InWatchedArea(const QWidget* widget) const;

    QWidget& m_window;
    QList<QPointer<QWidget>> m_areas;
};

}  // namespace cofrix::desktop
