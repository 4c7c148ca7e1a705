#pragma once

#include <QFont>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace cofrix {
class DataItem;
}  // namespace cofrix

namespace cofrix::device {

class DeviceStore;

// The lower part of the main screen: the seven fields of the selected item, one "label
// value" line each with the secret field masked while passwords are hidden, or the number of
// items of the selected category, over a blue gradient. A line too long for the width is cut
// with "...": the label first, down to a share of the width, then the value; a tap on a cut
// line shows it whole. Each line is as tall as a finger needs for its tap-and-hold, so the
// pane asks for the height of all its lines and is scrolled where the screen has less.
class DetailPane : public QWidget {
    Q_OBJECT

public:
    static inline const QColor kTopColour{242, 245, 253};
    static inline const QColor kBottomColour{162, 187, 245};
    static inline const QColor kTextColour{0, 0, 128};
    static inline const QString kMask = QStringLiteral("****************");

    DetailPane(const DeviceStore& store, const QFont& font, QWidget* parent);

    // What to show; the pane shares the record with the tree until it shows another.
    void ShowNothing();
    void ShowCount(int count);
    void ShowRecord(std::shared_ptr<const DataItem> record);

    // Hides or reveals the secret field and repaints.
    void ShowPasswords(bool show);
    [[nodiscard]] bool HidesPasswords() const { return m_hidePwd; }

    // The text lines the pane shows, top to bottom, whole.
    [[nodiscard]] QStringList Lines() const;
    // The same lines as drawn at the pane's width.
    [[nodiscard]] QStringList DrawnLines() const;

    // The field (0 for Info1) whose line is at a point of the pane, or -1.
    [[nodiscard]] int FieldAt(QPoint point) const;
    // A field's value in clear, masked or not, for the clipboard; the caller wipes it.
    [[nodiscard]] QString Value(int field) const;

    // The height of one line, and of the rule and every line together.
    [[nodiscard]] int LineHeight() const { return m_lineHeight; }
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] QSize sizeHint() const override { return minimumSizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Line {
        QString label;  // empty for the count
        QString value;
    };
    void Show(std::shared_ptr<const DataItem> record, int count);
    [[nodiscard]] QList<Line> Content() const;
    [[nodiscard]] QString Drawn(const Line& line) const;
    // A field of the record shown, decrypted.
    [[nodiscard]] QString FieldText(int field) const;

    const DeviceStore& m_store;
    std::shared_ptr<const DataItem> m_record;
    int m_count = -1;
    QFont m_font;
    int m_lineHeight;
    bool m_hidePwd = true;
};

}  // namespace cofrix::device
