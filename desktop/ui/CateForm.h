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

    QLineEdit* NameBox() const { return name_; }
    IconPicker* Picker() const { return picker_; }
    ErrorMarker* Marker() const { return marker_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnOk();

    QLineEdit* name_;
    IconPicker* picker_;
    ErrorMarker* marker_;
    QPushButton* ok_;
    QPushButton* cancel_;
    bool opened_ = false;
};

}  // namespace cofrix::desktop
