#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace cofrix::device {

// What every dialog of the handheld program has in common: it covers the main window, shows
// its caption with an "ok" button (and "Cancel" where it offers one) in a header row, an
// empty menu bar at the bottom, the dialog font on every control, and help where it offers
// help. A dialog object may run several times; its controls live as long as the object.
class DeviceDialog : public QDialog {
    Q_OBJECT

public:
    // Runs the dialog modally over owner's window, or on its own for none; QDialog::Accepted
    // or QDialog::Rejected.
    int exec(QWidget* owner);
    // Runs over the window the dialog's parent is in, fitted to it as above.
    int exec() override;

    [[nodiscard]] QPushButton* OkButton() const { return m_okButton; }
    [[nodiscard]] QPushButton* CancelButton() const { return m_cancelButton; }
    [[nodiscard]] QLabel* CaptionLabel() const { return m_caption; }
    [[nodiscard]] QWidget* MenuBar() const { return m_menuBar; }

    void accept() override;
    void reject() override;

protected:
    DeviceDialog(const QString& caption, bool hasCancel);

    // Where the dialog's own controls go.
    [[nodiscard]] QWidget* Body() const { return m_body; }

    // The dialog's own set-up at every opening, after the font is set.
    virtual void OnInitDialog() {}
    // OK pressed: true closes the dialog as accepted.
    [[nodiscard]] virtual bool OnOK() { return true; }
    // The help page and anchor this dialog offers, or empty for none.
    [[nodiscard]] virtual QString HelpTopic() const { return {}; }

    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QLabel* m_caption;
    QPushButton* m_okButton;
    QPushButton* m_cancelButton = nullptr;
    QWidget* m_body;
    QWidget* m_menuBar;
};

}  // namespace cofrix::device
