// Opens one of the handheld program's dialogs on a real display and saves a picture of the
// screen, for looking at the layout: device_preview NAME OUT.png; a NAME ending in "-long"
// fills the dialog with the longest texts it can be given.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <map>
#include <stdexcept>

#include "device/app/CategoryTree.h"
#include "device/app/DetailPane.h"
#include "device/app/DeviceCommands.h"
#include "device/app/FindBar.h"
#include "device/app/MainFrame.h"
#include "device/app/MainView.h"
#include "device/controls/IconButton.h"
#include "device/controls/IconPickerDlg.h"
#include "device/controls/ImageList.h"
#include "device/dialogs/CateDlg.h"
#include "device/dialogs/DeviceAboutDlg.h"
#include "device/dialogs/DeviceTime.h"
#include "device/dialogs/FieldNameDlg.h"
#include "device/dialogs/GeneratorDlg.h"
#include "device/dialogs/ItemSheet.h"
#include "device/dialogs/MoveToDlg.h"
#include "device/dialogs/OptionDlg.h"
#include "device/dialogs/ProtectOfferDlg.h"
#include "device/shell/DeviceDialog.h"
#include "device/shell/DeviceSettings.h"
#include "device/shell/DeviceStrings.h"
#include "device/store/DeviceStore.h"
#include "platform/Clock.h"
#include "platform/MessageBoxes.h"
#include "platform/VaultItemModel.h"
#include "vault/PasswordGenerator.h"

namespace {

using namespace cofrix;
using namespace cofrix::device;

// Saves the screen once the modal window that comes up has been drawn, then closes it.
void ShootNextModal(const QString& out) {
    // The capture is by value because this function returns long before the timer fires. Call it
    // before the window is opened: exec() does not return until the dialog is closed, and this
    // timer, fired by the dialog's own event loop, is what closes it.
    QTimer::singleShot(700, [out] {
        QWidget* modal = QApplication::activeModalWidget();
        // Window 0 is the whole screen, so the picture shows the dialog together with the frame
        // behind it.
        QApplication::primaryScreen()->grabWindow(0).save(out);
        // With no modal window up, the cast of null gives null: the picture is still saved and
        // nothing is closed.
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            // Ends the dialog's exec(), which lets the code that opened it go on to quit the
            // program.
            dialog->done(QDialog::Accepted);
        }
    });
}

// Gives a single icon button a modal dialog of its own, so it can be shown with exec() and shot by
// ShootNextModal() like the other previews.
class IconButtonPreview : public DeviceDialog {
public:
    explicit IconButtonPreview(const ImageList& images) : DeviceDialog("Cofrix", false) {
        auto* column = new QVBoxLayout(Body());
        auto* button = new IconButton(images, true, Body());
        button->OfferAll(7);
        column->addWidget(button);
        // The stretch takes up the height that is left, which keeps the button at the top of the
        // body.
        column->addStretch(1);
    }
};

// A preview text into its block; the texts are chosen to fit.
template <std::size_t N>
void Seal(const DeviceStore& store, std::u16string_view text, std::array<std::uint8_t, N>& block) {
    // N comes from the block itself, so the size limit handed to the store cannot differ from the
    // room there is. A text that does not fit throws, so no picture is made with a field left
    // unwritten.
    if (!store.EncryptString(text, N, block.data())) {
        throw std::invalid_argument("a preview text does not fit its block");
    }
}

// A login item of a fresh vault, every field filled.
std::unique_ptr<ItemRecord> SampleItem(const DeviceStore& store) {
    // The store must have its key before this is called, as each text is encrypted straight into
    // the record.
    auto record = std::make_unique<ItemRecord>();
    Seal(store, u"Webmail", record->mDesc);
    // The position in this list is the field number: entry 4, the host name, goes to mInfo[4].
    // Empty texts are encrypted like the others.
    const char16_t* info[] = {u"alice@example.org", u"s3cret", u"05/2027",     u"",
                              u"mail.example.org",  u"",       u"0800 123 456"};
    for (std::size_t i = 0; i < std::size(info); ++i) {
        Seal(store, info[i], record->mInfo[i]);
    }
    const std::u16string note = u"Recovery codes are in the safe.\nSecond line.";
    Seal(store, note, record->mInfoNote);
    // The length is counted in UTF-16 units before encryption, with the line break as one: 44 for
    // this note.
    record->iNoteLength = static_cast<std::int32_t>(note.size());
    record->wType = 3;
    record->wIcon = 8;
    // A fixed time instead of the current one, so repeated runs give the same picture.
    record->ModifyDate = WallClockToFileTime(QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26)));
    return record;
}

// The widest texts a place can hold: "W" is the widest letter of the dialog font.
QString Widest(std::size_t length) {
    return QString(static_cast<qsizetype>(length), u'W');
}

// longest: every label, the description and every field as long as they can be.
void RunSheet(QWidget& frame, const ImageList& images, int page, bool longest = false) {
    // The folder is declared before the store, so it is removed only after the store is gone.
    QTemporaryDir dir;
    DeviceStore store(dir.path().toStdString());
    // InitCrypto() gives something that tests true on failure, so this branch is the error path.
    // Keying has to come before SampleItem(), which encrypts.
    if (store.InitCrypto(u"pw")) {
        throw std::runtime_error("the preview vault could not be keyed");
    }
    store.InitNewFile();
    auto record = SampleItem(store);
    if (longest) {
        // A reference into the store, so the labels set here are the ones the sheet finds there.
        // Only the labels of the record's own type, 3, are replaced.
        auto& labels = store.FieldDescs()[record->wType];
        // The labels are optional and may be absent; emplace() makes the array that fill() then
        // writes to.
        labels.emplace();
        labels->fill(Widest(kInfoCharLen).toStdU16String());
        Seal(store, Widest(kDescCharLen).toStdU16String(), record->mDesc);
        // Overwrites what SampleItem() sealed, including the fields it left empty. The note keeps
        // its short text.
        for (auto& field : record->mInfo) {
            Seal(store, Widest(kInfoCharLen).toStdU16String(), field);
        }
    }
    ItemSheet sheet;
    // The sheet gets a plain pointer, and the record stays owned here. Being declared later, the
    // sheet is destroyed before the record, the store and the folder.
    sheet.SetItem(images, store, record.get());
    // The page is chosen before exec(), so it is the one on screen when the picture is taken.
    sheet.Tabs()->setCurrentIndex(page);
    sheet.exec(&frame);
}

// The main window over a small vault: "main" as it is, "main-menu" with the tap-and-hold menu
// of an item, "main-locked" at the lock's prompt, "main-find" with the search box narrowing the
// tree and its category selected, "main-copy" with the Copy menu of a value.
int RunMain(const QString& mode, const QString& out) {
    // The frame is declared after the folder, settings, boxes and clock it is given, so it is
    // destroyed first. The handlers below hold references to these locals and to the parameters,
    // which stay valid because the event loop runs inside this function.
    QTemporaryDir documents;
    DeviceSettings settings;
    platform::DialogMessageBoxes boxes;
    platform::SystemClock clock;
    MainFrame frame(settings, boxes, documents.path().toStdString(), clock);
    if (!frame.Create()) {
        return 1;
    }
    frame.move(0, 0);
    frame.show();

    // The folder is new and empty, so a first password has to be chosen before there is a vault to
    // show. The prompt is modal, so a timer looks for it every 50 ms and fills it in from within
    // the prompt's own event loop.
    QTimer answer;
    answer.setInterval(50);
    QObject::connect(&answer, &QTimer::timeout, [&answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->objectName() == QStringLiteral("ChgPwdDlg")) {
            // Stopped before the click, so the timer cannot answer a second time while the click
            // is being handled.
            answer.stop();
            modal->findChild<QLineEdit*>(QStringLiteral("box1004"))->setText(QStringLiteral("pw"));
            modal->findChild<QLineEdit*>(QStringLiteral("box1006"))->setText(QStringLiteral("pw"));
            modal->findChild<QPushButton*>(QStringLiteral("ok"))->click();
        }
    });
    answer.start();

    // The sample data is added only once the vault is open, because Seal() needs the store's key.
    QObject::connect(frame.View(), &MainView::vaultOpened, [&] {
        MainView& view = *frame.View();
        CategoryTree& tree = *view.Tree();
        const DeviceStore& store = view.Store();
        platform::VaultItemModel& model = view.Model();
        // Builds a record with the same seven fields for each item and only its name, type and
        // icon varying, moves it into a shared DataItem and returns the new node.
        const auto item = [&](const QModelIndex& category, const char16_t* name, int type,
                              int icon) {
            auto record = std::make_unique<ItemRecord>();
            Seal(store, name, record->mDesc);
            const char16_t* info[] = {u"4111 1111 1111", u"1234", u"05/2027", u"5000",
                                      u"bank.example",   u"",     u"0800 123"};
            for (std::size_t i = 0; i < std::size(info); ++i) {
                Seal(store, info[i], record->mInfo[i]);
            }
            record->wType = static_cast<std::uint16_t>(type);
            record->wIcon = static_cast<std::uint16_t>(icon);
            return model.InsertItem(category, QString::fromStdU16String(name),
                                    std::make_shared<DataItem>(std::move(*record)));
        };
        // Persistent indexes follow their rows when later inserts move them. These two are used
        // again after more items have gone in and after a delay; web is used at once, so a plain
        // index will do.
        const QPersistentModelIndex cards = model.InsertCategory(QStringLiteral("Cards"), 1);
        const QPersistentModelIndex visa = item(cards, u"Visa", 1, 1);
        item(cards, u"Library card", 2, 7);
        const QModelIndex web = model.InsertCategory(QStringLiteral("Web"), 5);
        item(web, u"Mail", 3, 8);
        tree.expandAll();
        tree.Select(visa);
        // The delay lets the filled window be drawn. The two indexes are copied because this
        // handler has returned by the time the timer fires; view and tree refer to parts of the
        // frame, which is still there.
        QTimer::singleShot(300, [&, visa, cards] {
            if (mode == QStringLiteral("main-menu")) {
                // Set before the menu is opened, so the picture is taken even if the menu keeps
                // control in an event loop of its own. Closing the popup then gives control back.
                QTimer::singleShot(500, [&] {
                    QApplication::primaryScreen()->grabWindow(0).save(out);
                    if (QWidget* popup = QApplication::activePopupWidget()) {
                        popup->close();
                    }
                });
                // The menu position is given in screen coordinates, so the centre of the item's
                // row is mapped from the tree's viewport.
                view.OnContextMenu(tree.viewport()->mapToGlobal(tree.NodeRect(visa).center()));
            } else if (mode == QStringLiteral("main-copy")) {
                QTimer::singleShot(500, [&] {
                    QApplication::primaryScreen()->grabWindow(0).save(out);
                    if (QWidget* popup = QApplication::activePopupWidget()) {
                        popup->close();
                    }
                });
                DetailPane* pane = view.Pane();
                int y = 0;
                // Goes down the pane pixel by pixel to the line of field 1. If there is none, y
                // stops at the pane's height.
                while (y < pane->height() && pane->FieldAt(QPoint(5, y)) != 1) {
                    ++y;
                }
                // Four pixels further down, so the point lies inside the line and not on its upper
                // edge.
                view.OnValueMenu(pane->mapToGlobal(QPoint(60, y + 4)));
            } else if (mode == QStringLiteral("main-find")) {
                view.OnCommand(Command::Find);
                QTest::keyClicks(view.Finder()->Box(), QStringLiteral("card"));
                // The category's count in the pane is that of the items shown.
                tree.Select(cards);
                QTimer::singleShot(300,
                                   [&] { QApplication::primaryScreen()->grabWindow(0).save(out); });
            } else if (mode == QStringLiteral("main-locked")) {
                // The timer goes first here too: the lock's prompt is modal and is closed only by
                // it.
                ShootNextModal(out);
                view.OnCommand(Command::Lock);
            } else {
                // Reached by "main" and by any other name with that beginning that is not handled
                // above.
                QApplication::primaryScreen()->grabWindow(0).save(out);
            }
            // 900 ms is longer than the waits of 300, 500 and 700 ms above, so the picture is
            // saved before the frame closes, whether or not a menu or prompt held control in
            // between.
            QTimer::singleShot(900, [&frame] { frame.close(); });
        });
    });
    QObject::connect(&frame, &MainFrame::closed, [] { QApplication::quit(); });
    return QApplication::exec();
}

}  // namespace

// Exits with 2 for missing arguments or an unknown name and with 1 when the main window cannot be
// created; otherwise with the event loop's result.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        return 2;
    }
    const QString name = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    // Tested by prefix and before the table below, so a preview added to the table must not have a
    // name that begins with "main".
    if (name.startsWith(QStringLiteral("main"))) {
        return RunMain(name, out);
    }
    const ImageList images = MakeTreeImageList();
    std::vector<std::uint16_t> icons;
    for (int i = 0; i < images.Count(); ++i) {
        icons.push_back(static_cast<std::uint16_t>(i));
    }

    // An empty window of 240 by 320 takes the place of the main window as the parent of the
    // dialogs.
    QWidget frame;
    frame.setGeometry(0, 0, 240, 320);
    frame.show();

    // The entries hold references to icons, images and frame, which live until main() returns.
    // Only the chosen one is run, and each blocks until its dialog is closed.
    const std::map<QString, std::function<void()>> previews = {
        {"picker",
         [&] {
             IconPickerDlg picker(icons, images, 12);
             picker.exec(&frame);
         }},
        {"item", [&] { RunSheet(frame, images, 0); }},
        {"item-more", [&] { RunSheet(frame, images, 1); }},
        {"item-general", [&] { RunSheet(frame, images, 2); }},
        {"item-long", [&] { RunSheet(frame, images, 0, true); }},
        {"item-more-long", [&] { RunSheet(frame, images, 1, true); }},
        {"category-long",
         [&] {
             CateDlg dialog(images);
             dialog.SetName(Widest(kDescCharLen));
             dialog.exec(&frame);
         }},
        {"moveto-long",
         [&] {
             Vault vault;
             platform::VaultItemModel model(vault, platform::VaultItemModel::Renamed::StaysPut);
             for (int i = 0; i < 12; ++i) {
                 model.InsertCategory(Widest(kDescCharLen), 3);
             }
             MoveToDlg dialog(model, {}, images);
             dialog.exec(&frame);
         }},
        {"fields-long",
         [&] {
             QTemporaryDir dir;
             DeviceStore store(dir.path().toStdString());
             // Unlike the item sheet's store, this one is not keyed: labels are plain strings and
             // nothing is encrypted here.
             for (auto& labels : store.FieldDescs()) {
                 labels.emplace();
                 labels->fill(Widest(kInfoCharLen).toStdU16String());
             }
             FieldNameDlg dialog(store);
             dialog.exec(&frame);
         }},
        {"category",
         [&] {
             CateDlg dialog(images);
             dialog.SetName(QStringLiteral("Banking"));
             dialog.SetIcon(5);
             dialog.exec(&frame);
         }},
        {"moveto",
         [&] {
             Vault vault;
             platform::VaultItemModel model(vault, platform::VaultItemModel::Renamed::StaysPut);
             const char* names[] = {"Banking", "Cards", "General", "Web sites"};
             // Counts up with each name: Banking gets icon 3, Cards 4, General 5 and Web sites 6.
             int icon = 3;
             for (const char* name : names) {
                 model.InsertCategory(QString::fromUtf8(name), icon++);
             }
             // The names are listed in alphabetical order, so category 1 is Cards whether the
             // model sorts them or keeps the order of insertion.
             const QModelIndex visa = model.InsertItem(
                 model.CategoryIndex(1), QStringLiteral("Visa"), std::make_shared<DataItem>());
             MoveToDlg dialog(model, visa, images);
             dialog.exec(&frame);
         }},
        {"fields",
         [&] {
             QTemporaryDir dir;
             DeviceStore store(dir.path().toStdString());
             FieldNameDlg dialog(store);
             dialog.exec(&frame);
         }},
        {"options",
         [&] {
             DeviceSettings settings;
             OptionDlg dialog(settings);
             dialog.exec(&frame);
         }},
        {"about",
         [&] {
             DeviceAboutDlg dialog;
             dialog.exec(&frame);
         }},
        {"generator-weak",
         [&] {
             PasswordOptions options;
             options.length = 6;
             GeneratorDlg dialog(options);
             dialog.exec(&frame);
         }},
        {"load-failed",
         [&] {
             platform::DialogMessageBoxes boxes;
             boxes.show(&frame, LoadDeviceString(ids::kAppName),
                        texts::LoadFailed(QStringLiteral("CXData3.pnd"),
                                          QStringLiteral("Unable to read beyond the end of the "
                                                         "stream."),
                                          false),
                        QMessageBox::Critical);
         }},
        {"protect-offer",
         [&] {
             ProtectOfferDlg dialog(u"pw", KdfParams{1, 8});
             dialog.exec(&frame);
         }},
        {"iconbutton",
         [&] {
             IconButtonPreview dialog(images);
             dialog.exec(&frame);
         }},
    };
    const auto found = previews.find(name);
    if (found == previews.end()) {
        return 2;
    }
    // Waits until the frame is drawn. The shot is set up before the preview runs, because the
    // preview returns only when the shot has closed its dialog; then the program can quit.
    QTimer::singleShot(300, [&] {
        ShootNextModal(out);
        found->second();
        QApplication::quit();
    });
    return QApplication::exec();
}
