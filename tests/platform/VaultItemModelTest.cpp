#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/NameOrder.h"
#include "platform/VaultFindFilter.h"
#include "platform/VaultItemModel.h"

namespace cofrix::platform {
namespace {

using Renamed = VaultItemModel::Renamed;

// A block holding a text as plain UTF-16, and the rule that reads it back: the tests see where
// nodes go and what Find reads without a cipher.
template <std::size_t N>
void Put(std::array<std::uint8_t, N>& block, std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        block.at(2 * i) = static_cast<std::uint8_t>(text[i] & 0xff);
        block.at(2 * i + 1) = static_cast<std::uint8_t>(text[i] >> 8);
    }
}

QString Plain(std::span<const std::uint8_t> block) {
    QString text;
    for (std::size_t i = 0; i + 1 < block.size(); i += 2) {
        const auto unit = static_cast<char16_t>(block[i] | (block[i + 1] << 8));
        if (unit == 0) {
            break;
        }
        text.append(QChar(unit));
    }
    return text;
}

std::u16string Describe(const DescBlock& block) {
    return Plain(block).toStdU16String();
}

struct Fields {
    std::u16string description;
    std::u16string user = {};      // an unmasked field
    std::u16string password = {};  // a masked field: never searched
    std::u16string note = {};
};

ItemRecord Record(const Fields& fields) {
    ItemRecord record;
    Put(record.mDesc, fields.description);
    Put(record.mInfo[0], fields.user);
    Put(record.mInfo[1], fields.password);
    Put(record.mInfoNote, fields.note);
    record.iNoteLength = static_cast<std::int32_t>(fields.note.size());
    return record;
}

// The names as a view shows them: "Category: item item".
std::vector<QString> Shown(const QAbstractItemModel& model) {
    std::vector<QString> rows;
    for (int c = 0; c < model.rowCount(); ++c) {
        const QModelIndex category = model.index(c, 0);
        rows.push_back(category.data().toString() + u':');
        for (int i = 0; i < model.rowCount(category); ++i) {
            rows.back() += u' ' + model.index(i, 0, category).data().toString();
        }
    }
    return rows;
}

class VaultItemModelTest : public ::testing::TestWithParam<Renamed> {
protected:
    VaultItemModelTest() : vault(NameOrder(), Describe), model(vault, GetParam()) {}

    QModelIndex AddItem(const QModelIndex& category, const std::u16string& name) {
        return model.InsertItem(category, QString::fromStdU16String(name),
                                std::make_shared<DataItem>(Record({name})));
    }

    Vault vault;
    VaultItemModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_P(VaultItemModelTest, ARenamedNodeMovesOnlyWhereTheProgramResorts) {
    const QModelIndex apple = model.InsertCategory(QStringLiteral("apple"), 1);
    model.InsertCategory(QStringLiteral("Cherry"), 2);
    const QModelIndex elder = model.InsertCategory(QStringLiteral("elder"), 3);
    AddItem(elder, u"b");
    const QPersistentModelIndex kept = AddItem(elder, u"a");
    AddItem(elder, u"c");
    const QPersistentModelIndex renamed = apple;

    model.RenameCategory(apple, QStringLiteral("Fig"));
    model.ChangeItem(kept, QStringLiteral("d"), std::make_shared<DataItem>(Record({u"d"})));
    // A new name goes before the first sibling that sorts after it, as the list stands.
    model.InsertCategory(QStringLiteral("date"), 4);

    const bool resorts = GetParam() == Renamed::Resorts;
    const std::vector<QString> sorted{"Cherry:", "date:", "elder: b c d", "Fig:"};
    const std::vector<QString> asRenamed{"date:", "Fig:", "Cherry:", "elder: d b c"};
    EXPECT_EQ(Shown(model), resorts ? sorted : asRenamed);
    // The handles follow the nodes wherever they went.
    EXPECT_EQ(renamed.data().toString(), "Fig");
    EXPECT_EQ(renamed.data(VaultItemModel::IconNumberRole).toInt(), 1);
    EXPECT_EQ(kept.data().toString(), "d");
    // What a save writes is what the view shows.
    EXPECT_EQ(QString::fromStdU16String(vault.CategoryName(resorts ? 3 : 1)), "Fig");
}

TEST_P(VaultItemModelTest, AnItemMovesToItsPlaceUnderAnotherCategoryAndGoes) {
    const QModelIndex from = model.InsertCategory(QStringLiteral("From"), 0);
    const QPersistentModelIndex to = model.InsertCategory(QStringLiteral("To"), 0);
    const QModelIndex moving = AddItem(from, u"m");
    AddItem(to, u"a");
    AddItem(to, u"z");

    const QPersistentModelIndex moved = model.MoveItem(moving, to);
    EXPECT_EQ(Shown(model), (std::vector<QString>{"From:", "To: a m z"}));
    EXPECT_EQ(moved.parent(), QModelIndex(to));
    EXPECT_EQ(moved.row(), 1);

    model.Remove(moved);
    model.Remove(model.CategoryIndex(0));
    EXPECT_EQ(Shown(model), (std::vector<QString>{"To: a z"}));
    EXPECT_FALSE(moved.isValid());
}

TEST_P(VaultItemModelTest, AMergeKeepsHandlesAndCarriesACategoryRenamedElsewhere) {
    model.BeginLoad();
    MergeTarget& target = model;
    MergeTarget::Node old = target.AddCategory(u"Old", 5);
    MergeTarget::Node keep = target.AddCategory(u"Keep", 6);
    ItemRecord record = Record({u"k"});
    target.AddItem(keep, record);
    model.EndLoad();
    const QPersistentModelIndex item = model.ItemIndex(0, 0);
    const QPersistentModelIndex gone = model.CategoryIndex(1);
    const MergeItemRef place = VaultItemModel::PlaceOf(gone);
    QSignalSpy merged(&model, &VaultItemModel::Merged);

    // What a merge does when "Old" was renamed "New" elsewhere and an item came in before ours.
    target.RemoveCategory(old);
    target.Carried(place, target.AddCategory(u"New", 5));
    ItemRecord first = Record({u"a"});
    target.AddItem(keep, first);
    static_cast<VaultNodes&>(model).MergeDone();

    EXPECT_EQ(merged.count(), 1);
    EXPECT_EQ(Shown(model), (std::vector<QString>{"Keep: a k", "New:"}));
    EXPECT_FALSE(gone.isValid());
    EXPECT_EQ(model.CarriedFrom(place).data().toString(), "New");
    EXPECT_EQ(item.data().toString(), "k");
    EXPECT_EQ(item.row(), 1);
    EXPECT_FALSE(model.CarriedFrom({0, 0}).isValid());
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, VaultItemModelTest,
                         ::testing::Values(Renamed::Resorts, Renamed::StaysPut));

// Find, as both programs run it: the description, the note and every unmasked field, folded.
TEST(VaultFindFilterTest, ShowsTheItemsHoldingTheTextAndTheirCategories) {
    Vault vault(NameOrder(), Describe);
    VaultItemModel model(vault, Renamed::StaysPut);
    VaultFindFilter filter;
    filter.SetVaultModel(&model);
    filter.SetDecrypt(Plain);
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);

    const QPersistentModelIndex bank = model.InsertCategory(QStringLiteral("Banking"), 0);
    const QPersistentModelIndex web = model.InsertCategory(QStringLiteral("Web"), 0);
    model.InsertCategory(QStringLiteral("Empty"), 0);
    const auto add = [&](const QModelIndex& category, const Fields& fields) {
        return model.InsertItem(category, QString::fromStdU16String(fields.description),
                                std::make_shared<DataItem>(Record(fields)));
    };
    add(bank, {u"Key \U00010400", u"ann", u"hunter2", u""});
    add(bank, {u"Card", u"", u"", u"Caf\u00e9 au lait"});
    const QModelIndex mail = add(web, {u"Mail", u"\u00c5sa", u"", u""});

    struct Case {
        const char16_t* find;
        std::vector<QString> shown;
    };
    const Case cases[] = {
        {u"", {"Banking: Card Key \U00010400", "Empty:", "Web: Mail"}},
        // Case folded outside the basic plane.
        {u"\U00010428", {"Banking: Key \U00010400"}},
        // Accents and case, either side.
        {u"CAFE", {"Banking: Card"}},
        {u"asa", {"Web: Mail"}},
        {u"caf\u00c9 AU", {"Banking: Card"}},
        // A masked field is never read, nor a category's name.
        {u"hunter", {}},
        {u"bank", {}},
        // Matches do not run from one field into the next.
        {u"annhunter", {}},
        {u"a", {"Banking: Card Key \U00010400", "Web: Mail"}},
    };
    for (const Case& c : cases) {
        filter.SetFindText(QString::fromUtf16(c.find));
        EXPECT_EQ(Shown(filter), c.shown) << QString::fromUtf16(c.find).toStdString();
        EXPECT_EQ(filter.IsFiltering(), c.find[0] != 0);
    }

    // An item changed while a search stands is searched in its new text.
    filter.SetFindText(QStringLiteral("post"));
    EXPECT_FALSE(filter.FirstShownItem().isValid());
    model.ChangeItem(mail, QStringLiteral("Post"), std::make_shared<DataItem>(Record({u"Post"})));
    EXPECT_EQ(Shown(filter), (std::vector<QString>{"Web: Post"}));
    EXPECT_EQ(filter.ShownItemCount(), 1);
    EXPECT_EQ(filter.FirstShownItem().data().toString(), "Post");

    filter.Forget();
    EXPECT_FALSE(filter.IsFiltering());
    EXPECT_EQ(filter.ShownItemCount(), 3);
}

}  // namespace
}  // namespace cofrix::platform
