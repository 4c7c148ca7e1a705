#pragma once

#include <QFont>
#include <QStringList>
#include <QWidget>

namespace cofrix::device {

class DeviceStore;
struct ItemRecord;

// The lower part of the main screen: the seven fields of the selected item, one "label
// value" line each with the secret field masked while passwords are hidden, or the number of
// items of the selected category, over a blue gradient.
class DetailPane : public QWidget {
    Q_OBJECT

public:
    static inline const QColor kTopColour{242, 245, 253};
    static inline const QColor kBottomColour{162, 187, 245};
    static inline const QColor kTextColour{0, 0, 128};
    static inline const QString kMask = QStringLiteral("****************");

    DetailPane(const DeviceStore& store, const QFont& font, QWidget* parent);

    // What to show; the record stays owned by its tree node.
    void ShowNothing();
    void ShowCount(int count);
    void ShowRecord(const ItemRecord* record);

    // Hides or reveals the secret field and repaints.
    void ShowPasswords(bool show);
    bool HidesPasswords() const { return bHidePwd_; }

    // The text lines the pane draws, top to bottom.
    QStringList Lines() const;

    // The field (0 for Info1) whose line is at a point of the pane, or -1.
    int FieldAt(QPoint point) const;
    // A field's value in clear, masked or not, for the clipboard; the caller wipes it.
    QString Value(int field) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const DeviceStore& store_;
    const ItemRecord* record_ = nullptr;
    int count_ = -1;
    QFont font_;
    bool bHidePwd_ = true;
};

}  // namespace cofrix::device
