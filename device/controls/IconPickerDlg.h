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

    [[nodiscard]] int Position() const { return m_position; }
    [[nodiscard]] IconList* List() const { return m_list; }

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    void OnIconChosen(int position);

    const std::vector<std::uint16_t>& m_icons;
    const ImageList& m_images;
    int m_position;
    IconList* m_list;
};

}  // namespace cofrix::device
