#pragma once

#include <cstdint>
#include <vector>

#include "device/shell/DeviceDialog.h"

namespace cofrix::device {

class IconList;
class ImageList;

// The full list of offered icons, full screen. A tap on an icon chooses it; OK chooses the
// selected one. There is no Cancel: the picker always ends with a position.
class IconPickerDlg : public DeviceDialog {
    Q_OBJECT

public:
    IconPickerDlg(const std::vector<std::uint16_t>& icons, const ImageList& images, int position);

    int Position() const { return position_; }
    IconList* List() const { return list_; }

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    void OnIconChosen(int position);

    const std::vector<std::uint16_t>& icons_;
    const ImageList& images_;
    int position_;
    IconList* list_;
};

}  // namespace cofrix::device
