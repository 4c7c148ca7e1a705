#pragma once

#include <QString>

#include <cstdint>

#include "device/shell/DeviceDialog.h"

class QLineEdit;

namespace cofrix::device {

class IconButton;
class ImageList;

// A category's name and icon. It closes only with OK and checks nothing: an empty name comes
// back as such, for the caller to decide.
class CateDlg : public DeviceDialog {
    Q_OBJECT

public:
    // The pictures are borrowed from the caller's tree.
    explicit CateDlg(const ImageList& images);

    void SetName(const QString& name) { m_name = name; }
    void SetIcon(std::uint16_t icon) { m_icon = icon; }
    [[nodiscard]] const QString& Name() const { return m_name; }
    [[nodiscard]] std::uint16_t Icon() const { return m_icon; }

    [[nodiscard]] QLineEdit* NameBox() const { return m_nameBox; }
    [[nodiscard]] IconButton* IconChooser() const { return m_iconButton; }

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    QString m_name;
    std::uint16_t m_icon = 0;
    QLineEdit* m_nameBox;
    IconButton* m_iconButton;
};

}  // namespace cofrix::device
