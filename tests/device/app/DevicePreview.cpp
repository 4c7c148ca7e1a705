// Opens one of the handheld program's dialogs on a real display and saves a picture of the
// screen, for looking at the layout: device_preview NAME OUT.png
#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <map>

#include "device/app/DeviceDialog.h"
#include "device/controls/IconButton.h"
#include "device/controls/IconPickerDlg.h"
#include "device/controls/ImageList.h"

namespace {

using namespace cofrix::device;

// Saves the screen once the modal window that comes up has been drawn, then closes it.
void ShootNextModal(const QString& out) {
    QTimer::singleShot(700, [out] {
        QWidget* modal = QApplication::activeModalWidget();
        QApplication::primaryScreen()->grabWindow(0).save(out);
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->done(IDOK);
        }
    });
}

class IconButtonPreview : public DeviceDialog {
public:
    explicit IconButtonPreview(const ImageList& images) : DeviceDialog("Cofrix", false) {
        auto* column = new QVBoxLayout(Body());
        auto* button = new IconButton(images, true, Body());
        button->OfferAll(7);
        column->addWidget(button);
        column->addStretch(1);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        return 2;
    }
    const QString name = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    const ImageList images = MakeTreeImageList();
    std::vector<std::uint16_t> icons;
    for (int i = 0; i < images.Count(); ++i) {
        icons.push_back(static_cast<std::uint16_t>(i));
    }

    QWidget frame;
    frame.setGeometry(0, 0, 240, 320);
    frame.show();

    const std::map<QString, std::function<void()>> previews = {
        {"picker",
         [&] {
             IconPickerDlg picker(icons, images, 12);
             picker.DoModal(&frame);
         }},
        {"iconbutton",
         [&] {
             IconButtonPreview dialog(images);
             dialog.DoModal(&frame);
         }},
    };
    const auto found = previews.find(name);
    if (found == previews.end()) {
        return 2;
    }
    QTimer::singleShot(300, [&] {
        ShootNextModal(out);
        found->second();
        QApplication::quit();
    });
    return QApplication::exec();
}
