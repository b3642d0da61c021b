/*
 * Types, pastes and clicks into the inventory input widgets as a user would, then checks what they
 * show and what they pass to their callbacks. The quantity fields share one rule: the box shows a
 * number in the chosen unit, while the callback gets it multiplied by that unit's factor, and an
 * empty box reports no quantity. Callbacks write into locals captured by reference, and the checks
 * read those locals right after the simulated input. The first two tests cover the number
 * formatting and the input validator by themselves.
 */
#include "run_task.h"
#include "stock_builders.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/decimal_input.h"
#include "features/inventory/ui/widgets/cost_inputs.h"
#include "features/inventory/ui/widgets/stock_inputs.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace brelvo {
namespace {

using test::packOf;
using test::stockItemOf;

TEST(StockNumberText, UnitCostsAndPackSizes)
{
    // Costs show at least two decimals and sizes show no trailing zeros; both round at six
    // decimals, so 0.1234567 becomes 0.123457. An amount too small for six decimals reads as zero
    // and not in exponent form.
    const struct {
        double amount;
        const char* cost;
        const char* size;
    } cases[] = {{2, "2.00", "2"},         {1.5, "1.50", "1.5"},         {0.0125, "0.0125", "0.0125"},
                 {0.1234567, "0.123457", "0.123457"}, {100, "100.00", "100"}, {-1.5, "-1.50", "-1.5"},
                 {1000, "1000.00", "1000"}, {0.0000001, "0.00", "0"}, {1.0 / 3, "0.333333", "0.333333"},
                 {0.25, "0.25", "0.25"}};
    for (const auto& c : cases) {
        EXPECT_EQ(formatUnitCost(c.amount), QString::fromLatin1(c.cost)) << c.amount;
        EXPECT_EQ(trimPackSize(c.amount), QString::fromLatin1(c.size)) << c.amount;
    }
}

TEST(StockNumberBox, KeepsTheLongestLeadingNumberOfEachEdit)
{
    QLineEdit box;
    // The first argument is the number of decimals allowed: 2 here, 0 for the whole-number box
    // below.
    box.setValidator(decimalInput(2, &box));
    box.show();
    // Key by key, what does not fit is dropped where it is typed.
    const struct {
        const char* typed;
        const char* kept;
    } keys[] = {{"12.345", "12.34"}, {"1a2", "12"}, {"3,75", "3,75"}, {"1.2.3", "1.23"}, {"-5", "5"}, {"1e9", "19"}};
    // In "1.2.3" the second point is refused, but the 3 still fits as a second decimal, so the box
    // ends at 1.23. "1e9" loses just the e and reads 19. A comma is accepted as the decimal mark
    // and stays a comma.
    for (const auto& c : keys) {
        box.clear();
        QTest::keyClicks(&box, QString::fromLatin1(c.typed));
        EXPECT_EQ(box.text(), QString::fromLatin1(c.kept)) << "typed " << c.typed;
    }
    // A whole text pasted in keeps what leads, not nothing.
    const struct {
        const char* pasted;
        const char* kept;
    } pastes[] = {{"12.345", "12.34"}, {"1a2", "1"}, {"1.2.3", "1.2"}, {"-5", ""}, {"7 kg", "7"}, {",5", ",5"}};
    // A paste is cut at the first character that does not fit, so "1a2" gives 1 where typing it
    // gave 12. "-5" fails at its first character and leaves the box empty.
    for (const auto& c : pastes) {
        box.clear();
        QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        box.paste();
        EXPECT_EQ(box.text(), QString::fromLatin1(c.kept)) << "pasted " << c.pasted;
    }
    // What the program puts in stays whole.
    box.setText(QStringLiteral("-1.505"));
    // Both the minus and the third decimal would be lost in a user's edit; text set by code must
    // keep them, or a stored value would change just by being shown.
    EXPECT_EQ(box.text(), "-1.505");

    QLineEdit whole;
    whole.setValidator(decimalInput(0, &whole));
    QTest::keyClicks(&whole, QStringLiteral("12.5"));
    // The point is refused but the 5 after it is not, so 12.5 typed into a whole-number box
    // becomes 125.
    EXPECT_EQ(whole.text(), "125");
}

StockItem flourInKg()
{
    // One pack has a size and the other has size 0, so unitsFor has a pack to offer and a pack to
    // leave out.
    StockItem flour = stockItemOf("flour", "Flour", BaseUnit::g, {packOf("Sack", 25000), packOf("Loose", 0)});
    flour.displayUnit = DisplayUnit::kg;
    return flour;
}

TEST(QuantityWithUnit, OffersTheItemsUnitsAndReportsBaseUnits)
{
    const QList<QuantityUnit> units = QuantityWithUnitField::unitsFor(flourInKg());
    // The base unit comes first, then the display unit, then the sized pack. "Loose" has size 0,
    // which would make a factor of 0, and is not offered. The size is asserted because the lines
    // below index into the list.
    ASSERT_EQ(units.size(), 3);
    EXPECT_EQ(units[0], (QuantityUnit{"g", 1, std::nullopt}));
    EXPECT_EQ(units[1], (QuantityUnit{"kg", 1000, std::nullopt}));
    EXPECT_EQ(units[2].label, "Sack");
    EXPECT_EQ(units[2].factor, 25000);
    // Equal by value: a sack of another price is the same choice, another outer is not.
    EXPECT_EQ(units[2], (QuantityUnit{"Sack", 25000, StockPack{.name = "Sack", .qtyBase = 25000, .lastCost = 40}}));
    // Label and factor match here, but a unit with no pack behind it is not the pack's unit.
    EXPECT_NE(units[2], (QuantityUnit{"Sack", 25000, std::nullopt}));
    // Units that compare equal must hash alike, or a hash lookup would miss them. This one leaves
    // the pack's own size unset and the hash is still the same.
    EXPECT_EQ(qHash(units[2]), qHash(QuantityUnit{"Sack", 25000, StockPack{.name = "Sack"}}));

    // Declared before the field because its callback holds references to them; they are destroyed
    // after it.
    std::optional<double> reported;
    QString reportedUnit;
    QuantityWithUnitField field({.units = units,
                                 .onChanged =
                                     [&](std::optional<double> quantity, const QuantityUnit& unit) {
                                         reported = quantity;
                                         reportedUnit = unit.label;
                                     },
                                 .initialUnit = QuantityUnit{"kg", 1000, std::nullopt},
                                 .initialQty = 1500,
                                 .label = "Quantity",
                                 .fieldKey = "qty"});
    field.show();
    EXPECT_EQ(field.box()->objectName(), "qty");
    // initialQty is in base units: 1500 g over the kg factor of 1000 shows as 1.5.
    EXPECT_EQ(field.box()->text(), "1.5");
    ASSERT_NE(field.unitBox(), nullptr);
    EXPECT_EQ(field.unitBox()->objectName(), "quantity-unit-dropdown");
    EXPECT_EQ(field.unitBox()->currentText(), "kg");
    // Selecting first makes the typed 2 replace the 1.5. It is then reported as 2 x 1000 = 2000 g.
    field.box()->selectAll();
    QTest::keyClicks(field.box(), QStringLiteral("2"));
    EXPECT_EQ(reported, 2000);
    EXPECT_EQ(reportedUnit, "kg");
    field.unitBox()->setCurrentIndex(0);
    // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the test emits
    // it. The typed number stays and is read in the new unit: 2 now means 2 g, not 2000.
    emit field.unitBox()->activated(0);
    EXPECT_EQ(reported, 2);
    EXPECT_EQ(reportedUnit, "g");
    field.box()->clear();
    // With no number left in the box the callback gets nullopt, which a caller can tell from a
    // quantity of 0.
    QTest::keyClicks(field.box(), QStringLiteral("x"));
    EXPECT_EQ(reported, std::nullopt);

    // One unit: a suffix, no choice.
    QuantityWithUnitField single({.units = QuantityWithUnitField::unitsFor(stockItemOf("egg", "Eggs", BaseUnit::each))});
    // unitBox() is null when there is a single unit, so callers have to check it before use.
    EXPECT_EQ(single.unitBox(), nullptr);
    EXPECT_EQ(single.findChild<QLabel*>("quantity-unit-suffix")->text(), "each");
}

TEST(WarnAt, StartsOnTheDisplayUnitAndReportsBaseUnits)
{
    // Starts at a value the field would not report here, so a callback that never ran cannot pass
    // for a real level or for nullopt.
    std::optional<double> level = -1;
    WarnAtField field({.item = flourInKg(), .value = 2500, .onChanged = [&](std::optional<double> v) { level = v; }});
    field.show();
    EXPECT_EQ(field.box()->objectName(), "warn-at-field");
    // 2500 g is shown as 2.5 because the field opens in the item's display unit, kg, and not in
    // its base unit.
    EXPECT_EQ(field.box()->text(), "2.5");
    EXPECT_EQ(field.field()->unit().label, "kg");
    field.box()->selectAll();
    QTest::keyClicks(field.box(), QStringLiteral("3"));
    EXPECT_EQ(level, 3000);
    // Deletes the single digit 3. An empty box means no warning level, not a level of 0.
    QTest::keyClick(field.box(), Qt::Key_Backspace);
    EXPECT_EQ(level, std::nullopt);
    // The key joins label:factor pairs in the order unitsFor gives them, so it changes when a
    // unit, its size or the order changes. The pack of size 0 is absent here too.
    EXPECT_EQ(WarnAtField::unitsKey(flourInKg()), "g:1|kg:1000|Sack:25000");

    WarnAtField eggs({.item = stockItemOf("egg", "Eggs", BaseUnit::each), .enabled = false});
    EXPECT_EQ(eggs.field()->unitBox(), nullptr);
    EXPECT_FALSE(eggs.box()->isEnabled());
}

TEST(PickOrAdd, ListsNamesByCharacterCodeAndAsksForANewOne)
{
    QWidget window;
    window.resize(600, 500);
    std::vector<std::optional<QString>> reports;
    // The window owns the field through Qt's parent link, so nothing deletes it here. The helper
    // further down also finds the dialog among this window's children.
    auto* field = new PickOrAddField({.label = "Storage location",
                                      .options = {"b", "A", "a", "b"},
                                      .value = QString("c"),
                                      .onChanged = [&](std::optional<QString> name) { reports.push_back(name); },
                                      .key = "location"},
                                     &window);
    window.show();
    // Capital A sorts before lower-case a by character code, the repeated b appears once, and the
    // current value c is listed although the options lack it. The empty choice stays first and the
    // entry that asks for a new name stays last.
    EXPECT_EQ(field->entries(), (QStringList{"None", "A", "a", "b", "c", "New storage location..."}));
    EXPECT_EQ(field->box()->currentText(), "c");
    // Row 1 is "A" and row 0 is "None", which reports nullopt and not the text "None".
    emit field->box()->activated(1);
    emit field->box()->activated(0);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], "A");
    EXPECT_EQ(reports[1], std::nullopt);

    // A name the user typed as "None" is a name, not the empty choice.
    PickOrAddField named({.label = "Storage location", .options = {"None"}});
    // Both rows read "None", so the item data is what tells the empty choice from the name.
    EXPECT_NE(named.box()->itemData(0), named.box()->itemData(1));

    // Opens the dialog, types a name and presses one of its two buttons. An ASSERT that fails in
    // here leaves the lambda but not the test, so the counts checked after each call matter.
    const auto answer = [&](const QString& typed, bool add) {
        field->askNew();
        AlertDialog* dialog = nullptr;
        // Polls for a visible dialog, since one answered earlier may still be a child of the
        // window.
        ASSERT_TRUE(test::waitUntil([&] {
            for (AlertDialog* shown : window.findChildren<AlertDialog*>("pick-or-add-dialog"))
                if (shown->isVisible())
                    dialog = shown;
            return dialog != nullptr;
        }));
        EXPECT_EQ(dialog->windowTitle(), "New Storage location");
        QTest::keyClicks(dialog->findChild<QLineEdit*>("pick-or-add-name"), typed);
        (add ? dialog->defaultButton() : dialog->cancelButton())->click();
        ASSERT_TRUE(test::waitUntil([&] { return !dialog->isVisible(); }));
        QApplication::processEvents();
    };
    // Spaces around the name are trimmed before it is reported.
    answer(QStringLiteral("  Cool room  "), true);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[2], "Cool room");
    // A blank name closes the dialog without a report, and so does Cancel with a name typed; the
    // count stays at 3.
    answer(QStringLiteral("   "), true);
    answer(QStringLiteral("Shelf"), false);
    EXPECT_EQ(reports.size(), 3u);
}

TEST(BatchAndBestBefore, LotsFromWhatWasTyped)
{
    // A blank code with no date gives no lot at all; either one alone is enough to make a lot.
    EXPECT_EQ(lotFrom(QStringLiteral("  "), std::nullopt), std::nullopt);
    EXPECT_EQ(lotFrom(QStringLiteral(" AB12 "), std::nullopt), (StockLot{.code = "AB12"}));
    EXPECT_EQ(lotFrom(QString(), QDate(2025, 3, 7)), (StockLot{.expiry = "2025-03-07"}));
    EXPECT_EQ(bestBeforeLabel(QDate(2025, 3, 7)), "7 Mar 2025");

    // The outer optional says whether the callback ran and the inner one holds the day, so a
    // cleared date can be told from no call.
    std::optional<std::optional<QDate>> picked;
    QString typed;
    BatchFields dated({.code = "AB",
                       .bestBefore = QDate(2025, 3, 7),
                       .onBestBefore = [&](std::optional<QDate> day) { picked = day; },
                       .keyPrefix = "line",
                       .onCodeChanged = [&](const QString& text) { typed = text; }});
    EXPECT_EQ(dated.codeBox()->objectName(), "line-code");
    QTest::keyClicks(dated.codeBox(), "12");
    // The callback gets the whole text of the box, not just the keys added to "AB".
    EXPECT_EQ(typed, "AB12");
    EXPECT_EQ(dated.bestBeforeBox()->text(), "7 Mar 2025");
    EXPECT_TRUE(dated.bestBeforeBox()->icon().isNull());
    auto* clear = dated.findChild<QToolButton*>("line-best-before-clear");
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->toolTip(), "Clear date");
    clear->click();
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(*picked, std::nullopt);
    BatchFields undated({.keyPrefix = "line"});
    // Without a date there is nothing to clear, so the button is not created, and the date box
    // shows an icon in place of a day.
    EXPECT_EQ(undated.findChild<QToolButton*>("line-best-before-clear"), nullptr);
    EXPECT_FALSE(undated.bestBeforeBox()->icon().isNull());
}

TEST(PackRow, OpensInTheDefaultUnitAndSellsOnlyANamedSizedOuter)
{
    std::optional<StockPack> reported;
    PackRowField row({.pack = StockPack{.name = "Bag", .qtyBase = 500, .defaultBuy = true, .lastCost = 4},
                      .baseUnit = BaseUnit::g,
                      .onChanged = [&](const StockPack& pack) { reported = pack; },
                      .onSell = [] {}});
    EXPECT_EQ(row.sizeBox()->text(), "500");  // in the unit the item is counted in
    EXPECT_EQ(row.unitBox()->currentText(), "g");
    EXPECT_EQ(row.priceBox()->text(), "4.00");
    EXPECT_EQ(row.sellButton()->objectName(), "sell-this-outer");
    EXPECT_TRUE(row.sellButton()->isEnabled());
    row.sizeBox()->selectAll();
    QTest::keyClick(row.sizeBox(), Qt::Key_Backspace);
    EXPECT_FALSE(row.sellButton()->isEnabled());
    ASSERT_TRUE(reported);
    // An emptied size is reported as 0, while the rest of the pack, such as defaultBuy, is passed
    // on unchanged.
    EXPECT_EQ(reported->qtyBase, 0);
    EXPECT_TRUE(reported->defaultBuy);
    // The comma is read as a decimal mark, and the factor for g is 1, so the size is 2500.5.
    QTest::keyClicks(row.sizeBox(), QStringLiteral("2500,5"));
    EXPECT_EQ(reported->qtyBase, 2500.5);
    EXPECT_TRUE(row.sellButton()->isEnabled());
    row.nameBox()->selectAll();
    // The name is trimmed to nothing, and that alone disables selling although the size is valid
    // again.
    QTest::keyClicks(row.nameBox(), QStringLiteral("  "));
    EXPECT_EQ(reported->name, "");
    EXPECT_FALSE(row.sellButton()->isEnabled());

    PackRowField empty({.pack = StockPack{.name = "Case", .qtyBase = 0}, .baseUnit = BaseUnit::each, .onSell = [] {}});
    // A size of 0 is shown as an empty box, which matches what an empty box reports.
    EXPECT_EQ(empty.sizeBox()->text(), "");
    EXPECT_EQ(empty.unitBox()->currentText(), "each");

    PackRowField readOnly({.pack = StockPack{.name = "Case", .qtyBase = 12}, .editable = true, .readOnly = true, .onSell = [] {}});
    // readOnly wins over editable. The loop looks through all child widgets, so an input added to
    // the row later is checked as well.
    for (QWidget* control : readOnly.findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractButton*>(control))
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
}

}  // namespace
}  // namespace brelvo
