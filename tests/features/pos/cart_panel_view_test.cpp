/*
 * Checks the functions that turn a cart and its inputs into the values the panel shows, without
 * building a widget. The line and footer tests are tables: each starts from the same small $4
 * cart, lets its case change the cart or inputs, and compares the result with the view the case
 * expects. Views are compared as whole values, so a field that changes unexpectedly fails the case
 * as well. The loyalty test loops over its own rows and compares lists of texts.
 */
#include "features/pos/services/cart_loyalty_view.h"
#include "features/pos/services/cart_panel_view.h"
#include "utils/currency_formatter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace brelvo;

namespace {

// The id is also the name, and the quantity is 1, so the price equals the base price until a case
// adds something that changes the total.
CartItem panelLine(const QString& id, double price, std::optional<QString> category = std::nullopt)
{
    CartItem line{.id = id, .categoryId = std::move(category), .name = id, .basePrice = price, .quantity = 1};
    line.price = line.totalPrice();
    return line;
}

Category coffeeCategory()
{
    // The swatch key is read from the palette instead of being written out, so the category refers
    // to a swatch that the palette holds.
    Category coffee{.id = "coffee", .name = "Coffee", .swatch = swatchPalette().at(2).key, .tone = SwatchTone::bold};
    return coffee;
}

// The name becomes part of the GoogleTest test name, so it must be unique and hold only letters,
// digits and underscores. The same goes for the footer cases.
struct PanelLineCase {
    const char* name;
    std::function<void(Cart&, CartLineInputs&)> arrange;   // on a cart "c1" with the line "tea" at $4
    std::function<void(CartLineView&)> expect;             // what differs from the line's plain view
};

class CartLineViews : public ::testing::TestWithParam<PanelLineCase> {};

TEST_P(CartLineViews, ShowWhatTheCartAndItsInputsSay)
{
    Cart cart;
    cart.id = "c1";
    cart.items = {panelLine("tea", 4, "coffee")};
    CartLineInputs inputs{.categories = QList<Category>{coffeeCategory()}};
    GetParam().arrange(cart, inputs);
    // The expected view is built after arrange has run, so it takes the line and title from the
    // changed cart. The price is the fixed text "$4.00", so a case that changes the total must put
    // the new price in its expect step.
    CartLineView expected{.line = cart.items[0], .title = cartLineTitle(cart.items[0]), .price = "$4.00"};
    // A colour is expected only when the line's category is the known one and the categories have
    // loaded. That is why the cases for an unknown category and for a site not yet loaded have an
    // empty expect step: both keep the default swatch and tone.
    if (cart.items[0].categoryId == QStringLiteral("coffee") && inputs.categories) {
        expected.swatch = coffeeCategory().resolvedSwatch();
        expected.tone = SwatchTone::bold;
    }
    // The marker comes from the same function that cart_list_screen_test checks by itself, so most
    // cases test only that the view passes on the cart and the split. The split bill case replaces
    // it with a literal.
    expected.marker = SplitMarkerLook::of(cart, cart.items[0], inputs.split);
    GetParam().expect(expected);
    const QList<CartLineView> views = cartLineViews(cart, inputs, CurrencyFormatter());
    // The size is asserted first because the next line reads the first element.
    ASSERT_EQ(views.size(), 1);
    EXPECT_EQ(views[0], expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CartLineViews,
    ::testing::Values(
        PanelLineCase{"ALineOfAKnownCategoryTakesItsSwatch", [](Cart&, CartLineInputs&) {}, [](CartLineView&) {}},
        PanelLineCase{"AnUnknownCategoryTakesTheDefault",
                 [](Cart& cart, CartLineInputs&) { cart.items[0].categoryId = "gone"; }, [](CartLineView&) {}},
        PanelLineCase{"NoColourBeforeTheSiteLoads", [](Cart&, CartLineInputs& inputs) { inputs.categories.reset(); },
                 [](CartLineView&) {}},
        PanelLineCase{"OptionsJoinAndTheNoteIsTrimmed",
                 [](Cart& cart, CartLineInputs&) {
                     // Options are joined with a comma and a space in the order they were added,
                     // and the spaces at both ends of the note are dropped.
                     cart.items[0].options = {CartItemOption{.name = "Oat"}, CartItemOption{.name = "Extra shot"}};
                     cart.items[0].note = "  no lid ";
                 },
                 [](CartLineView& view) {
                     view.options = "Oat, Extra shot";
                     view.note = "no lid";
                 }},
        PanelLineCase{"ALineTheKitchenHasIsMarkedSent", [](Cart& cart, CartLineInputs&) { cart.sent = cart.items; },
                 [](CartLineView& view) { view.sent = true; }},
        PanelLineCase{"AStockNoteGoesToItsLine",
                 [](Cart&, CartLineInputs& inputs) { inputs.stockNotes.insert("tea", CartStockNote{"last one", true}); },
                 [](CartLineView& view) { view.stockNote = CartStockNote{"last one", true}; }},
        PanelLineCase{"ASurchargeShowsItsAmount",
                 [](Cart& cart, CartLineInputs&) {
                     // A surcharge of 25 percent on $4 is $1, so the line costs $5. The stored
                     // price does not follow the adjustment by itself, so it is worked out again
                     // below.
                     cart.items[0].adjustments = {CartItemAdjustment{.name = "Sunday", .percent = 25}};
                     cart.items[0].price = cart.items[0].totalPrice();
                 },
                 [](CartLineView& view) {
                     view.price = "$5.00";
                     view.adjustments = {{"Sunday", "$1.00", false}};
                 }},
        PanelLineCase{"APaidLineOfASplitBill",
                 [](Cart& cart, CartLineInputs&) {
                     // The payment covers the whole $4 and names the line, so both the paid flag
                     // and the paid marker are expected.
                     cart.payments = {CartPayment{.type = PaymentType::cash, .amount = 4, .paidItemIds = QStringList{"tea"}}};
                 },
                 [](CartLineView& view) {
                     view.paid = true;
                     view.marker = SplitMarkerLook{SplitMarkerLook::Kind::paid};
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// What the footer states, but for its total rows (cart_footer_test holds those).
struct FooterStates {
    // Everything defaults to off or empty, so a case lists only what it expects to be on, and what
    // it leaves out is checked as off.
    bool locked = false;
    bool offersCode = false;
    bool accepting = false;
    bool offersSend = false;
    QString payLabel;
    bool payEnabled = false;

    bool operator==(const FooterStates&) const = default;
};

FooterStates statesOf(const CartFooterView& view)
{
    // The values are matched by position, so their order must follow the fields of FooterStates.
    // Two flags swapped here would still compile.
    return {view.locked, view.offersCode, view.accepting, view.offersSend, view.payLabel, view.payEnabled};
}

struct FooterViewCase {
    const char* name;
    std::function<void(Cart&, CartFooterInputs&)> arrange;   // a $4 sale on a register that prints dockets first
    FooterStates states;
};

class CartFooterViews : public ::testing::TestWithParam<FooterViewCase> {};

TEST_P(CartFooterViews, StateWhatTheSaleAllows)
{
    Cart cart;
    cart.id = "c1";
    cart.items = {panelLine("tea", 4)};
    // The total and balance are given as inputs and are not worked out from the cart, so a case
    // that changes what is owed must set the balance itself.
    CartFooterInputs inputs{.total = 4, .balance = 4, .till = Register{.id = "r1", .docketsWhenPaid = false}};
    GetParam().arrange(cart, inputs);
    EXPECT_EQ(statesOf(cartFooterViewOf(cart, inputs, CurrencyFormatter())), GetParam().states);
}

// The sign of the balance picks the label: 4 gives "Pay $4.00" and -3 gives "Refund $3.00", both
// enabled. A paid sale with 0 left still reads "Pay $0.00", but with the button off. The refund
// and the paid sale are not offered for sending either.
INSTANTIATE_TEST_SUITE_P(
    Cases, CartFooterViews,
    ::testing::Values(
        FooterViewCase{"ASaleToSendAndPay", [](Cart&, CartFooterInputs&) {},
                   {.offersSend = true, .payLabel = "Pay $4.00", .payEnabled = true}},
        FooterViewCase{"ReadOnlyLocksTheAdds", [](Cart&, CartFooterInputs& inputs) { inputs.readOnly = true; },
                   {.locked = true, .offersSend = true, .payLabel = "Pay $4.00", .payEnabled = true}},
        FooterViewCase{"ALaybyLocksAndIsNotSent", [](Cart& cart, CartFooterInputs&) { cart.laybyId = "l1"; },
                   {.locked = true, .payLabel = "Pay $4.00", .payEnabled = true}},
        FooterViewCase{"ACodeIsOfferedWhileASelfOrderingShopRunsAnAd",
                   [](Cart&, CartFooterInputs& inputs) {
                       // A live offer alone does not bring up the code, as the next case shows;
                       // the shop must take self orders too.
                       inputs.selfOrdering = true;
                       inputs.liveOffer = true;
                   },
                   {.offersCode = true, .offersSend = true, .payLabel = "Pay $4.00", .payEnabled = true}},
        FooterViewCase{"NoCodeWithoutSelfOrdering", [](Cart&, CartFooterInputs& inputs) { inputs.liveOffer = true; },
                   {.offersSend = true, .payLabel = "Pay $4.00", .payEnabled = true}},
        FooterViewCase{"AWebOrderWaitsForAcceptance",
                   [](Cart& cart, CartFooterInputs&) {
                       // The order is both online and still submitted, which is the state in which
                       // the footer asks for acceptance. Sending and paying stay available
                       // meanwhile.
                       cart.source = OrderSource::online;
                       cart.status = OrderStatus::submitted;
                   },
                   {.accepting = true, .offersSend = true, .payLabel = "Pay $4.00", .payEnabled = true}},
        FooterViewCase{"ARefundIsNotSent", [](Cart&, CartFooterInputs& inputs) { inputs.balance = -3; },
                   {.payLabel = "Refund $3.00", .payEnabled = true}},
        FooterViewCase{"APaidSaleHasNothingToPay",
                   [](Cart& cart, CartFooterInputs& inputs) {
                       inputs.balance = 0;
                       cart.payments = {CartPayment{.type = PaymentType::cash, .amount = 4}};
                   },
                   {.payLabel = "Pay $0.00"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The texts follow the order of the customer's cards, not of the programmes. A card that is no
// longer enrolled, or whose programme is not in the list, is left out, so the result can be empty.
// Zero stamps still show, as in "Coffee card: 0/10".
TEST(LoyaltyStampTexts, NameTheStampsOfEachEnrolledCardOfAKnownProgramme)
{
    const QList<LoyaltyProgram> programs{LoyaltyProgram{.id = "coffee", .name = "Coffee card", .threshold = 10},
                                         LoyaltyProgram{.id = "cake", .name = "Cake club", .threshold = 5}};
    struct Case {
        const char* name;
        QList<LoyaltyEnrollment> cards;
        QStringList texts;
    };
    for (const Case& row : {
             Case{"one card", {LoyaltyEnrollment{.programId = "coffee", .stamps = 7}}, {"Coffee card: 7/10"}},
             Case{"in the cards' order",
                  {LoyaltyEnrollment{.programId = "cake", .stamps = 1}, LoyaltyEnrollment{.programId = "coffee", .stamps = 0}},
                  {"Cake club: 1/5", "Coffee card: 0/10"}},
             Case{"a card left is not shown", {LoyaltyEnrollment{.programId = "coffee", .stamps = 3, .enrolled = false}}, {}},
             Case{"a programme the shop dropped", {LoyaltyEnrollment{.programId = "bagel", .stamps = 3}}, {}},
         }) {
        // All rows run inside one test, so the trace is what tells which row a failure belongs to.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(loyaltyStampTexts(programs, row.cards), row.texts);
    }
}

}  // namespace
