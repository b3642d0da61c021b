/*
 * Checks the rules behind editing a product's options: typed values become variant rows, option
 * groups are copied from another product, picks add up to a preview price, and saved size lists
 * are renamed. Most functions take the present state and return a new one, so each test feeds a
 * result into the next call and compares it whole. Names are compared without regard to case or
 * outer blanks, which many of the cases turn on.
 */
#include "features/products/services/variant_editing.h"
#include "features/products/ui/edit/copy_options_dialog.h"
#include "features/products/ui/edit/product_options_preview_panel.h"
#include "features/products/ui/edit/size_list_dialogs.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace VariantEditing;

TEST(VariantRules, TypedTextGivesTheNewValuesAndWhatStaysInTheBox)
{
    // keepLast is for text still being typed: what follows the last comma stays in the box, so
    // "XL,  X" yields XL and leaves X. Values already listed or repeated are dropped whatever
    // their case, yet the box is still emptied, so "m" counts as a change although nothing is
    // taken. Blank text changes nothing.
    const struct {
        QString text;
        bool keepLast;
        QStringList existing;
        QStringList taken;
        QString box;
        bool changed;
    } cases[] = {
        {"S, M, L", false, {}, {"S", "M", "L"}, "", true},
        {"S,", true, {}, {"S"}, "", true},
        {"XL,  X", true, {}, {"XL"}, "X", true},
        {"m", false, {"S", "M"}, {}, "", true},
        {"S,,M , L", false, {"S", "M"}, {"L"}, "", true},
        {"S, s, S", false, {}, {"S"}, "", true},
        {"   ", false, {}, {}, "", false},
        {"XL", true, {}, {}, "", false},  // no comma yet: the box is left alone
    };
    for (const auto& c : cases) {
        const TypedValues typed = typedValues(c.text, c.keepLast, c.existing);
        EXPECT_EQ(typed.taken, c.taken) << c.text.toStdString();
        EXPECT_EQ(typed.boxText, c.box) << c.text.toStdString();
        EXPECT_EQ(typed.boxChanged, c.changed) << c.text.toStdString();
    }
}

TEST(VariantRules, TwoHundredAndFiftySoldRowsAreTheMost)
{
    QStringList values;
    // 125 sizes times 2 colours make exactly 250 rows, the most allowed.
    for (int i = 1; i <= 125; ++i)
        values.append(QString::number(i));
    const QList<VariantDim> sizes{VariantDim{"Size", values}, VariantDim{"Colour", {"Red", "Blue"}}};
    const std::optional<QList<ProductVariant>> rows = rowsFor(sizes, {}, {});
    ASSERT_TRUE(rows);
    EXPECT_EQ(soldCount(*rows), 250);
    QList<VariantDim> more = sizes;
    more[0].values.append(QStringLiteral("126"));
    // The 126th size would make 252 sold rows, so no list comes back at all, not a shortened one.
    EXPECT_FALSE(rowsFor(more, *rows, {}));
    // Unsold rows do not count: stopping 2 leaves room for one more value.
    QList<ProductVariant> stopped = *rows;
    stopped[0] = stopped[0].copyWith({.active = false});
    stopped[1] = stopped[1].copyWith({.active = false});
    const QSet<QString> stored{stopped[0].id, stopped[1].id};
    // There are again 252 rows, but 2 of them are unsold, which leaves 250 sold and just fits.
    EXPECT_TRUE(rowsFor(more, stopped, stored));
}

TEST(VariantRules, ATypedValueBringsItsStoredRowsBackSold)
{
    const QList<VariantDim> dims{VariantDim{"Size", {"S", "M"}}};
    const QList<ProductVariant> rows{ProductVariant{.id = "v-s", .values = {"S"}},
                                     ProductVariant{.id = "v-m", .values = {"M"}, .active = false}};
    // Rebuilding the rows by itself leaves a stopped row stopped.
    const std::optional<QList<ProductVariant>> plain = rowsFor(dims, rows, {"v-s", "v-m"});
    EXPECT_FALSE(plain->at(1).active);
    // The last argument pairs a list's index with the value just typed. The stored row returns
    // under its old id and is sold again, so no second row for M appears.
    const std::optional<QList<ProductVariant>> typed = rowsFor(dims, rows, {"v-s", "v-m"}, {{0, "M"}});
    EXPECT_EQ(typed->at(1).id, "v-m");
    EXPECT_TRUE(typed->at(1).active);
}

TEST(VariantRules, NextListNamesExamplesAndOlderSizeGroups)
{
    // Size is proposed first, then Colour, skipping names in use. Plurals and the spelling color
    // count as the same name, and when both are taken no name is proposed.
    EXPECT_EQ(nextListName({}), "Size");
    EXPECT_EQ(nextListName({VariantDim{" sizes "}}), "Colour");
    EXPECT_EQ(nextListName({VariantDim{"Sizes"}, VariantDim{"color"}}), "");
    EXPECT_EQ(exampleValues(" Colours"), "Black, Navy, Tan");
    EXPECT_EQ(exampleValues("size"), "S, M, L");
    EXPECT_EQ(exampleValues("Width"), "Wide, Regular");

    // Only the first group has choices. The empty Sizes group is therefore not reported, though
    // its name fits.
    ProductOption size{.id = "g1", .name = "Size", .options = {ProductOption{.id = "c1", .name = "Large"}}};
    ProductOption sizes{.id = "g2", .name = "Sizes"};
    const QList<VariantDim> dims{VariantDim{"Cup", {"Small"}}};
    const QList<ProductVariant> sold{ProductVariant{.id = "v", .values = {"Small"}}};
    EXPECT_EQ(oldSizeGroups(dims, sold, {size, sizes}), QStringList{"Size"});
    ProductOption cups{.id = "g3", .name = "cups", .options = {ProductOption{.id = "c2", .name = "Big"}}};
    EXPECT_EQ(oldSizeGroups(dims, sold, {cups}), QStringList{"cups"});
    // With no row sold there is nothing for an older group to clash with, so none is named.
    EXPECT_TRUE(oldSizeGroups(dims, {sold[0].copyWith({.active = false})}, {size}).isEmpty());
}

TEST(CopiedOptions, AreFreshCopiesNumberedAfterTheFormsOwn)
{
    ProductOption deep{.id = "deep", .name = "Deep"};
    // The choice has most fields set, so the checks below can tell what a copy keeps, here price
    // and sort order, from what it drops: nested options, stock use, the must-choose mark and
    // being hidden online.
    ProductOption oat{.id = "oat", .name = "Oat", .price = 0.8, .sortOrder = 3, .options = {deep}, .showOnline = false,
                      .consumes = {Consumption{.stockItemId = "oat-milk"}}, .mustChoose = true};
    Product donor;
    donor.options = {ProductOption{.id = "milk", .name = "Milk", .webName = "Milk choice", .sortOrder = 0,
                                   .options = {oat}, .showOnline = false, .mustChoose = true},
                     ProductOption{.id = "shot", .name = "Shot", .price = 0.5, .sortOrder = 1},
                     ProductOption{.id = "cold", .name = "Cold", .sortOrder = 2}};
    // The ticks are given in reverse to show that they only select and do not order. Cold is not
    // ticked and must stay out.
    const QList<ProductOption> copies = CopyOptionsDialog::copySelectedWithNewIds(donor, {"shot", "milk"});
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies[0].name, "Milk");  // the product's order, not the ticks'
    EXPECT_EQ(copies[0].id.size(), 8);
    EXPECT_NE(copies[0].id, "milk");
    // The copied group is shown online although its source was hidden, and it loses its web name.
    // It keeps its must-choose mark, which the choice inside it does not.
    EXPECT_TRUE(copies[0].showOnline);
    EXPECT_TRUE(copies[0].mustChoose);
    EXPECT_FALSE(copies[0].webName.has_value());
    ASSERT_EQ(copies[0].options.size(), 1);
    const ProductOption& choice = copies[0].options[0];
    EXPECT_NE(choice.id, "oat");
    EXPECT_EQ(choice.price, 0.8);
    EXPECT_EQ(choice.sortOrder, 3);
    EXPECT_TRUE(choice.options.isEmpty());
    EXPECT_TRUE(choice.consumes.isEmpty());
    EXPECT_TRUE(choice.showOnline);
    EXPECT_FALSE(choice.mustChoose);
    EXPECT_TRUE(CopyOptionsDialog::copySelectedWithNewIds(std::nullopt, {"milk"}).isEmpty());

    // Both lists number from 0, so the copies must be renumbered after the form's own: 0, 1 and
    // then 2, 3.
    const QList<ProductOption> own{ProductOption{.id = "a", .sortOrder = 0}, ProductOption{.id = "b", .sortOrder = 1}};
    const QList<ProductOption> two{ProductOption{.id = "x", .sortOrder = 0}, ProductOption{.id = "y", .sortOrder = 1}};
    QList<int> orders;
    for (const ProductOption& g : withCopiesLast(own, two))
        orders.append(g.sortOrder);
    EXPECT_EQ(orders, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(withCopiesLast({}, two)[0].sortOrder, 0);
}

TEST(PreviewPrice, AddsChoicesOptionsAndTypedAmounts)
{
    Product coffee;
    coffee.price = 4.5;
    // The last two prices are marks, not amounts: they say that the amount is typed in and whether
    // it is added or taken off.
    coffee.options = {
        ProductOption{.id = "size", .name = "Size", .options = {ProductOption{.id = "large", .name = "Large", .price = 1.0}}},
        ProductOption{.id = "shot", .name = "Extra shot", .price = 0.8},
        ProductOption{.id = "away", .name = "Takeaway", .price = ProductOption::editorValuePositive},
        ProductOption{.id = "off", .name = "Discount", .price = ProductOption::editorValueNegative}};
    QList<CartItemOption> picks;
    for (const ModButtonValChange& change : {ModButtonValChange{"large", QString("large"), std::nullopt},
                                             ModButtonValChange{"shot", QString("shot"), std::nullopt},
                                             ModButtonValChange{"away", QString("away"), 0.2}})
        picks = ProductOptionsPreviewPanel::picksAfter(coffee, picks, change);
    // 4.5 plus 1.0 for the size, 0.8 for the shot and the typed 0.2 gives 6.5. The discount below
    // is typed as a plain 2.0 and the option's own mark makes it a deduction, giving 4.5.
    EXPECT_DOUBLE_EQ(ProductOptionsPreviewPanel::priceWith(coffee, picks), 6.5);
    picks = ProductOptionsPreviewPanel::picksAfter(coffee, picks, {"off", QString("off"), 2.0});
    EXPECT_DOUBLE_EQ(ProductOptionsPreviewPanel::priceWith(coffee, picks), 4.5);
    // An amount emptied: the pick stays and adds nothing.
    picks = ProductOptionsPreviewPanel::picksAfter(coffee, picks, {"away", QString("away"), std::nullopt});
    // Emptying the amount takes 0.2 off the price, giving 4.3, while all four picks remain.
    EXPECT_EQ(picks.size(), 4);
    EXPECT_DOUBLE_EQ(ProductOptionsPreviewPanel::priceWith(coffee, picks), 4.3);
    // A change naming no option of the product changes nothing; a removed option adds nothing.
    EXPECT_EQ(ProductOptionsPreviewPanel::picksAfter(coffee, picks, {"gone", QString("gone"), std::nullopt}), picks);
    // Removes the Size group with its 1.0 for Large, so 4.3 becomes 3.3 even though the pick is
    // still in the list.
    coffee.options.removeFirst();
    EXPECT_DOUBLE_EQ(ProductOptionsPreviewPanel::priceWith(coffee, picks), 3.3);
    EXPECT_DOUBLE_EQ(ProductOptionsPreviewPanel::priceWith(Product{}, {}), 0);
}

TEST(SavedSizeLists, ARenameNeverMergesTwoLists)
{
    const QList<SizeList> lists{{"A", {"1"}}, {"B", {"2"}}, {"C", {"3"}}};
    // The name A is taken whatever its case, so the lists come back unchanged.
    EXPECT_EQ(renamedSizeLists(lists, "C", "a"), lists);
    // A list never clashes with itself, so its own name may change case. The new name is stored
    // trimmed, and the list keeps its place and values.
    EXPECT_EQ(renamedSizeLists(lists, "C", " c "), (QList<SizeList>{{"A", {"1"}}, {"B", {"2"}}, {"c", {"3"}}}));
    EXPECT_EQ(renamedSizeLists(lists, "C", " Kids "), (QList<SizeList>{{"A", {"1"}}, {"B", {"2"}}, {"Kids", {"3"}}}));
    EXPECT_TRUE(sizeListNameTaken(lists, "C", " b"));
    EXPECT_FALSE(sizeListNameTaken(lists, "C", "c"));
}

}  // namespace
}  // namespace brelvo
