/*
 * Opens the device dialogs over a 240x320 frame, filled with the widest texts they can be given,
 * and lists whatever does not fit. DialogFit::Run queues one step that calls Faults for the
 * dialog, or for each page in turn if it has tabs, and then ends the run. Faults lets the layouts
 * settle, compares the dialog with the frame and goes through its visible boxes, lists and labels,
 * using WhollyShown to find those that are cut off. Faults are returned as text, so a failing test
 * names the widget and the page.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "VaultRecords.h"
#include "device/controls/IconButton.h"
#include "device/controls/ImageList.h"
#include "device/dialogs/CateDlg.h"
#include "device/dialogs/ChgPwdDlg.h"
#include "device/dialogs/DeviceAboutDlg.h"
#include "device/dialogs/FieldNameDlg.h"
#include "device/dialogs/ItemSheet.h"
#include "device/dialogs/MoveToDlg.h"
#include "device/dialogs/OptionDlg.h"
#include "device/dialogs/ProtectOfferDlg.h"
#include "device/dialogs/UnlockDlg.h"
#include "device/shell/DeviceSettings.h"
#include "device/shell/DeviceStrings.h"
#include "platform/MessageBoxes.h"
#include "platform/VaultItemModel.h"
#include "support/ModalDriver.h"

namespace cofrix::device {
namespace {

using cofrix::test::ModalDriver;
using test::KeyedStore;

// Smallest width in pixels at which a text box still passes. A narrower one is reported even if it
// is wholly inside the dialog.
constexpr int kUsableBoxWidth = 80;

// The widest texts each place can hold: "W" is the widest letter of the dialog font.
QString Widest(std::size_t length) {
    return QString(static_cast<qsizetype>(length), u'W');
}

// Layout runs on posted requests, a page's own before its parents'.
void Settle() {
    // The null receiver means the requests of all widgets are handled, and the event type leaves
    // other queued events alone. Geometry read before this may be that of an earlier layout.
    for (int pass = 0; pass < 5; ++pass) {
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

// Whether the widget is whole inside every widget that holds it, up to the dialog, and the
// dialog inside the frame.
bool WhollyShown(const QWidget* widget, const QWidget* dialog) {
    // Checking the direct parent alone would not do: a label may fit its page while the page
    // sticks out of the tab widget. In a holder 240 wide, a widget at x 150 that is 100 wide ends
    // at 249 and fails.
    for (const QWidget* holder = widget->parentWidget(); holder != nullptr;
         holder = holder->parentWidget()) {
        const QRect there(widget->mapTo(holder, QPoint(0, 0)), widget->size());
        if (!holder->rect().contains(there)) {
            return false;
        }
        if (holder == dialog) {
            return true;
        }
    }
    // Reached when the dialog is not among the ancestors, so a widget from another window counts
    // as not shown.
    return false;
}

// Falls back to the class name, so that a widget without an object name can still be told apart in
// a failure message.
QString Name(const QWidget* widget) {
    return widget->objectName().isEmpty() ? QString::fromUtf8(widget->metaObject()->className())
                                          : widget->objectName();
}

// What does not fit in the dialog as it is shown over a 240x320 frame.
QStringList Faults(QWidget* dialog, const QRect& frame) {
    Settle();
    QStringList faults;
    // Both are top-level windows, so the two geometries are in screen coordinates and can be
    // compared directly.
    if (dialog->geometry() != frame) {
        faults << QStringLiteral("dialog at %1,%2 %3x%4")
                      .arg(dialog->x())
                      .arg(dialog->y())
                      .arg(dialog->width())
                      .arg(dialog->height());
    }
    // Shrunk below what the controls need, the layout would overlap or clip them.
    const QSize needed = dialog->layout()->minimumSize();
    // This can fail although the geometry above is right, because a dialog held to its frame may
    // still have a layout that asks for more.
    if (needed.width() > frame.width() || needed.height() > frame.height()) {
        faults << QStringLiteral("needs %1x%2").arg(needed.width()).arg(needed.height());
    }
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("ok"));
    if (ok == nullptr || !ok->isVisible() || !WhollyShown(ok, dialog)) {
        faults << QStringLiteral("ok not shown");
    }
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        // Widgets on tab pages that are not selected are hidden and get their turn when Run
        // selects their page. The window test leaves out children that live in a window of their
        // own, such as a drop-down list.
        if (!child->isVisibleTo(dialog) || child->window() != dialog) {
            continue;
        }
        // Boxes need a usable width, lists need their own minimum, and labels only have to be
        // wholly shown. Other widgets, such as plain containers, are ignored.
        const bool box = qobject_cast<QLineEdit*>(child) || qobject_cast<QPlainTextEdit*>(child);
        const bool list = qobject_cast<QComboBox*>(child) ||
                          qobject_cast<QAbstractItemView*>(child) ||
                          qobject_cast<IconButton*>(child);
        if (!box && !list && !qobject_cast<QLabel*>(child)) {
            continue;
        }
        // The tests form one chain, so a widget is reported at most once. Being cut off comes
        // first, and its width is then not judged.
        if (!WhollyShown(child, dialog)) {
            faults << Name(child) + QStringLiteral(" cut off");
        } else if (box && child->width() < kUsableBoxWidth) {
            faults << Name(child) + QStringLiteral(" %1 px wide").arg(child->width());
        } else if (list && child->width() < child->minimumSizeHint().width()) {
            // These widgets know their own needs, so their size hint is the limit instead of a
            // fixed number.
            faults << Name(child) + QStringLiteral(" squeezed");
        } else if (auto* view = qobject_cast<QListView*>(child);
                   view != nullptr && view->model()->rowCount() > 0 &&
                   view->visualRect(view->model()->index(0, 0)).right() >=
                       view->viewport()->width()) {
            // The first row stands for the rest. QRect::right() is the last column inside the row,
            // so in a viewport 200 wide it may be 199 at most, and 200 already counts as too wide.
            faults << Name(child) + QStringLiteral(" rows wider than the list");
        }
    }
    return faults;
}

// Shared setup: a visible frame the size of a handheld's screen, plus the images and the vault
// that dialogs refer to. Being members, they outlive the dialogs a test creates.
class DialogFit : public ::testing::Test {
protected:
    DialogFit() {
        frame.setGeometry(0, 0, 240, 320);
        frame.show();
    }

    // Runs the dialog over the frame and collects the faults of each of its pages.
    std::map<QString, QStringList> Run(DeviceDialog& dialog) {
        std::map<QString, QStringList> faults;
        ModalDriver driver;
        driver.Then([&](QWidget* d) {
            auto* tabs = d->findChild<QTabWidget*>(QStringLiteral("pages"));
            if (tabs == nullptr) {
                // A dialog without tabs is filed under an empty page name, so the result has an
                // entry either way.
                faults[QString()] = Faults(d, frame.geometry());
            } else {
                for (int page = 0; page < tabs->count(); ++page) {
                    // The page has to be selected before it is measured, because Faults skips
                    // hidden widgets.
                    tabs->setCurrentIndex(page);
                    faults[tabs->tabText(page)] = Faults(d, frame.geometry());
                }
            }
            // Ends the run directly, since not every dialog here has a Cancel button to click.
            static_cast<QDialog*>(d)->done(QDialog::Rejected);
        });
        dialog.exec(&frame);
        return faults;
    }

    QWidget frame;
    ImageList images = MakeTreeImageList();
    KeyedStore vault;
};

TEST_F(DialogFit, EveryDialogKeepsItsControlsInsideTheScreenWithTheLongestTexts) {
    // Every type labels its fields with the longest descriptions it can be given.
    for (auto& labels : vault.store.FieldDescs()) {
        // The labels of a type are optional. emplace creates them first, and then all of them get
        // the widest text.
        labels.emplace();
        labels->fill(Widest(kInfoCharLen).toStdU16String());
    }
    std::array<QString, kNumInfoFields> info;
    info.fill(Widest(kInfoCharLen));
    const auto item = vault.Record(Widest(kDescCharLen), info, Widest(kNoteCharLen), 3, 8);

    Vault tree;
    platform::VaultItemModel model(tree, platform::VaultItemModel::Renamed::StaysPut);
    QModelIndex selected;
    // All twenty names are of full length. If the list needs a vertical scroll bar, the bar
    // narrows the viewport that the row check in Faults measures against.
    for (int i = 0; i < 20; ++i) {
        const QModelIndex category = model.InsertCategory(Widest(kDescCharLen), 3);
        // One item in the first category is enough: it is the entry that the "move to" dialog is
        // asked to move.
        if (i == 0) {
            selected =
                model.InsertItem(category, Widest(kDescCharLen), std::make_shared<DataItem>());
        }
    }
    DeviceSettings settings;
    platform::ScriptedMessageBoxes boxes;

    struct Case {
        const char* name;
        // A factory instead of a finished dialog, so that just one dialog exists at a time and it
        // is built right before its run.
        std::function<std::unique_ptr<DeviceDialog>()> make;
    };
    const Case cases[] = {
        {"item",
         [&]() -> std::unique_ptr<DeviceDialog> {
             auto sheet = std::make_unique<ItemSheet>();
             // The longest record, so its boxes and the type's labels are full at the same time.
             sheet->SetItem(images, vault.store, item.get());
             return sheet;
         }},
        {"new item",
         [&]() -> std::unique_ptr<DeviceDialog> {
             auto sheet = std::make_unique<ItemSheet>();
             // Null stands for a new item. The boxes are empty here, but the widest labels still
             // apply.
             sheet->SetItem(images, vault.store, nullptr);
             return sheet;
         }},
        {"category",
         [&]() -> std::unique_ptr<DeviceDialog> {
             auto dialog = std::make_unique<CateDlg>(images);
             dialog->SetName(Widest(kDescCharLen));
             return dialog;
         }},
        {"move to",
         [&]() -> std::unique_ptr<DeviceDialog> {
             return std::make_unique<MoveToDlg>(model, selected, images);
         }},
        {"field names", [&] { return std::make_unique<FieldNameDlg>(vault.store); }},
        {"options", [&] { return std::make_unique<OptionDlg>(settings); }},
        {"about", [] { return std::make_unique<DeviceAboutDlg>(); }},
        {"unlock",
         []() -> std::unique_ptr<DeviceDialog> {
             auto dialog = std::make_unique<UnlockDlg>();
             dialog->SetPrompt(texts::OtherFilePassword());
             return dialog;
         }},
        {"change password", [&] { return std::make_unique<ChgPwdDlg>(boxes); }},
        {"protection offer",
         [] {
             return std::make_unique<ProtectOfferDlg>(u"pw", KdfParams{1, 8});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<DeviceDialog> dialog = c.make();
        const std::map<QString, QStringList> faults = Run(*dialog);
        // An empty map would mean that the driver's step never ran, and the loop below would then
        // pass without having checked anything.
        EXPECT_FALSE(faults.empty());
        for (const auto& [page, found] : faults) {
            EXPECT_TRUE(found.isEmpty())
                << page.toStdString() << ": " << found.join(QStringLiteral(", ")).toStdString();
        }
    }
}

// A dialog whose body asks for more than the screen.
class OversizedDialog : public DeviceDialog {
public:
    // The body insists on 400x500, more than the 240x320 frame in both directions, and the title
    // is of full length to press on the header as well.
    OversizedDialog() : DeviceDialog(Widest(kDescCharLen), true) {
        auto* wide = new QWidget(Body());
        wide->setMinimumSize(400, 500);
        auto* column = new QVBoxLayout(Body());
        column->addWidget(wide);
    }
};

TEST_F(DialogFit, ADialogNeverGrowsPastItsFrameNorLosesItsHeaderButtons) {
    OversizedDialog dialog;
    ModalDriver driver;
    QRect shownAt;
    bool buttonsShown = false;
    driver.Then([&](QWidget* d) {
        // The layout must have run by now, since that is the moment at which the body's minimum
        // size could push the dialog past the frame.
        Settle();
        shownAt = d->geometry();
        // Set only inside the step, so the flag stays false if the step never runs. After that one
        // button out of place is enough to clear it.
        buttonsShown = true;
        for (const QString& name : {QStringLiteral("ok"), QStringLiteral("cancel")}) {
            buttonsShown = buttonsShown && WhollyShown(d->findChild<QPushButton*>(name), d);
        }
        static_cast<QDialog*>(d)->done(QDialog::Rejected);
    });
    dialog.exec(&frame);
    EXPECT_EQ(shownAt, frame.geometry());
    EXPECT_TRUE(buttonsShown);
}

}  // namespace
}  // namespace cofrix::device
