/*
 * Checks the pure calculations around stock use: what a cart consumes through recipes, options and
 * sizes, which cart lines get a low-stock note, margins and where an item is used, and how wastage
 * is parsed and costed. Small builders make products, cart lines and carts with fixed prices, and
 * the tests pass them straight to static functions, so no database, clock or network takes part.
 */
#include "exceptions/format_exception.h"
#include "features/inventory/model/wastage_log.h"
#include "features/inventory/services/stock/cart_stock_notes.h"
#include "features/inventory/services/costing/product_cost_service.h"
#include "features/inventory/services/costing/recipe_resolver.h"
#include "features/inventory/services/stock/wastage_service.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

Product recipeProduct(const QString& id, QList<Consumption> recipe)
{
    Product made;
    made.id = id;
    made.name = id;
    made.consumes = std::move(recipe);
    return made;
}

// A missing quantity is priced as one but stays missing on the line, so the code under test has to
// supply its own default. The price is 5 a unit: quantity 2 gives 10.
CartItem useLine(const QString& id, const QString& productId, std::optional<double> quantity = std::nullopt)
{
    return CartItem{.id = id, .productId = productId, .price = 5 * quantity.value_or(1), .quantity = quantity};
}

Cart useCart(QList<CartItem> lines, bool paid = false)
{
    Cart cart;
    cart.id = QStringLiteral("20260302090000#a1B2c3D4");
    cart.items = std::move(lines);
    // One cash payment for the sum of the line prices makes the cart fully paid. Each line must
    // have a price, as useLine() ensures, because the sum dereferences it.
    if (paid) {
        CartPayment payment;
        payment.id = "pay";
        payment.type = PaymentType::cash;
        double total = 0;
        for (const CartItem& line : cart.items)
            total += *line.price;
        payment.amount = total;
        cart.payments = {payment};
    }
    return cart;
}

TEST(RecipeResolver, ResolvesYieldsSizesOptionsAndSkipsSpecialLines)
{
    // Three ingredients for three rules: A loses a fifth in preparation, B has a yield of zero,
    // which must not divide by zero, and the last names no stock item and is left out.
    Product pie = recipeProduct("P", {{.stockItemId = "A", .qtyBase = 200, .yieldPct = 80},
                                  {.stockItemId = "B", .qtyBase = 1, .yieldPct = 0},
                                  {.stockItemId = "", .qtyBase = 5}});
    // The consuming option sits three levels down, so the resolver has to search the whole option
    // tree and not just the top.
    ProductOption deep{.id = "o3", .consumes = {{.stockItemId = "C", .qtyBase = 30}}};
    ProductOption middle{.id = "o2", .options = {deep}};
    pie.options = {ProductOption{.id = "o1", .options = {middle}}};
    const Product can = recipeProduct("can", {{.stockItemId = "can", .qtyBase = 1}});
    const QHash<QString, Product> products{{"P", pie}, {"can", can}};

    StockUse two = RecipeResolver::resolve(useCart({useLine("1", "P", 1), useLine("2", "P", 2)}), products);
    EXPECT_EQ(two.ids(), (QStringList{"A", "B"}));
    // Both lines add up: 3 pies at 200 / 0.8 = 250 each make 750. B's zero yield is taken as no
    // loss, so 3 pies use 3.
    EXPECT_DOUBLE_EQ(two.value("A"), 750);
    EXPECT_DOUBLE_EQ(two.value("B"), 3);

    // Two pies with o3 use 2 x 30 = 60 of C. The id "gone" matches no option of the product and is
    // passed over without failing.
    CartItem withOption = useLine("3", "P", 2);
    withOption.options = {CartItemOption{.id = QStringLiteral("o3")}, CartItemOption{.id = QStringLiteral("gone")}};
    EXPECT_DOUBLE_EQ(RecipeResolver::resolveLine(withOption, pie).value("C"), 60);

    // This product consumes the stock item with its own id, so a line sold in a size takes from
    // the size's stock item instead; without a variant it falls back to the product's.
    CartItem sized = useLine("4", "can");
    sized.variantId = QStringLiteral("can-large");
    const StockUse bySize = RecipeResolver::resolveLine(sized, can);
    EXPECT_EQ(bySize.ids(), QStringList{"can-large"});
    EXPECT_EQ(RecipeResolver::resolveLine(useLine("5", "can"), can).ids(), QStringList{"can"});

    // P has a recipe, so an empty result is due to the line's type and not to a product without
    // ingredients.
    for (ProductType special : {ProductType::giftVoucher, ProductType::accountCredit, ProductType::refund,
                                ProductType::delivery}) {
        CartItem line = useLine("6", "P");
        line.productType = special;
        EXPECT_TRUE(RecipeResolver::resolve(useCart({line}), products).isEmpty());
    }
    // A line taken back cancels its sale to nothing.
    EXPECT_TRUE(RecipeResolver::resolve(useCart({useLine("7", "can", 1), useLine("8", "can", -1)}), products).isEmpty());
}

// Settings are given for s1 alone, the site the notes are asked for. A missing reorder point is
// kept apart from a reorder point of zero.
StockItem counted(const QString& id, BaseUnit unit, std::optional<double> reorderPoint, bool tracked = true)
{
    StockItem item;
    item.id = id;
    item.name = id;
    item.baseUnit = unit;
    item.siteSettings.insert("s1", StockSiteSettings{.track = tracked, .reorderPoint = reorderPoint});
    return item;
}

TEST(CartStockNotes, NotesTheLastLineOfALowItem)
{
    const Product can = recipeProduct("can", {{.stockItemId = "can", .qtyBase = 1}});
    const Product rice = recipeProduct("rice", {{.stockItemId = "rice", .qtyBase = 250}});
    const Product latte = recipeProduct("latte", {{.stockItemId = "milk", .qtyBase = 200}});
    const QHash<QString, Product> products{{"can", can}, {"rice", rice}, {"latte", latte}};
    // The expected notes are keyed by line id. The flag in a note is true for "last one" and "none
    // left", and false while some remain.
    struct Case {
        const char* name;
        StockItem item;
        double onHand;
        QList<CartItem> lines;
        bool paid;
        QHash<QString, CartStockNote> expected;
    };
    const StockItem cans = counted("can", BaseUnit::each, 3);
    // An unpaid cart is subtracted first: 5 - 1 = 4 is above the reorder point of 3 and gives no
    // note, while 4 - 1 = 3 is at it and does. A paid cart's use is already in the count, so it is
    // not taken off again. Two unpaid cans out of 3 leave 1, noted on the later line only.
    const QList<Case> cases{
        {"above the reorder point", cans, 5, {useLine("l1", "can")}, false, {}},
        {"at it", cans, 4, {useLine("l1", "can")}, false, {{"l1", {"3 left", false}}}},
        {"the last one", cans, 1, {useLine("l1", "can")}, false, {{"l1", {"last one", true}}}},
        {"paid, so already off", cans, 0, {useLine("l1", "can")}, true, {{"l1", {"none left", true}}}},
        {"grams at nothing", counted("rice", BaseUnit::g, 100), 250, {useLine("l1", "rice")}, false,
         {{"l1", {"none left", true}}}},
        {"sold past the count", cans, -2, {useLine("l1", "can")}, true, {{"l1", {"none left", true}}}},
        {"no reorder point", counted("can", BaseUnit::each, std::nullopt), 0, {useLine("l1", "can")}, false, {}},
        {"not tracked here", counted("can", BaseUnit::each, 3, false), 0, {useLine("l1", "can")}, false, {}},
        {"two lines, the later noted", cans, 3, {useLine("l1", "can"), useLine("l2", "can")}, false,
         {{"l2", {"1 left", false}}}},
        {"no product of its own stock", cans, 0, {useLine("l1", "latte")}, false, {}},
    };
    for (const Case& c : cases) {
        // Each case knows just its own item. The latte's milk is therefore absent, and the cans at
        // zero must not put a note on its line.
        const QHash<QString, StockItem> items{{c.item.id, c.item}};
        const QHash<QString, double> onHand{{c.item.id, c.onHand}};
        EXPECT_EQ(CartStockNotes::forCart(useCart(c.lines, c.paid), items, onHand, products, "s1"), c.expected)
            << c.name;
    }
}

TEST(ProductCost, MarginsAreOnThePriceWithoutTax)
{
    // 11.5 with 15% tax is 10 without; (10 - 4) / 10 is 60%. A zero price would divide by zero, so
    // it yields no margin, as does a missing price or cost.
    EXPECT_DOUBLE_EQ(*ProductCostService::marginPct(11.5, 4, 15), 60);
    EXPECT_FALSE(ProductCostService::marginPct(0, 4, 15));
    EXPECT_FALSE(ProductCostService::marginPct(std::nullopt, 4, 15));
    EXPECT_FALSE(ProductCostService::marginPct(11.5, std::nullopt, 15));
}

TEST(ProductCost, WhereUsedWalksEachProductBeforeItsOptionsDepthFirst)
{
    Product latte = recipeProduct("latte", {{.stockItemId = "milk", .qtyBase = 250, .yieldPct = 80}});
    // A quantity of zero uses no milk, so this option must not appear among the results although
    // it names the item.
    ProductOption oat{.id = "oat", .consumes = {{.stockItemId = "milk", .qtyBase = 0}}};
    ProductOption extra{.id = "extra", .consumes = {{.stockItemId = "milk", .qtyBase = 50}}};
    latte.options = {ProductOption{.id = "milks", .options = {ProductOption{.id = "more", .options = {extra}}, oat}}};
    Product tea = recipeProduct("tea", {});
    tea.options = {ProductOption{.id = "splash", .consumes = {{.stockItemId = "milk", .qtyBase = 20}}}};
    const QList<WhereUsed> used = CostWhatIfService::whereUsed("milk", {latte, tea});
    ASSERT_EQ(used.size(), 3);
    EXPECT_FALSE(used.at(0).option);
    // The amount is what leaves stock, after the yield: 250 / 0.8 = 312.5. An entry without an
    // option stands for the product's own recipe.
    EXPECT_DOUBLE_EQ(used.at(0).qtyBase, 312.5);
    EXPECT_EQ(used.at(1).option->id, QStringLiteral("extra"));  // three levels down
    EXPECT_EQ(used.at(1).product.id, QStringLiteral("latte"));
    EXPECT_EQ(used.at(2).option->id, QStringLiteral("splash"));
}

TEST(WastageLog, ReadsRefLinesAndStoredRows)
{
    EXPECT_EQ(WastageLog::lineQuantity(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(WastageLog::lineQuantity(3), QStringLiteral("3"));
    // Quantities are written with at most three decimals and no trailing zeros.
    EXPECT_EQ(WastageLog::lineQuantity(0.1254), QStringLiteral("0.125"));
    // The split is at the last colon, so a product id that contains one, such as "p:1", stays
    // whole.
    EXPECT_EQ(WastageLog::parseLine(StockMovementRef{"wastage", "w", QStringLiteral("p:1:2.5")}),
              (std::pair<QString, double>{"p:1", 2.5}));
    // No colon, an empty product id and a quantity that is not a number each give no result
    // instead of a half-read line. A reference of another type is refused even when its line is
    // well formed.
    for (const QString& line : {QStringLiteral("p1"), QStringLiteral(":2"), QStringLiteral("p1:x")})
        EXPECT_FALSE(WastageLog::parseLine(StockMovementRef{"wastage", "w", line})) << line.toStdString();
    EXPECT_FALSE(WastageLog::parseLine(StockMovementRef{"order", "w", QStringLiteral("p1:2")}));

    const QJsonObject row{{"id", "w1"},   {"siteId", "s1"},       {"prodId", "p1"}, {"prodName", "Pie"},
                          {"qty", 2},     {"reason", "STAFF_MEAL"}, {"ts", "2026-03-01T20:00:00.000Z"}};
    const WastageLog log = WastageLog::fromMap(row);
    EXPECT_EQ(log.reason, MovementReason::staffMeal);
    // The row has no total cost and reads as 0, so that field is optional; a missing product name,
    // tested below, throws.
    EXPECT_EQ(log.totalCost, 0);
    EXPECT_EQ(WastageLog::fromMap(log.toMap()), log);
    QJsonObject odd = row;
    odd.insert("reason", "spilt");
    // An unknown reason falls back to other, so a row with a foreign value can still be read.
    EXPECT_EQ(WastageLog::fromMap(odd).reason, MovementReason::other);
    odd.remove("prodName");
    EXPECT_THROW(WastageLog::fromMap(odd), FormatException);
}

TEST(WastageLog, AGivenTotalIsSpreadByCostElseByQuantity)
{
    using Line = WastageService::Line;
    // A given total replaces the line's own cost: 10 over 2 units is 5 each, not 3.
    EXPECT_EQ(WastageService::unitCostsFor({Line{"a", 2, true, 3}}, 10), QList<double>{5});
    // With no costs to weigh by, the total is shared by quantity: 8 / (1 + 3) = 2 a unit on both
    // lines.
    EXPECT_EQ(WastageService::unitCostsFor({Line{"a", 1, true, 0}, Line{"b", 3, true, 0}}, 8), (QList<double>{2, 2}));
    // A quantity of zero gives a unit cost of 0 rather than a division by zero. With no total, as
    // in the next check, the line keeps its own cost.
    EXPECT_EQ(WastageService::unitCostsFor({Line{"a", 0, true, 0}}, 8), QList<double>{0});
    EXPECT_EQ(WastageService::unitCostsFor({Line{"a", 2, true, 3}}, std::nullopt), QList<double>{3});
}

}  // namespace
}  // namespace brelvo
