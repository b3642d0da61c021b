/*
 * Tests the list of suppliers and the tidy step that turns names typed on receiving checks into
 * suppliers. Row texts, card titles and spelling merges are checked as plain functions. The screen
 * tests seed the local database of an offline till, build the screen and wait for its body. For
 * the tidy card the check records come from an overridden provider, while the sheet is given name
 * groups directly and its result is read back from the database. Screenshots by preset and width
 * close the file.
 */
#include "inventory_till.h"
#include "right_edge.h"
#include "screen_check.h"

#include "core/app_tasks.h"
#include "common_widgets/bottom_sheet.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"

#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/services/supplier_checks.h"
#include "features/inventory/ui/widgets/stock_rows.h"
#include "features/inventory/ui/suppliers/supplier_tidy_card.h"
#include "features/inventory/ui/suppliers/supplier_tidy_sheet.h"
#include "features/inventory/ui/suppliers/suppliers_screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Still 1 March in UTC at this moment, so the rows have to take the day in the till's own zone: by
// the UTC day a certificate that expired on 1 March would pass as in date.
const QDateTime kToday(QDate(2026, 3, 2), QTime(9, 30), QTimeZone("Pacific/Auckland"));

// Adds one certificate for each expiry given, where an empty one means no date. They share the id
// "doc", so this suits tests that look at dates but not tests that tell certificates apart.
Supplier supplierOf(QString id, QString name, QList<std::optional<QString>> expiries = {}, bool archived = false)
{
    Supplier supplier{.id = id, .name = name};
    for (const std::optional<QString>& exp : expiries)
        supplier.documents.append(SupplierDocument{.id = "doc", .name = "Certificate", .exp = exp});
    supplier.archived = archived;
    return supplier;
}

// The second argument says whether certificates are mentioned at all. With false the row stops at
// contact and phone; with true the same supplier also gets "No certificate".
TEST(SupplierRows, NameTheContactAndTheCertificateOnceAnySupplierHasOne)
{
    Supplier dairy = supplierOf("d", "Dairy Co");
    dairy.contactName = QStringLiteral("Ana");
    dairy.phone = QStringLiteral("021 555");
    EXPECT_EQ(supplierRow(dairy, false, kToday).subtitle, "Ana · 021 555");
    // Absent parts leave no stray dots behind.
    EXPECT_EQ(supplierRow(supplierOf("b", "Bakers"), false, kToday).subtitle, "");
    EXPECT_EQ(supplierRow(dairy, true, kToday).subtitle, "Ana · 021 555 · No certificate");
    // A certificate that expires today is still in date.
    EXPECT_EQ(supplierRow(supplierOf("b", "Bakers", {QStringLiteral("2026-03-02")}), true, kToday).subtitle,
              "Certificate in date");
    EXPECT_EQ(supplierRow(supplierOf("b", "Bakers", {QStringLiteral("2026-03-01")}), true, kToday).subtitle,
              "Certificate expired");
    const StockRowLook archived = supplierRow(supplierOf("x", "Old Co", {}, true), false, kToday);
    // Row keys are "supplier-row-" and the supplier's id, which the list tests below rely on to
    // find rows.
    EXPECT_EQ(archived.key, "supplier-row-x");
    EXPECT_EQ(archived.titleTone, RowTone::muted);
}

// The till goes offline before a test uses it, so suppliers are seeded into and read from its
// local database. The root is shown because isVisible is false under a hidden parent.
class SuppliersPage : public testing::Test {
protected:
    test::InventoryTill till{QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("none")};
    QWidget root;

    void SetUp() override
    {
        till.goOffline();
        till.clock.setNow(kToday);
        root.resize(480, 800);
        root.show();
    }
};

TEST_F(SuppliersPage, ThoseNoLongerUsedWaitBehindAButton)
{
    for (const Supplier& supplier : {supplierOf("a", "Alpha"), supplierOf("o1", "Old one", {}, true),
                                     supplierOf("o2", "Old two", {}, true)})
        till.localSuppliers().upsert("acc", supplier);
    // Lives on the stack with root as its parent: it goes first at the end of the test and takes
    // itself off root's children.
    SuppliersScreen screen(*till.container, false, {}, &root);
    screen.show();
    // The body is null until the suppliers have been read.
    ASSERT_TRUE(test::waitUntil([&] { return screen.body() != nullptr; }));
    SuppliersListBody* body = screen.body();
    EXPECT_NE(body->active()->row("supplier-row-a"), nullptr);
    EXPECT_EQ(body->active()->row("supplier-row-o1"), nullptr);
    // The count covers the two archived suppliers, which the list of active ones must not hold.
    EXPECT_EQ(body->showArchivedButton()->text(), "Show 2 you no longer use");
    body->showArchivedButton()->click();
    EXPECT_EQ(body->showArchivedButton()->text(), "Hide ones you no longer use");
    EXPECT_NE(body->archived()->row("supplier-row-o1"), nullptr);
    EXPECT_NE(body->archived()->row("supplier-row-o2"), nullptr);
    EXPECT_FALSE(body->emptyNote()->isVisible());
}

TEST_F(SuppliersPage, WithoutSuppliersItSaysWhereTheyComeFrom)
{
    SuppliersScreen screen(*till.container, true, {}, &root);
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen.body() != nullptr; }));
    EXPECT_TRUE(screen.body()->emptyNote()->isVisible());
    EXPECT_FALSE(screen.body()->showArchivedButton()->isVisible());
}

// The supplier is given as typed text with no id, so a check like this can be tied to a supplier
// only by its name.
FormEntry receivingCheckNaming(const QString& id, const QString& supplier)
{
    FormEntry entry;
    entry.id = id;
    entry.formId = ExampleForms::delivery().id;
    entry.formName = ExampleForms::delivery().name;
    entry.formSnapshot = ExampleForms::delivery().toJson();
    entry.fieldValues = {{"supplier_name", supplier}};
    entry.isComplete = true;
    return entry;
}

// The list over receiving checks that name suppliers, as the food-safety records give them.
class SupplierTidy : public testing::Test {
protected:
    // The provider's function reads this list when it runs, so a test fills it before it builds
    // the screen. It is declared before the till and therefore outlives it.
    QList<FormEntry> records;
    test::InventoryTill till{QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("none"), QStringLiteral("s1"),
                             QStringLiteral("u1"),
                             [this](DocumentDatabase&, const Clock&, std::vector<Override>& bindings) {
                                 bindings.push_back(supplierRecordsProvider.overrideWith(
                                     [this](Ref&) -> QCoro::Task<QList<FormEntry>> { co_return records; }));
                             }};
    QWidget root;

    void SetUp() override
    {
        till.goOffline();
        till.clock.setNow(kToday);
        root.resize(480, 800);
        root.show();
    }
};

TEST_F(SupplierTidy, NamesTypedOnChecksButNotListedAreCountedOnceAndNotesNot)
{
    records = {receivingCheckNaming("1", "Fresh Co"), receivingCheckNaming("2", "fresh  co"),
               receivingCheckNaming("3", "no delivery")};
    till.localSuppliers().upsert("acc", supplierOf("b", "Bakers"));
    SuppliersScreen screen(*till.container, false, {}, &root);
    screen.show();
    // The body and the card are both waited for, as the card also needs the check records.
    ASSERT_TRUE(test::waitUntil([&] { return screen.body() != nullptr && screen.body()->tidyCard()->isVisible(); }));
    const StockRowLook* card = screen.body()->tidyCard()->row()->row("supplier-tidy-card");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->title, "Your receiving checks name 1 supplier that is not on this list");
    EXPECT_EQ(card->subtitle, "Add them, and their old records count too.");
    // The first two spellings fall into one group and the note forms another, so there are two
    // groups although the title counts one supplier.
    EXPECT_EQ(screen.body()->tidyCard()->groups().size(), 2);   // the note too, for the sheet
}

TEST_F(SupplierTidy, WithoutRecordsTheCardTakesNoRoom)
{
    till.localSuppliers().upsert("acc", supplierOf("b", "Bakers"));
    SuppliersScreen screen(*till.container, false, {}, &root);
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen.body() != nullptr && screen.body()->active()->isVisible(); }));
    // A card that stays hidden gives nothing to wait for, so a short pause lets the records arrive
    // before its absence is checked.
    QTest::qWait(20);
    EXPECT_FALSE(screen.body()->tidyCard()->isVisible());
    EXPECT_EQ(screen.body()->tidySlot()->sizeHint().height(), 0);
    // A group that is only a note gives no title, however many records it has; two real names give
    // the plural.
    EXPECT_EQ(supplierTidyTitle({NameGroup{.name = "No delivery", .names = {"No delivery"}, .total = 2}}), std::nullopt);
    EXPECT_EQ(supplierTidyTitle({NameGroup{.name = "A"}, NameGroup{.name = "B"}}),
              "Your receiving checks name 2 suppliers that are not on this list");
}

TEST(SupplierTidyNames, SpellingsAreTrimmedOnceAndNoneEqualToTheNameByKey)
{
    // " fresh  co " equals the name apart from case and spaces and is dropped, "FC" is there
    // already, and "Fresh Co Ltd" is trimmed and kept once.
    EXPECT_EQ(mergedOtherNames("Fresh Co", {"FC"}, {" fresh  co ", "Fresh Co Ltd ", "FC", "Fresh Co Ltd"}),
              (QStringList{"FC", "Fresh Co Ltd"}));
    // Ends are trimmed but inner spaces stay, so that the user can see how the spellings differ. A
    // single spelling is not repeated, which leaves just the count.
    EXPECT_EQ(tidySpellings(NameGroup{.name = "Fresh Co", .names = {"Fresh Co", " fresh  co"}, .total = 3}),
              "3 records, written as \"Fresh Co\", \"fresh  co\"");
    EXPECT_EQ(tidySpellings(NameGroup{.name = "Bakers", .names = {"Bakers"}, .total = 1}), "1 record");
}

TEST_F(SuppliersPage, FreshCoAndItsOtherSpellingTidyIntoOneSupplierAndAnArchivedMatchComesBack)
{
    Supplier dairy = supplierOf("d", "Dairy Co", {}, true);
    till.localSuppliers().upsert("acc", dairy);
    const QList<NameGroup> groups{NameGroup{.name = "Fresh Co", .names = {"Fresh Co", "fresh  co"}, .total = 3},
                                  NameGroup{.name = "  NO delivery", .names = {"  NO delivery"}, .total = 1},
                                  NameGroup{.name = "Dairy", .names = {"Dairy"}, .total = 1}};
    // Empty until the sheet reports, which tells "not finished yet" apart from a count of zero.
    std::optional<int> added;
    SupplierTidySheet sheet(*till.container, groups, [&](int count) { added = count; }, &root);
    sheet.show();
    EXPECT_TRUE(sheet.tick(0)->isChecked());
    // The note starts unticked in spite of its leading spaces and capitals, which leaves two of
    // the three groups to add.
    EXPECT_FALSE(sheet.tick(1)->isChecked());
    EXPECT_EQ(sheet.addButton()->text(), "Add 2 suppliers");
    // The typed name matches the archived "Dairy Co" apart from case and spaces, so that supplier
    // has to come back and no second one may be made.
    sheet.nameBox(2)->setText(" dairy  co ");
    sheet.addButton()->click();
    // Off as soon as it is clicked, so a second click cannot add the suppliers again while the
    // first is being saved.
    EXPECT_FALSE(sheet.addButton()->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return added.has_value(); }));
    EXPECT_EQ(*added, 2);
    const QList<Supplier> all = till.localSuppliers().fetchAll("acc");
    ASSERT_EQ(all.size(), 2);
    const Supplier fresh = *std::find_if(all.begin(), all.end(), [](const Supplier& s) { return s.id != "d"; });
    EXPECT_EQ(fresh.name, "Fresh Co");
    EXPECT_TRUE(fresh.answersTo(QStringLiteral("fresh  co")));
    // Nothing to store here, since "fresh  co" already matches the name itself.
    EXPECT_TRUE(fresh.otherNames.isEmpty());
    const Supplier back = *till.localSuppliers().fetchOne("acc", "d");
    EXPECT_FALSE(back.archived);
    // The spelling from the records is kept as another name, so that old checks written as "Dairy"
    // still lead to this supplier.
    EXPECT_EQ(back.otherNames, QStringList{"Dairy"});

    SupplierTidySheet none(*till.container, {groups[1]}, {}, &root);
    EXPECT_EQ(none.addButton()->text(), "Add 0 suppliers");
    EXPECT_FALSE(none.addButton()->isEnabled());
}

class SupplierTidyPictures : public SuppliersPage, public testing::WithParamInterface<std::tuple<const char*, bool, int>> {};

TEST_P(SupplierTidyPictures, GroupsWithTheirSpellingsAndANoteLeftUnticked)
{
    const auto [preset, dark, width] = GetParam();
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(QString::fromLatin1(preset), dark).tokens();
    theme.install(buildPosTheme(tokens));
    root.resize(width, 900);
    test::paintCanvas(root, tokens->canvas);
    const QList<NameGroup> groups{
        NameGroup{.name = "Fresh Co", .names = {"Fresh Co", "fresh  co", "FRESH CO."}, .total = 7},
        NameGroup{.name = "Southern Dairy Cooperative Distribution", .names = {"Southern Dairy Cooperative Distribution"}, .total = 2},
        NameGroup{.name = "No delivery today", .names = {"No delivery today"}, .total = 1}};
    // The sheet is opened by a task handed to the app's tasks, so the test goes on and polls for
    // it.
    till.container->read(appTasksProvider).start(showSupplierTidySheet(*till.container, &root, groups));
    SupplierTidySheet* sheet = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        auto* open = root.findChild<BottomSheet*>("supplier-tidy");
        // Waits for shown to reach 1, so that the picture is not taken while the sheet is still
        // opening.
        return open && open->shown() == 1 && (sheet = root.findChild<SupplierTidySheet*>()) != nullptr;
    }));
    QApplication::processEvents();
    EXPECT_EQ(sheet->nameBox(0)->text(), "Fresh Co");
    EXPECT_TRUE(sheet->tick(0)->isChecked());
    EXPECT_FALSE(sheet->tick(2)->isChecked());
    EXPECT_EQ(sheet->addButton()->text(), "Add 2 suppliers");
    QStringList texts;
    // Hidden labels are left out, so the spelling line must really be on show and not merely
    // exist.
    for (QLabel* label : sheet->findChildren<QLabel*>())
        if (label->isVisibleTo(sheet))
            texts.append(label->text());
    EXPECT_TRUE(texts.contains("7 records, written as \"Fresh Co\", \"fresh  co\", \"FRESH CO.\"")) << texts.join("|").toStdString();
    test::expectScreenshot(root, QStringLiteral("supplier_tidy_%1_%2").arg(QLatin1String(preset)).arg(width));
    const QStringList cut = test::cutByWhatHoldsThem(*root.findChild<BottomSheet*>("supplier-tidy"));
    EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
    root.findChild<BottomSheet*>("supplier-tidy")->close();
}

// Yields names like dusk_480; the preset and width together keep them distinct.
INSTANTIATE_TEST_SUITE_P(Presets, SupplierTidyPictures,
                         testing::Values(std::tuple{"paper", false, 1280}, std::tuple{"paper", false, 480},
                                         std::tuple{"dusk", true, 1280}, std::tuple{"dusk", true, 480}),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<2>(info.param));
                         });

}  // namespace
}  // namespace brelvo
