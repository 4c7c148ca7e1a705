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
    : QToolButton(parent), popup_(new PickerPopup(this)), list_(new FavIconList(popup_)) {
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(16, 16));
    setFixedSize(44, 26);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(list_);
    connect(this, &QToolButton::clicked, this,
            [this] { IsPopupOpen() ? ClosePopup() : OpenPopup(); });
    connect(list_, &FavIconList::IconSelected, this, &IconPicker::OnIconSelected);
}

IconPicker::~IconPicker() = default;

void IconPicker::FillTreeIcons() {
    const qreal ratio = devicePixelRatioF();
    for (int number = 0; number < TreeIcons::Count; ++number) {
        list_->Items().Add(FavIconItem(TreeIcons::Pixmap(number, 20, ratio), number));
    }
}

void IconPicker::SelectIcon(int number) {
    list_->SetSelectedIndex(list_->Items().FindIcon(number));
    ShowSelectedImage();
}

int IconPicker::IconNumber() const {
    const int index = list_->SelectedIndex();
    return index < 0 ? 0 : list_->ExtraData(index);
}

bool IconPicker::IsPopupOpen() const {
    return popup_->isVisible();
}

void IconPicker::OpenPopup() {
    popup_->adjustSize();
    QPoint below = mapToGlobal(QPoint(0, height()));
    if (const QScreen* display = screen()) {
        // Keep the grid on the screen: above the button when there is no room below it.
        const QRect area = display->availableGeometry();
        if (below.y() + popup_->height() > area.bottom()) {
            below.setY(mapToGlobal(QPoint(0, 0)).y() - popup_->height());
        }
        below.setX(std::min(below.x(), area.right() - popup_->width()));
    }
    popup_->move(below);
    popup_->show();
    list_->setFocus();
    const int selected = list_->SelectedIndex();
    if (selected >= 0) {
        list_->EnsureVisible(selected);
    }
}

void IconPicker::ClosePopup() {
    popup_->hide();
}

void IconPicker::OnIconSelected() {
    ClosePopup();
    ShowSelectedImage();
    setFocus();
    emit IconPicked(IconNumber());
}

void IconPicker::ShowSelectedImage() {
    const int index = list_->SelectedIndex();
    setIcon(index < 0 ? QIcon() : QIcon(list_->IconImage(index)));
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
    option.features |= QStyleOptionToolButton::HasMenu;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

}  // namespace cofrix::desktop
