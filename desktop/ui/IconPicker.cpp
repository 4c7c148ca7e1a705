/*
 * Shows a tool button that works like a combo box for pictures: it opens a popup holding a
 * FavIconList and displays the entry chosen there. The list holds the selection, and both the
 * button's image and the icon number are read from it, so no second copy can drift apart.
 * FillTreeIcons must run before SelectIcon, which searches the entries already added. A pick in
 * the list comes back through OnIconSelected, which closes the popup and then reports the number.
 */
#include "desktop/ui/IconPicker.h"

#include <QFrame>
#include <QKeyEvent>
#include <QScreen>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include "desktop/ui/FavIconList.h"
#include "resources/TreeIcons.h"

namespace cofrix::desktop {

namespace {

// The frame the grid drops down in; Escape closes it without a pick.
class PickerPopup : public QFrame {
public:
    explicit PickerPopup(QWidget* owner) : QFrame(owner, Qt::Popup) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        // A click on the icon button while the grid is open only closes it.
        setAttribute(Qt::WA_NoMouseReplay);
    }

protected:
    // Escape is handled here when the focused list passes the key on to its parent. Hiding leaves
    // the selection alone and emits no IconPicked.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            hide();
            return;
        }
        QFrame::keyPressEvent(event);
    }
};

}  // namespace

IconPicker::IconPicker(QWidget* parent)
    : QToolButton(parent), m_popup(new PickerPopup(this)), m_list(new FavIconList(m_popup)) {
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(16, 16));
    setFixedSize(44, 26);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_list);
    connect(this, &QToolButton::clicked, this,
            [this] { IsPopupOpen() ? ClosePopup() : OpenPopup(); });
    connect(m_list, &FavIconList::IconSelected, this, &IconPicker::OnIconSelected);
}

IconPicker::~IconPicker() = default;

void IconPicker::FillTreeIcons() {
    // Pictures are made for the screen ratio in force at this moment, so they are sharp on a
    // scaled display.
    const qreal ratio = devicePixelRatioF();
    for (int number = 0; number < TreeIcons::Count; ++number) {
        m_list->Items().Add(FavIconItem(TreeIcons::Pixmap(number, 20, ratio), number));
    }
}

void IconPicker::SelectIcon(int number) {
    m_list->SetSelectedIndex(m_list->Items().FindIcon(number));
    ShowSelectedImage();
}

int IconPicker::IconNumber() const {
    const int index = m_list->SelectedIndex();
    // Tree pictures are numbered from 0, so a result of 0 can also mean that the first picture is
    // selected.
    return index < 0 ? 0 : m_list->ExtraData(index);
}

bool IconPicker::IsPopupOpen() const {
    return m_popup->isVisible();
}

void IconPicker::OpenPopup() {
    // The popup's width and height are used for placing it below, so its size must be settled
    // first.
    m_popup->adjustSize();
    QPoint below = mapToGlobal(QPoint(0, height()));
    if (const QScreen* display = screen()) {
        // Keep the grid on the screen: above the button when there is no room below it.
        const QRect area = display->availableGeometry();
        // With the button's top at 900, a height of 26 and a grid 200 high, the grid would end at
        // 1126. On an area ending at 1039 it moves to 900 - 200 = 700.
        if (below.y() + m_popup->height() > area.bottom()) {
            below.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        }
        below.setX(std::min(below.x(), area.right() - m_popup->width()));
    }
    m_popup->move(below);
    m_popup->show();
    m_list->setFocus();
    const int selected = m_list->SelectedIndex();
    if (selected >= 0) {
        m_list->EnsureVisible(selected);
    }
}

void IconPicker::ClosePopup() {
    m_popup->hide();
}

void IconPicker::OnIconSelected() {
    ClosePopup();
    ShowSelectedImage();
    setFocus();
    // Emitted last, so that a receiver finds the popup closed and the new picture on the button.
    emit IconPicked(IconNumber());
}

void IconPicker::ShowSelectedImage() {
    const int index = m_list->SelectedIndex();
    setIcon(index < 0 ? QIcon() : QIcon(m_list->IconImage(index)));
}

void IconPicker::keyPressEvent(QKeyEvent* event) {
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if (altDown || event->key() == Qt::Key_F4) {
        OpenPopup();
        return;
    }
    QToolButton::keyPressEvent(event);
}

void IconPicker::paintEvent(QPaintEvent*) {
    // A tool button drawn with a menu indicator: the grid drops down from it.
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The button has no QMenu of its own, so the style draws the arrow only because this flag is
    // added.
    option.features |= QStyleOptionToolButton::HasMenu;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

}  // namespace cofrix::desktop
