/*
 * Checks how the controller behind the line editor turns edits into a cart line with its price,
 * options, adjustments, note and quantity. The editor tests reach a controller through its keyed
 * provider, give it a product and perhaps an existing line with build, apply edits and read the
 * outcome from line(). Edits to an existing line are also waited for in the cart, while a new line
 * stays with its controller. The option-order tests need no cart or controller and call the
 * sorting function on a product made in place.
 */
#include "features/payments/payment_fixture.h"
#include "till_fixture.h"

#include "features/pos/services/cart_item_screen_controller.h"
#include "features/products/data/products_cached_repository.h"

#include <gtest/gtest.h>

#include <functional>

using namespace brelvo;
using namespace brelvo::test;

namespace {

// A juice of 5.00 in Large (6.00) and Small (no price of its own), with an extra shot of 0.80,
// a take-off amount, an add-on amount and a milk group.
Product juice()
{
    Product made;
    made.id = QStringLiteral("p1");
    made.name = QStringLiteral("Juice");
    made.categoryId = QStringLiteral("drinks");
    made.price = 5;
    made.variantDims = {VariantDim{QStringLiteral("Size"), {QStringLiteral("Small"), QStringLiteral("Large")}}};
    made.variants = {ProductVariant{.id = QStringLiteral("v-s"), .values = {QStringLiteral("Small")}},
                     ProductVariant{.id = QStringLiteral("v-l"), .values = {QStringLiteral("Large")}, .price = 6}};
    // The last argument of makeOption is the price. Two editor values can stand in its place to
    // mark options whose amount is typed in: the negative one is taken off, the positive one
    // added. Soy gets no price at all, so choosing it leaves the unit price alone.
    made.options = {
        makeOption(QStringLiteral("extra"), QStringLiteral("Extra shot"), 0.8),
        makeOption(QStringLiteral("less"), QStringLiteral("Less"), ProductOption::editorValueNegative),
        makeOption(QStringLiteral("more"), QStringLiteral("More"), ProductOption::editorValuePositive),
        ProductOption{.id = QStringLiteral("milk"),
                      .name = QStringLiteral("Milk"),
                      .options = {makeOption(QStringLiteral("oat"), QStringLiteral("Oat"), 0.5),
                                  makeOption(QStringLiteral("soy"), QStringLiteral("Soy"))}},
    };
    return made;
}

// Searches the top level only, so milk is found but its choices oat and soy are not, and dropdown
// edits pass the whole group. The result refers into the given product, which has to outlive it.
// An unknown id throws, which GoogleTest reports as a failed test.
const ProductOption& optionOf(const Product& product, const QString& id)
{
    for (const ProductOption& option : product.options)
        if (option.id == id)
            return option;
    throw std::logic_error("no such option");
}

// Both adjustments are enabled, but the juice is in drinks alone, so its line must carry Surcharge
// 15 and no Food levy.
Site siteWithSurcharge()
{
    Site site;
    site.id = QStringLiteral("A");
    site.name = QStringLiteral("Harbour Cafe");
    site.registers.push_back(openRegister());
    site.adjustments = {
        Adjustment{.id = "a1", .name = "Surcharge", .percent = 15, .enabled = true, .categories = {"drinks"}},
        Adjustment{.id = "a2", .name = "Food levy", .percent = 5, .enabled = true, .categories = {"food"}},
    };
    return site;
}

class LineEditor : public testing::Test {
protected:
    // Listens before it reads the notifier and keeps the subscription in held, so the provider has
    // a listener for as long as the test uses the returned reference.
    CartItemScreenController& editor(const CartItemScreenKey& key)
    {
        held.push_back(till.container->listen(cartItemScreenControllerProvider(key), [](const auto&) {}));
        return till.container->read(cartItemScreenControllerProvider(key).notifier());
    }
    // The key has no existingItemId and build gets no item, which together make this a line that
    // is not in the cart yet. build has to come before the edits, as it supplies the product they
    // work on.
    CartItemScreenController& newLine(const Product& product)
    {
        CartItemScreenController& made = editor({.productId = product.id});
        made.build(std::nullopt, product);
        return made;
    }

    PaymentFixture till{{openRegister()}, std::nullopt,
                        {currentSiteProvider.overrideWithValue(std::optional<Site>(siteWithSurcharge()))}};
    // Declared after till, so the subscriptions are destroyed before the container they listen to.
    std::vector<ProviderSubscription> held;
};

using Steps = std::function<void(CartItemScreenController&, const Product&)>;

struct PricingCase {
    // Becomes the suffix of the test's name, so it must be unique in the suite and made of
    // letters, digits or underscores.
    const char* name;
    Steps steps;
    // One unit with its size and options, before quantity, discount and surcharge: 6.00 + 0.80 =
    // 6.80 in the large case, although that line is two units at ten percent off.
    double unit;
    // The whole line rounded to cents: a take-off of 2.50 leaves 2.50, 15 % more is 2.875, and
    // 2.88 is expected.
    double price;
    QList<CartItemOption> options;
};

class LinePricing : public LineEditor, public testing::WithParamInterface<PricingCase> {};

TEST_P(LinePricing, PricesTheLineThroughItsSizeOptionsQuantityDiscountAndSurcharge)
{
    const Product product = juice();
    CartItemScreenController& line = newLine(product);
    GetParam().steps(line, product);
    const CartItem made = *line.line();
    EXPECT_DOUBLE_EQ(made.totalUnit(), GetParam().unit);
    EXPECT_DOUBLE_EQ(*made.price, GetParam().price);
    EXPECT_EQ(made.options, GetParam().options);
    EXPECT_EQ(made.adjustments, (QList<CartItemAdjustment>{{"Surcharge", 15}}));
}

const ProductVariant& size(const Product& product, int index)
{
    return product.variants[index];
}

// The last case settles the order of discount and surcharge: (5.00 - 2.00) x 1.15 = 3.45, whereas
// adding the surcharge first would give 5.75 - 2.00 = 3.75.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinePricing,
    testing::Values(
        PricingCase{"NewLineCarriesItsCategorySurcharge", [](CartItemScreenController&, const Product&) {}, 5, 5.75, {}},
        PricingCase{"LargeWithExtraTwiceTenPercentOff",
                    [](CartItemScreenController& line, const Product& p) {
                        // Large replaces the product's 5.00 with 6.00, and the extra makes it
                        // 6.80. Two are 13.60, ten percent off leaves 12.24, and 15 % on top is
                        // 14.076, so 14.08.
                        line.setVariant(p, size(p, 1));
                        line.setModifier("extra", "extra", std::nullopt, optionOf(p, "extra"));
                        line.setQuantity(2);
                        line.setDiscount(10, DiscountType::percent);
                    },
                    6.8, 14.08, {{"extra", "Extra shot", std::nullopt, 0.8}}},
        PricingCase{"SizeWithoutPriceTakesTheProducts",
                    [](CartItemScreenController& line, const Product& p) { line.setVariant(p, size(p, 0)); }, 5, 5.75, {}},
        PricingCase{"TakeOffAmountIsNegated",
                    [](CartItemScreenController& line, const Product& p) {
                        // The amount goes in as a positive 2.5 and is kept as -2.5; the sign comes
                        // from the option, not from the caller.
                        line.setModifier("less", "less", 2.5, optionOf(p, "less"));
                    },
                    2.5, 2.88, {{"less", "Less", std::nullopt, -2.5}}},
        PricingCase{"AddOnAmountIsAdded",
                    [](CartItemScreenController& line, const Product& p) {
                        line.setModifier("more", "more", 2.5, optionOf(p, "more"));
                    },
                    7.5, 8.63, {{"more", "More", std::nullopt, 2.5}}},
        PricingCase{"ClearedAmountKeepsTheOptionWithoutPrice",
                    [](CartItemScreenController& line, const Product& p) {
                        line.setModifier("more", "more", 2.5, optionOf(p, "more"));
                        // The option is still named as the wanted one, so leaving out the amount
                        // clears its price without taking it off the line.
                        line.setModifier("more", "more", std::nullopt, optionOf(p, "more"));
                    },
                    5, 5.75, {{"more", "More", std::nullopt, std::nullopt}}},
        PricingCase{"SecondTapRemovesAnExtra",
                    [](CartItemScreenController& line, const Product& p) {
                        line.setModifier("extra", "extra", std::nullopt, optionOf(p, "extra"));
                        // The first argument is the option now held and the second the one wanted
                        // in its place; none as the second removes it.
                        line.setModifier("extra", std::nullopt, std::nullopt, optionOf(p, "extra"));
                    },
                    5, 5.75, {}},
        PricingCase{"DropdownMovesFromOneChoiceToAnother",
                    [](CartItemScreenController& line, const Product& p) {
                        line.setModifier("oat", "oat", std::nullopt, optionOf(p, "milk"));
                        // Oat's 0.50 has to leave together with oat. Were it left behind, the unit
                        // would be 5.50 instead of 5.00.
                        line.setModifier("oat", "soy", std::nullopt, optionOf(p, "milk"));
                    },
                    5, 5.75, {{"soy", "Soy", std::nullopt, std::nullopt}}},
        PricingCase{"AmountDiscountIsTakenBeforeTheSurcharge",
                    [](CartItemScreenController& line, const Product&) { line.setDiscount(2, DiscountType::amount); },
                    5, 3.45, {}}),
    [](const testing::TestParamInfo<PricingCase>& info) { return std::string(info.param.name); });

// An option's fixed price, such as 0.80, does not count as typed. An amount entered for an option
// does, and typedPrice gives it with the option's sign.
TEST_F(LineEditor, AnAmountTypedForAnOptionIsAPriceTypedOver)
{
    const Product product = juice();
    CartItemScreenController& line = newLine(product);
    line.setModifier("extra", "extra", std::nullopt, optionOf(product, "extra"));
    EXPECT_EQ(line.typedPrice(), std::nullopt);
    line.setModifier("less", "less", 2.5, optionOf(product, "less"));
    EXPECT_EQ(line.typedPrice(), -2.5);
}

struct OrderCase {
    const char* name;
    QList<int> sortOrders;            // of the groups g0, g1, g2, each with the choices gNa, gNb
    QStringList chosen;               // in the order chosen
    QStringList expected;
};

class OptionKeys : public testing::TestWithParam<OrderCase> {};

// Only ids are compared. An id the product does not have sorts after the known ones, and g0, which
// names a group and not a choice, takes that group's place.
TEST_P(OptionKeys, ChosenOptionsFollowTheProductsOrder)
{
    Product product;
    for (int i = 0; i < GetParam().sortOrders.size(); ++i) {
        const QString id = QStringLiteral("g%1").arg(i);
        product.options.push_back(ProductOption{.id = id,
                                                .name = id,
                                                .sortOrder = GetParam().sortOrders[i],
                                                .options = {makeOption(id + "a", id + "a"), makeOption(id + "b", id + "b")}});
    }
    QList<CartItemOption> chosen;
    for (const QString& id : GetParam().chosen)
        chosen.push_back(CartItemOption{.id = id, .name = id});
    QStringList order;
    for (const CartItemOption& option : sortOptionsToMatchProduct(chosen, product))
        order.push_back(*option.id);
    EXPECT_EQ(order, GetParam().expected);
}

// Keys 0, 1, 5 for sort orders 0, 0, 5; keys 2, 1, 2 for 2, 0, 0, so the second group's choices
// come first and the two groups keyed 2 keep the order they were chosen in.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionKeys,
    testing::Values(OrderCase{"PlacesWhereSortOrderIsZero", {0, 0, 5}, {"g2a", "g1b", "g0a"}, {"g0a", "g1b", "g2a"}},
                    OrderCase{"SortOrderBeatsPlace", {2, 0, 0}, {"g2a", "g0b", "g1a"}, {"g1a", "g2a", "g0b"}},
                    OrderCase{"ChoicesOfOneGroupKeepTheirOrder", {0, 0, 0}, {"g1b", "g0a", "g1a"}, {"g0a", "g1b", "g1a"}},
                    OrderCase{"UnknownIdsGoLast", {0, 0, 0}, {"gone", "g2a", "g0"}, {"g0", "g2a", "gone"}}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST_F(LineEditor, AnExistingLineKeepsItsEditsWhenTheProductIsReadAgain)
{
    till.addLine("line-1", 5);
    const CartItem given = till.cart().items.first();
    const Product product = juice();
    const CartItemScreenKey key{.existingItemId = given.id, .productId = product.id};
    editor(key).build(given, product);
    editor(key).setQuantity(3);
    ASSERT_TRUE(till.cartBecomes([](const Cart& cart) { return cart.items.first().quantity == 3; }));

    // The catalogue's refresh hands the drawer a new product object, and a drawer made afresh
    // still holds the copy of the line it was opened with.
    Product refreshed = juice();
    refreshed.name = QStringLiteral("Juice (new)");
    editor(key).build(given, refreshed);
    // Drops the listeners gathered so far and turns the event loop, so the next editor call starts
    // without a listener carried over from the earlier ones.
    held.clear();
    QCoreApplication::processEvents();
    editor(key).build(given, refreshed);
    // given is still the copy from before the quantity edit. If the note were written on top of
    // that copy, the cart would lose the 3, which the last check would show.
    editor(key).setNote(QStringLiteral("no ice"));
    ASSERT_TRUE(till.cartBecomes([](const Cart& cart) { return cart.items.first().note == QString("no ice"); }));
    EXPECT_EQ(till.cart().items.first().quantity, 3);
}

TEST_F(LineEditor, SurchargesGoAndNoneClearsTheNoteAndDiscount)
{
    till.addLine("line-1", 10);
    CartItem given = till.cart().items.first();
    // One reduction, one surcharge and one adjustment without a percent: only the surcharge may
    // go.
    given.adjustments = {{"Discount day", -5}, {"Late", 10}, {"Flat", std::nullopt}};
    given.note = QStringLiteral("hot");
    given.discount = 10;
    runTask(till.carts().setItem(given));
    CartItemScreenController& line = editor({.existingItemId = given.id, .productId = "p1"});
    line.build(given, juice());
    line.removePositiveAdjustments();
    line.setNote(std::nullopt);
    line.setDiscount(std::nullopt, DiscountType::amount);
    const CartItem made = *line.line();
    EXPECT_EQ(made.adjustments, (QList<CartItemAdjustment>{{"Discount day", -5}, {"Flat", std::nullopt}}));
    EXPECT_FALSE(made.note.has_value());
    EXPECT_FALSE(made.discount.has_value());
    EXPECT_EQ(made.discountType, DiscountType::amount);
    // 10.00 less 5 % is 9.50. With the ten percent discount still there it would be 8.55, and
    // repriced from the juice's 5.00 it would be 4.75.
    EXPECT_DOUBLE_EQ(*made.price, 9.5);
    ASSERT_TRUE(till.cartBecomes([](const Cart& cart) { return cart.items.first().price == 9.5; }));
}

TEST_F(LineEditor, ANewLineStaysOutOfTheCartUntilAddedAndFailsWithoutASite)
{
    CartItemScreenController& line = newLine(juice());
    line.setQuantity(2);
    EXPECT_EQ(line.line()->id->size(), 14);
    EXPECT_EQ(line.line()->quantity, 2);
    EXPECT_EQ(line.line()->discountType, DiscountType::percent);
    // After an unrelated line is added the cart holds just that one, so setting the quantity did
    // not write the new line.
    till.addLine("other", 1);
    EXPECT_EQ(till.cart().items.size(), 1);

    // A separate container whose site is empty. build does not throw to its caller here; the
    // failure is found in the provider's state.
    ProviderContainer bare{{currentSiteProvider.overrideWithValue(std::optional<Site>())}};
    const auto& member = cartItemScreenControllerProvider({.productId = "p1"});
    ProviderSubscription watching = bare.listen(member, [](const auto&) {});
    bare.read(member.notifier()).build(std::nullopt, juice());
    EXPECT_TRUE(bare.read(member).hasError());
}

}  // namespace
