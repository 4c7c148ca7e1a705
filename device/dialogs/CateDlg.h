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

    void SetName(const QString& name) { name_ = name; }
    void SetIcon(std::uint16_t icon) { icon_ = icon; }
    const QString& Name() const { return name_; }
    std::uint16_t Icon() const { return icon_; }

    QLineEdit* NameBox() const { return nameBox_; }
    IconButton* IconChooser() const { return iconButton_; }

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    QString name_;
    std::uint16_t icon_ = 0;
    QLineEdit* nameBox_;
    IconButton* iconButton_;
};

}  // namespace cofrix::device
