/*
 * Drives the XML export and import commands through the File menu of a main window and checks the
 * dialogs they ask for, the XML text, the tree and the vault file. Box and dialog answers are
 * queued before each click, since the command asks for them while the click is still running.
 * Neither command writes the vault itself; the tests compare its bytes around the command, or
 * close the window and read the file back to see what the close saved.
 */
#include <QDir>
#include <QMenu>
#include <QMenuBar>

#include <fstream>

#include "WindowFixture.h"
#include "platform/Folders.h"

using namespace cofrix;
using namespace cofrix::desktop;
using namespace cofrix::desktop::test;
using cofrix::test::PlainItem;

namespace {

const QString kWarnExport = QStringLiteral(
    "Exported data is stored in plain text and NOT encrypted. Click OK to continue.");

// Binary mode keeps the bytes as given, and truncation lets a test reuse one file name for several
// inputs.
void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Binary mode matters for the UTF-16 export, whose text contains zero bytes. A file that cannot be
// opened reads as an empty string.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

QString PathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// Runs a command through its entry in the File menu.
void ClickFileMenu(MainForm& form, const char* key) {
    // The menu is recognised by its visible text but the entry by its object name, so the key does
    // not depend on the entry's wording.
    for (QAction* menu : form.menuBar()->actions()) {
        if (menu->text() != QStringLiteral("&File")) {
            continue;
        }
        for (QAction* entry : menu->menu()->actions()) {
            if (entry->objectName() == QLatin1String(key)) {
                entry->trigger();
                return;
            }
        }
    }
    ADD_FAILURE() << "no File menu entry " << key;
}

class XmlCommandsTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // The file dialogs are expected to start in this folder. One test removes it, so it is
        // made again for each test.
        QDir().mkpath(platform::Folders::documentsFolder());
    }

    std::unique_ptr<MainForm> OpenStandard() {
        // The description holds the characters that XML text must escape, and only three of the
        // seven info fields are filled. Both categories are already in alphabetical order, which
        // makes the place of imported ones easy to predict.
        PlainItem visa;
        visa.description = u"Visa <gold> & \"co\"";
        visa.type = 1;
        visa.icon = 9;
        visa.info = {u"4111", u"1234", u"05/2027", u"", u"", u"", u""};
        visa.note = u"Hotline";
        PlainItem mail;
        mail.description = u"Mail";
        mail.type = 3;
        return Open({{u"Cards", 2, {visa}}, {u"Web", 7, {mail}}});
    }

    std::filesystem::path Exported() const { return dir_ / "vault.xml"; }
};

TEST_F(XmlCommandsTest, ExportWarnsFirstAndWritesTheVaultWithoutSavingIt) {
    auto form = OpenStandard();
    const Bytes before = FileBytes();

    // Cancel at the warning: no file dialog, no file.
    boxes_.queueAnswer(QMessageBox::Cancel);
    ClickFileMenu(*form, "Export");
    ASSERT_EQ(boxes_.shown().size(), 1u);
    const platform::MessageBoxRequest& warning = boxes_.shown()[0];
    EXPECT_EQ(warning.text, kWarnExport);
    EXPECT_EQ(warning.icon, QMessageBox::Warning);
    EXPECT_EQ(warning.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(warning.defaultButton, QMessageBox::Cancel);
    // No file dialog was requested yet, which shows that the warning comes first and that Cancel
    // ends the command.
    EXPECT_TRUE(files_.requests().empty());

    // OK, then the save dialog cancelled: nothing either.
    boxes_.queueAnswer(QMessageBox::Ok);
    files_.queueCancel();
    ClickFileMenu(*form, "Export");
    ASSERT_EQ(files_.requests().size(), 1u);
    const platform::FileDialogRequest& request = files_.requests()[0];
    EXPECT_EQ(request.mode, platform::FileDialogMode::Save);
    EXPECT_EQ(request.folder, platform::Folders::documentsFolder());
    // The suggested name is the data file's name with its extension replaced: CXData3.pnd gives
    // CXData3.xml.
    EXPECT_EQ(request.fileName, QStringLiteral("CXData3.xml"));
    EXPECT_EQ(request.filter, QStringLiteral("XML Files (*.xml)"));
    EXPECT_EQ(request.defaultSuffix, QStringLiteral("xml"));

    // Without a documents folder the dialog starts at home, never naming the missing folder.
    files_.queueCancel();
    boxes_.queueAnswer(QMessageBox::Ok);
    // Removed only now, because the request before it had to show the folder in use.
    QDir(platform::Folders::documentsFolder()).removeRecursively();
    ClickFileMenu(*form, "Export");
    ASSERT_EQ(files_.requests().size(), 2u);
    EXPECT_EQ(files_.requests()[1].folder, QDir::homePath());
    EXPECT_EQ(files_.requests()[1].fileName, QStringLiteral("CXData3.xml"));
    EXPECT_FALSE(std::filesystem::exists(Exported()));

    boxes_.queueAnswer(QMessageBox::Ok);
    files_.queueFile(PathText(Exported()));
    ClickFileMenu(*form, "Export");
    // Four clicks gave one warning each: the cancelled warning, the two cancelled save dialogs and
    // this export. A message on success would make it five.
    EXPECT_EQ(boxes_.shown().size(), 4u);  // the three warnings, nothing on success
    const std::string xml = ReadText(Exported());
    EXPECT_NE(xml.find("<CofrixItems Version=\"350\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Category Name=\"Cards\" Icon=\"2\">"), std::string::npos) << xml;
    // The angle brackets, the ampersand and the quotes all have to leave as entities, while the
    // tree below still shows them plain.
    EXPECT_NE(xml.find("Visa &lt;gold&gt; &amp; &quot;co&quot;"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Info2>1234</Info2>"), std::string::npos) << xml;
    EXPECT_LT(xml.find("Cards"), xml.find("Web"));
    // Byte equality, so even saving the same content again in another encryption would be noticed.
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(Lines(*form),
              (std::vector<QString>{"Cards", "  Visa <gold> & \"co\"", "Web", "  Mail"}));
}

TEST_F(XmlCommandsTest, ExportUsesTheStoredEncodingAndReportsAFailureWithItsText) {
    {
        // Written before OpenStandard, because Open reads the hive into the Configs the window
        // uses. The block closes the hive first.
        platform::Registry hive(HivePath());
        hive.createKey(QString::fromLatin1(Configs::kKeyPath))
            ->writeText(QStringLiteral("XmlEncode"), QStringLiteral("2"));
        ASSERT_TRUE(hive.flush());
    }
    auto form = OpenStandard();
    boxes_.queueAnswer(QMessageBox::Ok);
    files_.queueFile(PathText(Exported()));
    ClickFileMenu(*form, "Export");
    const std::string utf16 = ReadText(Exported());
    // The sixteen characters encoding="UTF-16 with the low byte first, two bytes each, make 32.
    // The length is passed because the zero bytes would otherwise end the string, and the digits
    // are written in hex because a digit straight after \0 would join the octal escape.
    const std::string declared("e\0n\0c\0o\0d\0i\0n\0g\0=\0\"\0U\0T\0F\0-\0\x31\0\x36\0", 32);
    EXPECT_NE(utf16.find(declared), std::string::npos);

    boxes_.clearShown();
    // Two answers: one for the warning, one for the failure message that follows it.
    boxes_.queueAnswer(QMessageBox::Ok);
    boxes_.queueAnswer(QMessageBox::Ok);
    // The folder does not exist, so the file cannot be created; the export must not create the
    // folder either.
    files_.queueFile(PathText(dir_ / "missing" / "vault.xml"));
    ClickFileMenu(*form, "Export");
    ASSERT_EQ(boxes_.shown().size(), 2u);
    EXPECT_EQ(boxes_.shown()[1].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes_.shown()[1].buttons, QMessageBox::Ok);
    EXPECT_FALSE(boxes_.shown()[1].text.isEmpty());
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

TEST_F(XmlCommandsTest, ImportAddsNewSortedCategoriesThatTheNextSavePointWrites) {
    auto form = OpenStandard();
    // Selected so that the check further down can show the selection staying on Mail while rows
    // are inserted above it.
    Select(*form, QStringLiteral("Mail"));
    const Bytes before = FileBytes();
    // The numbers are chosen to be replaced: category icon 46, item icon -1 and type 5 all have to
    // arrive as 0. The category name Web is already taken in the vault.
    WriteText(dir_ / "in.xml", R"(<?xml version="1.0"?>
<CofrixItems Version="1">
  <Category Name="Web" Icon="46">
    <Item Icon="-1" Type="5">
      <Description>Forum</Description>
      <Info1>me</Info1><Info2>pw</Info2><Info3/><Info4/><Info5/><Info6/><Info7/>
      <Note>plain note</Note>
    </Item>
  </Category>
  <Category Name="Alpha" Icon="3"/>
</CofrixItems>
)");
    files_.queueFile(PathText(dir_ / "in.xml"));
    ClickFileMenu(*form, "Import");
    ASSERT_EQ(files_.requests().size(), 1u);
    EXPECT_EQ(files_.requests()[0].mode, platform::FileDialogMode::Open);
    EXPECT_EQ(files_.requests()[0].folder, platform::Folders::documentsFolder());
    EXPECT_EQ(files_.requests()[0].filter, QStringLiteral("XML Files (*.xml)"));
    EXPECT_TRUE(boxes_.shown().empty());
    // A wait cursor set during the import must have been taken back by now.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The imported Web stands beside the existing one and is not merged into it, and Alpha goes to
    // the front instead of the end.
    EXPECT_EQ(Lines(*form), (std::vector<QString>{"Alpha", "Cards", "  Visa <gold> & \"co\"", "Web",
                                                  "  Mail", "Web", "  Forum"}));
    EXPECT_EQ(form->Tree()->SelectedNode(), Node(*form, QStringLiteral("Mail")));
    const QPersistentModelIndex forum = Node(*form, QStringLiteral("Forum"));
    ASSERT_TRUE(forum.isValid());
    ASSERT_TRUE(Record(*form, forum));
    EXPECT_EQ(forum.data(platform::VaultItemModel::IconNumberRole).toInt(), 0);
    EXPECT_EQ(Record(*form, forum)->wType, 0);
    EXPECT_FALSE(forum.flags() & Qt::ItemIsEditable);
    // Reached through its item, because a search for Web would find the older category first.
    const QPersistentModelIndex imported = forum.parent();
    EXPECT_EQ(imported.data(platform::VaultItemModel::IconNumberRole).toInt(), 0);
    EXPECT_TRUE(platform::VaultItemModel::IsCategory(imported));
    EXPECT_TRUE(imported.flags() & Qt::ItemIsEditable);
    Select(*form, forum);
    EXPECT_EQ(Rows(*form)[2].name, QStringLiteral("Info 2:"));
    EXPECT_EQ(form->Note()->toPlainText(), QStringLiteral("plain note"));
    EXPECT_EQ(FileBytes(), before);  // not saved by the import

    // Closing is the save point: the file read back now has the imported categories in the order
    // the tree showed.
    form->close();
    EXPECT_EQ(ReadBack(DataFile())->Lines(),
              (std::vector<std::u16string>{u"Alpha", u"Cards", u"  Visa <gold> & \"co\"", u"Web",
                                           u"  Mail", u"Web", u"  Forum"}));
}

TEST_F(XmlCommandsTest, RefusedFilesAddNothingAndSayWhyWhenThereIsSomethingToSay) {
    struct Case {
        const char* name;
        std::string xml;
        const char* message;  // nullptr: no box; "" any text
    };
    // A foreign root is refused silently, a missing version with a fixed sentence, and broken XML
    // with a text whose wording is left open.
    const Case cases[] = {
        {"foreign root", "<?xml version=\"1.0\"?><Other Version=\"350\"/>", nullptr},
        {"no version",
         "<?xml version=\"1.0\"?><CofrixItems><Category Name=\"X\" Icon=\"0\"/></CofrixItems>",
         "Please specify a Version attribute in the CofrixItems tag."},
        {"not well-formed", "<?xml version=\"1.0\"?><CofrixItems Version=\"350\"><Category>", ""},
    };
    auto form = OpenStandard();
    const std::vector<QString> lines = Lines(*form);
    for (const Case& c : cases) {
        boxes_.clearShown();
        // Queued only when a box is expected, so that no answer is left over for the next case.
        if (c.message != nullptr) {
            boxes_.queueAnswer(QMessageBox::Ok);
        }
        WriteText(dir_ / "in.xml", c.xml);
        files_.queueFile(PathText(dir_ / "in.xml"));
        ClickFileMenu(*form, "Import");
        EXPECT_EQ(Lines(*form), lines) << c.name;
        if (c.message == nullptr) {
            EXPECT_TRUE(boxes_.shown().empty()) << c.name;
            continue;
        }
        ASSERT_EQ(boxes_.shown().size(), 1u) << c.name;
        EXPECT_EQ(boxes_.shown()[0].icon, QMessageBox::Warning) << c.name;
        if (*c.message != '\0') {
            EXPECT_EQ(boxes_.shown()[0].text, QString::fromLatin1(c.message)) << c.name;
        } else {
            EXPECT_FALSE(boxes_.shown()[0].text.isEmpty()) << c.name;
        }
    }
    // Cancelling the open dialog does nothing.
    boxes_.clearShown();
    files_.queueCancel();
    ClickFileMenu(*form, "Import");
    EXPECT_EQ(Lines(*form), lines);
    EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(XmlCommandsTest, ExportThenImportDoublesTheVault) {
    auto form = OpenStandard();
    boxes_.queueAnswer(QMessageBox::Ok);
    files_.queueFile(PathText(Exported()));
    ClickFileMenu(*form, "Export");
    // The import shows no warning, so one box answer is enough for both commands.
    files_.queueFile(PathText(Exported()));
    ClickFileMenu(*form, "Import");
    EXPECT_EQ(Lines(*form),
              (std::vector<QString>{"Cards", "  Visa <gold> & \"co\"", "Cards",
                                    "  Visa <gold> & \"co\"", "Web", "  Mail", "Web", "  Mail"}));
    form->close();
    const auto saved = ReadBack(DataFile());
    ASSERT_EQ(saved->tree.CategoryCount(), 4);
    // Categories 0 and 1 are the original Cards and its imported twin. Both must give the same
    // values, which covers the whole way out to XML and back through encryption.
    for (int c : {0, 1}) {
        const DataItem* visa = &saved->tree.Record(c, 0);
        // Info counts from 1, so Info(2) is the second entry of the list set in OpenStandard.
        EXPECT_EQ(saved->Text(visa->Info(2)), u"1234");
        EXPECT_EQ(saved->Text(visa->GetInfoNote()), u"Hotline");
        // Unlike the numbers in the hand-written import file, type 1 and icon 9 survive the trip
        // unchanged.
        EXPECT_EQ(visa->wType, 1);
        EXPECT_EQ(visa->wIcon, 9);
    }
}

}  // namespace
