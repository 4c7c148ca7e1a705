#pragma once

#include <QPushButton>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace cofrix::device {

class ImageList;

// One of the three small buttons at the right of an IconButton, drawn flat: "..." or an
// arrow.
class IconButtonPart : public QPushButton {
    Q_OBJECT

public:
    enum class Shape { More, Down, Up };

    IconButtonPart(Shape shape, QWidget* parent);
    [[nodiscard]] Shape PartShape() const { return m_shape; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape m_shape;
};

// Shows the chosen icon, steps through the offered icons with two arrow buttons or the Up
// and Down keys, and opens the full list with "...". Positions index the offered icons; -1
// is none, which shows an empty icon area.
class IconButton : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMoreId = 173;
    static constexpr int kDownId = 172;
    static constexpr int kUpId = 171;

    // The picture set is borrowed from the caller and must outlive the button.
    IconButton(const ImageList& images, bool stepButtons, QWidget* parent);

    void SetIcons(std::vector<std::uint16_t> icons) { m_icons = std::move(icons); }
    [[nodiscard]] const std::vector<std::uint16_t>& Icons() const { return m_icons; }
    [[nodiscard]] const ImageList& Images() const { return m_images; }

    [[nodiscard]] int Position() const { return m_position; }
    void SetPosition(int position) {
        m_position = position;
        m_kept = position >= 0 ? -1 : m_kept;
    }

    // The offered icons 0 to count - 1 of the picture set, and the position of icon, or none
    // when the icon is not offered.
    void OfferAll(int icon);
    // The icon at the position; 0 for none, as the dialogs store it.
    [[nodiscard]] std::uint16_t ChosenIcon() const;

    [[nodiscard]] IconButtonPart* Part(int id) const;
    // Where the icon is drawn, in widget coordinates.
    [[nodiscard]] QRect IconArea() const;

    // What the arrow buttons and the arrow keys do.
    void StepUp();
    void StepDown();
    // What "..." does: the full list, modally.
    void Browse();

    [[nodiscard]] QSize sizeHint() const override;

signals:
    // The user moved the position.
    void positionChanged(int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Layout {
        QRect more;
        QRect down;
        QRect up;
        QRect icon;
    };
    [[nodiscard]] Layout PartRects() const;
    [[nodiscard]] int ScaleX() const;
    [[nodiscard]] int ScaleY() const;
    void Changed();

    const ImageList& m_images;
    std::vector<std::uint16_t> m_icons;
    int m_position = -1;
    // An icon offered but not in the list (one only the desktop shows): kept until another is
    // picked.
    int m_kept = -1;
    bool m_stepButtons;
    IconButtonPart* m_more;
    IconButtonPart* m_down = nullptr;
    IconButtonPart* m_up = nullptr;
};

}  // namespace cofrix::device
