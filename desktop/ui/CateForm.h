#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace cofrix::desktop {

class ErrorMarker;
class IconPicker;

// Edits a category's name and icon. The caller sets CateName and iIcon before showing it and
// reads them back after OK.
class CateForm : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMaxName = 63;

    explicit CateForm(QWidget* parent = nullptr);

    QString CateName;
    int iIcon = 0;

    [[nodiscard]] QLineEdit* NameBox() const { return m_name; }
    [[nodiscard]] IconPicker* Picker() const { return m_picker; }
    [[nodiscard]] ErrorMarker* Marker() const { return m_marker; }
    [[nodiscard]] QPushButton* OkButton() const { return m_ok; }
    [[nodiscard]] QPushButton* CancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnOk();

    QLineEdit* m_name;
    IconPicker* m_picker;
    ErrorMarker* m_marker;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_opened = false;
};

}  // namespace cofrix::desktop
