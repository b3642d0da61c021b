/*
 * Pins down the cart's money figures and its stored forms. Small builders make lines, payments and
 * carts, and the tests vary them and compare the figures for tax, discounts, rewards, offers,
 * refunds and receipts. The record tests send carts through JSON and back and list what the reader
 * falls back on or refuses. The last tests fix the exact text of a line in its local, row and
 * kitchen forms, and what each of them leaves out or fills in.
 */
#include "fake_clock.h"

#include "exceptions/format_exception.h"
#include "features/pos/model/cart.h"
#include "features/pos/model/cart_item_forms.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

CartItem pricedLine(const QString& id, double price, std::optional<QString> categoryId = std::nullopt)
{
    // price is the line's total as the cart adds it up. basePrice and quantity are left out, so
    // the figures in the tests below do not pass through totalPrice().
    return CartItem{.id = id, .productId = QStringLiteral("p-") + id, .categoryId = categoryId, .price = price};
}

// A line as the writers store it: price set to its computed total.
CartItem withTotal(CartItem line)
{
    line.price = line.totalPrice();
    return line;
}

Cart cartOf(QList<CartItem> items)
{
    Cart cart;
    cart.id = QStringLiteral("20260302090000#a1B2c3D4");
    cart.items = std::move(items);
    return cart;
}

CartPayment paid(double amount, PaymentType type = PaymentType::cash)
{
    CartPayment payment;
    payment.id = QStringLiteral("pay-%1").arg(amount);
    payment.type = type;
    payment.amount = amount;
    return payment;
}

}  // namespace

struct LineCase {
    const char* what;
    CartItem line;
    double total;
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.what; }
};
class LineTotal : public ::testing::TestWithParam<LineCase> {};

// Options join the base price before the quantity: (4.50 + 0.50) × 3 = 15.00. The 10 % discount
// leaves 13.50, and a 10 % adjustment on that adds 1.35, giving 14.85.
TEST_P(LineTotal, AddsOptionsTimesQuantityLessDiscountThenAdjustments)
{
    EXPECT_DOUBLE_EQ(GetParam().line.totalPrice(), GetParam().total) << GetParam().what;
}

const QList<CartItemOption> halfDollarOption{CartItemOption{.id = QStringLiteral("o"), .price = 0.5}};

// Adjustments multiply: 100 × 1.1 × 1.1 is 121, where adding the two percentages would give 120.
// An amount discount of 20 on 15 stops at 0 and does not turn negative. A line with no quantity
// counts as one.
INSTANTIATE_TEST_SUITE_P(Figures, LineTotal, ::testing::Values(
    LineCase{"4.50 + 0.50, times 3, less 10 %",
             CartItem{.basePrice = 4.5, .discount = 10, .quantity = 3, .options = halfDollarOption}, 13.5},
    LineCase{"the same with a 10 % adjustment",
             CartItem{.basePrice = 4.5, .discount = 10, .quantity = 3, .options = halfDollarOption,
                      .adjustments = {{QStringLiteral("Sunday"), 10}}}, 14.85},
    LineCase{"two adjustments compound", CartItem{.basePrice = 100, .adjustments = QList<CartItemAdjustment>{
                                             {QStringLiteral("a"), 10}, {QStringLiteral("b"), 10}}}, 121},
    LineCase{"an amount discount stops at the line's value",
             CartItem{.basePrice = 15, .discount = 20, .discountType = DiscountType::amount}, 0},
    LineCase{"no quantity counts one", CartItem{.basePrice = 2.5}, 2.5},
    LineCase{"no price and no options", CartItem{.quantity = 4}, 0}));

// Prices include the tax, so it is price × rate / (100 + rate). With no rate set on the cart 15
// applies: 115 × 15 / 115 = 15.00. At 10 it is 115 × 10 / 110 = 10.4545, rounded to 10.45.
TEST(CartTotals, TaxIsContainedInThePriceAtTheCartsRate)
{
    Cart cart = cartOf({pricedLine("a", 115.00)});
    EXPECT_DOUBLE_EQ(cart.totalTax(), 15.00);
    cart.defaultTax = 10;
    EXPECT_DOUBLE_EQ(cart.totalTax(), 10.45);
}

TEST(CartTotals, AccountCreditAndGiftVouchersCarryNoTaxAndADiscountComesOffTheGoods)
{
    CartItem credit = pricedLine("c", 22);
    credit.productType = ProductType::accountCredit;
    EXPECT_DOUBLE_EQ(cartOf({credit}).totalTax(), 0) << "a repayment: the tax was on the sale";
    CartItem voucher = pricedLine("v", 50);
    voucher.productId = QStringLiteral("SYS#GIFT_VOUCHER");  // an older line without its kind
    Cart mixed = cartOf({voucher, pricedLine("a", 11.5)});
    EXPECT_DOUBLE_EQ(mixed.totalTax(), 1.50);
    // 61.50 less 10 % is 55.35. The whole 6.15 comes off the taxed goods, leaving 11.50 - 6.15 =
    // 5.35, and 5.35 × 15 / 115 is 0.70. At 20 % the 12.30 off is more than the 11.50 of goods, so
    // the taxed part stops at zero.
    mixed.discount = 10;  // 6.15 off: the voucher keeps its face value
    EXPECT_DOUBLE_EQ(mixed.totalSale(), 55.35);
    EXPECT_DOUBLE_EQ(mixed.totalTax(), 0.70);
    mixed.discount = 20;  // more off than the goods cost
    EXPECT_DOUBLE_EQ(mixed.totalTax(), 0);
}

TEST(CartTotals, DiscountRewardsCashoutAndPaymentsMakeTheBalance)
{
    Cart cart = cartOf({pricedLine("a", 33.33)});
    // 10 % of 33.33 is 3.333, rounded to 3.33, which leaves 30.00. The cash-out of 20 below then
    // raises the amount due to 50.00.
    cart.discount = 10;
    EXPECT_DOUBLE_EQ(cart.totalDiscount(), 3.33);
    EXPECT_DOUBLE_EQ(cart.totalSale(), 30.00);

    cart.cashout = 20;
    EXPECT_DOUBLE_EQ(cart.totalDue(), 50.00);
    // A pending payment does not count as paid, so the balance stays at 50.00. Turning the same
    // payment into a card one brings it down to 30.00.
    cart.addPayment(paid(20, PaymentType::pending));
    EXPECT_DOUBLE_EQ(cart.totalPaid(), 0);
    EXPECT_DOUBLE_EQ(cart.totalBalance(), 50.00);
    cart.payments[0].type = PaymentType::card;
    EXPECT_DOUBLE_EQ(cart.totalBalance(), 30.00);
    EXPECT_DOUBLE_EQ(cart.totalPaidCard(), 20);

    Cart rewarded = cartOf({pricedLine("a", 30)});
    // A reward is limited to the value of the goods: 50 against 30 gives 30, so the sale ends at 0
    // and not at -20.
    rewarded.loyaltyRewards = {CartLoyaltyReward{.amount = 50, .programId = QStringLiteral("p")}};
    EXPECT_DOUBLE_EQ(rewarded.totalLoyaltyReward(), 30);
    EXPECT_DOUBLE_EQ(rewarded.totalSale(), 0);
}

TEST(CartTotals, AnEmptyCartIsAllZeroAndEmpty)
{
    const Cart cart = cartOf({});
    for (double figure : {cart.totalItemsCost(), cart.totalDiscount(), cart.totalSale(), cart.totalDue(),
                          cart.totalPaid(), cart.totalBalance(), cart.totalTax()})
        EXPECT_EQ(figure, 0);
    EXPECT_TRUE(cart.isEmpty());
    EXPECT_FALSE(cart.shouldLock());
}

TEST(CartTotals, RefundStateFollowsPaymentsOrTheRefundedAmount)
{
    Cart cart = cartOf({pricedLine("a", 50)});
    cart.payments = {paid(50)};
    EXPECT_FALSE(cart.isFullyRefunded());
    EXPECT_TRUE(cart.shouldLock());
    cart.payments.append(paid(-50));
    EXPECT_TRUE(cart.isFullyRefunded());

    cart.payments = {paid(50)};
    // The comparison allows for less than a cent: 49.996 of 50 is 0.004 short and counts as full,
    // while 49.99 is 0.01 short and counts as partly refunded.
    cart.refundedAmount = 49.996;
    EXPECT_TRUE(cart.isFullyRefunded());
    cart.refundedAmount = 49.99;
    EXPECT_FALSE(cart.isFullyRefunded());
    EXPECT_TRUE(cart.isPartlyRefunded());
}

TEST(CartTotals, OffersRespectMinimumSpendAndScope)
{
    // Below the minimum spend the offer gives nothing and shortBy says how much is missing, 20 -
    // 19.99 = 0.01. At 25 it gives 2.50 and shortBy has no value, so a caller has to test it
    // before reading it.
    CartOffer offer{.code = QStringLiteral("ten"), .type = DiscountType::percent, .value = 10, .minSpend = 20};
    EXPECT_EQ(offer.discountOn({pricedLine("a", 19.99)}), 0);
    EXPECT_DOUBLE_EQ(*offer.shortBy({pricedLine("a", 19.99)}), 0.01);
    EXPECT_DOUBLE_EQ(offer.discountOn({pricedLine("a", 25)}), 2.5);
    EXPECT_FALSE(offer.shortBy({pricedLine("a", 25)}).has_value());

    const CartOffer scoped{.code = QStringLiteral("cake"), .type = DiscountType::amount, .value = 10,
                           .cats = {QStringLiteral("cakes")}};
    // Only the line in category cakes counts towards this scoped offer, and the amount is limited
    // to that line: 10 off a cake of 6 gives 6, with none of the rest going to the line of 40.
    EXPECT_DOUBLE_EQ(scoped.discountOn({pricedLine("a", 6, QStringLiteral("cakes")), pricedLine("b", 40)}), 6);
    EXPECT_EQ(offer.headline(), "10% off");
    EXPECT_EQ(scoped.headline(), "$10 off");
    EXPECT_EQ((CartOffer{.code = "x", .type = DiscountType::amount, .value = 2.5}).headline(), "$2.50 off");
    EXPECT_EQ((CartOffer{.code = "x", .value = 12.5}).headline(), "12.50% off");
}

TEST(CartTotals, AReceiptForAPaymentOfSomeLinesShowsWhatItApplied)
{
    Cart cart = cartOf({pricedLine("a", 8), pricedLine("b", 7), pricedLine("c", 20)});
    // The two lines come to 8 + 7 = 15 and 12 was paid for them, so the receipt carries an amount
    // discount of 3 to end at 12.00. A payment that names no lines gives a receipt with the whole
    // cart.
    CartPayment payment = paid(12);
    payment.cashout = 0;
    payment.paidItemIds = QStringList{"a", "b"};
    const Cart receipt = cart.receiptFor(payment);
    ASSERT_EQ(receipt.items.size(), 2);
    EXPECT_EQ(receipt.discountType, DiscountType::amount);
    EXPECT_DOUBLE_EQ(*receipt.discount, 3.00);
    EXPECT_DOUBLE_EQ(receipt.totalDue(), 12.00);

    const Cart whole = cart.receiptFor(paid(35));
    EXPECT_EQ(whole.items.size(), 3);
    EXPECT_EQ(whole.payments.size(), 1);
}

TEST(CartTotals, AdjustmentsAreGroupedByName)
{
    const QList<CartItemAdjustment> sunday{{QStringLiteral("Sunday"), 10}};
    // withTotal() sets price to 11 and 22. The group's figure is what the adjustment added, 1 + 2
    // = 3, and is compared with a tolerance because factors such as 1.1 have no exact binary form.
    const Cart cart = cartOf({withTotal(CartItem{.id = "a", .basePrice = 10, .adjustments = sunday}),
                              withTotal(CartItem{.id = "b", .basePrice = 20, .adjustments = sunday})});
    const auto totals = cart.adjustmentTotals();
    ASSERT_EQ(totals.size(), 1);
    EXPECT_EQ(totals[0].first, "Sunday");
    EXPECT_NEAR(totals[0].second, 3.0, 1e-9);
}

TEST(CartRecord, ANewCartHasATimeOrderedIdAndALocalTimestamp)
{
    test::FakeClock clock;
    const Cart first = Cart::make(clock);
    const Cart second = Cart::make(clock);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^20260301200000#[0-9a-zA-Z]{8}$")).match(first.id).hasMatch())
        << first.id.toStdString();
    EXPECT_NE(first.id, second.id);
    EXPECT_TRUE(first.timestamp.endsWith(QStringLiteral("+13:00"))) << first.timestamp.toStdString();
    EXPECT_EQ(first.invoiceReference(), first.id.mid(15).toUpper());
    EXPECT_EQ(cartOf({}).invoiceReference(), "A1B2C3D4");
}

TEST(CartRecord, EveryPartComesBackFromItsLocalJson)
{
    Cart cart = cartOf({CartItem{.id = "l1", .productId = "p1", .productType = ProductType::giftVoucher,
                                 .name = "Flat white", .staffName = "FW", .note = "hot", .basePrice = 5,
                                 .discount = 1, .discountType = DiscountType::amount, .price = 4, .quantity = 1.5,
                                 .options = {{"o1", "Oat", "OAT", 0.8}},
                                 .adjustments = {{"Sunday", 15}}, .variantId = "v1",
                                 .variantLabel = "Large", .course = Course::main, .loyaltyProgramId = "lp"}});
    cart.customer = QStringLiteral("Table 4");
    cart.account = Customer{.id = "c1", .name = "Smith"};
    cart.table = RestaurantTable{.id = "t4", .name = "Table 4", .x = 10, .y = 20};
    cart.discount = 5;
    cart.discountType = DiscountType::amount;
    cart.cashout = 10;
    cart.defaultTax = 15;
    cart.timestamp = QStringLiteral("2026-03-02T09:00:00.000+13:00");
    CartPayment payment = paid(20, PaymentType::card);
    payment.timestamp = cart.timestamp;
    payment.paidItemIds = QStringList{"l1"};
    payment.apiData = QStringLiteral("{\"ok\":true}");
    cart.payments = {payment};
    cart.sent = {CartItem{.id = "l1", .name = "Flat white", .quantity = 1}};
    cart.loyaltyRewards = {CartLoyaltyReward{.amount = 2, .programId = "lp", .label = "Coffee"}};
    cart.laybyId = QStringLiteral("lay1");
    cart.fulfilment = Fulfilment{.type = FulfilmentType::delivery, .address = Address{.line1 = "1 Quay St"},
                                 .phone = "021"};
    cart.status = OrderStatus::ready;
    cart.source = OrderSource::online;
    cart.refundedAmount = 1;
    cart.offer = CartOffer{.code = "WELCOME", .type = DiscountType::amount, .value = 5, .cats = {"c"},
                           .counted = true, .marker = "USE#1", .idem = "cart-1"};
    cart.statusToken = QStringLiteral("tok");

    // A field left unset above compares equal even if the JSON loses it, so a new field needs a
    // value here to be tested.
    EXPECT_EQ(Cart::fromJson(cart.toJson()), cart);
}

TEST(CartRecord, StoredTextsReadAsTheirValuesOrFallBack)
{
    // Unknown words do not fail the read, they fall back: source kiosk and payment type bitcoin
    // become absent, while the line's discType amount is not the stored word amt and falls to
    // percent. Known words are read whatever their case, as ReAdY and pct show. An option may also
    // be stored as JSON text inside the list.
    const QJsonObject map = QJsonDocument::fromJson(R"({"id": "x", "discType": "amt", "status": "ReAdY",
        "source": "kiosk", "offer": {"code": "A", "type": "pct", "value": 10, "counted": false},
        "items": [{"id": "l", "discType": "amount", "options": ["{\"id\": \"o\", \"name\": \"Oat\", \"price\": 1}"]}],
        "payments": [{"id": "p", "type": "bitcoin", "amount": 3}]})").object();
    const Cart cart = Cart::fromMap(map);
    EXPECT_EQ(cart.discountType, DiscountType::amount);
    EXPECT_EQ(cart.status, OrderStatus::ready);
    EXPECT_FALSE(cart.source.has_value());
    ASSERT_TRUE(cart.offer.has_value());
    EXPECT_EQ(cart.offer->type, DiscountType::percent);
    EXPECT_EQ(cart.offer->toMap().value("type"), "PCT");
    EXPECT_FALSE(cart.offer->toMap().contains("counted"));
    EXPECT_EQ(cart.items[0].discountType, DiscountType::percent);
    ASSERT_EQ(cart.items[0].options.size(), 1);
    EXPECT_EQ(cart.items[0].options[0].name, "Oat");
    EXPECT_FALSE(cart.payments[0].type.has_value());
    EXPECT_FALSE(cart.toMap().contains("sent"));
    EXPECT_FALSE(Cart{.id = "y"}.toMap().contains("discType"));
    EXPECT_EQ((CartItem{}.toMap().value("options")), QJsonArray());
}

// Here a wrong kind of value stops the read, unlike the unknown words above. The cart is stricter
// than its lines as well: id 7 is refused, though CartItem::fromMap turns the same id into the
// text 7.
TEST(CartRecord, ARecordOfTheWrongKindIsRefused)
{
    for (const char* json : {R"({"customer": "no id"})", R"({"id": 7})", R"({"id": "x", "discount": "5"})",
                             R"({"id": "x", "note": 5})", R"({"id": "x", "items": {}})"})
        EXPECT_THROW(Cart::fromJson(json), FormatException) << json;
    // An offer without a numeric value is no offer, not a failure.
    EXPECT_FALSE(Cart::fromJson(R"({"id": "x", "offer": {"code": "A"}})").offer.has_value());
}

struct AccountCase {
    const char* text;
    std::optional<Customer> account;
    friend void PrintTo(const AccountCase& c, std::ostream* os) { *os << c.text; }
};
class AccountText : public ::testing::TestWithParam<AccountCase> {};

// The id has to have text and the hash has to be there, or there is no account. The name may be
// empty (c1#) and may hold more hashes, since only the first one splits.
TEST_P(AccountText, SplitsAtTheFirstHash)
{
    EXPECT_EQ(Cart::parseAccount(QString::fromUtf8(GetParam().text)), GetParam().account) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Cases, AccountText, ::testing::Values(
    AccountCase{"c1#Smith", Customer{.id = "c1", .name = "Smith"}},
    AccountCase{"c1#Smith#Jones", Customer{.id = "c1", .name = "Smith#Jones"}},
    AccountCase{"c1#", Customer{.id = "c1", .name = ""}},
    AccountCase{"c1", std::nullopt}, AccountCase{"#x", std::nullopt}, AccountCase{"", std::nullopt}));

TEST(CartRecord, AnAccountNameWithAHashIsWrittenBackUnchanged)
{
    const Cart cart = Cart::fromJson(R"({"id": "x", "account": "c1#Smith#Jones"})");
    ASSERT_TRUE(cart.account.has_value());
    EXPECT_EQ(cart.account->id, "c1");
    EXPECT_EQ(cart.toMap().value("account"), "c1#Smith#Jones");
}

TEST(CartRecord, LinesAreAppendedReplacedAndCopied)
{
    Cart cart = cartOf({pricedLine("a", 1)});
    // addItem does not look for an equal id, so the cart holds a twice. setItem then replaces the
    // first match alone, and with an unknown id, zz, it leaves that first line as it was.
    cart.addItem(pricedLine("a", 1));
    EXPECT_EQ(cart.items.size(), 2);
    cart.setItem(pricedLine("zz", 9));
    EXPECT_EQ(cart.items[0].price, 1);
    cart.setItem(pricedLine("a", 5));
    EXPECT_EQ(cart.items[0].price, 5);
    EXPECT_EQ(cart.items[1].price, 1);

    const CartItem line{.note = "hot", .discount = 10, .quantity = 2, .loyaltyProgramId = "lp"};
    // A copyWith field has two levels of absence. A field not given, or given as nullopt, keeps
    // the old value; one given as an empty optional of its own type clears it. So a plain nullopt
    // for quantity leaves 2.
    EXPECT_FALSE(line.copyWith({.note = std::optional<QString>()}).note.has_value());
    EXPECT_EQ(line.copyWith({}).note, "hot");
    EXPECT_FALSE(line.copyWith({.discount = std::optional<double>()}).discount.has_value());
    EXPECT_EQ(line.copyWith({.quantity = std::nullopt}).quantity, 2);

    EXPECT_EQ(CartItem{.quantity = 3.0}.quantityAsString(), "3");
    EXPECT_EQ(CartItem{.quantity = 0.25}.quantityAsString(), "0.250");
    EXPECT_EQ(CartItem{}.quantityAsString(), "");
    EXPECT_EQ((cartOf({CartItem{.name = "Tea", .quantity = 2}, CartItem{.name = "Cake", .quantity = 1}}).itemSummary()),
              "Tea (2), Cake");
}

namespace {

// Every field of a line set, none at its default.
CartItem fullLine()
{
    return CartItem{.id = "l1",
                    .productId = "p1",
                    .categoryId = "c1",
                    .productType = ProductType::giftVoucher,
                    .name = "Flat white",
                    .staffName = "FW",
                    .note = "hot",
                    .basePrice = 5,
                    .discount = 1,
                    .discountType = DiscountType::amount,
                    .price = 4.6,
                    .quantity = 1.5,
                    .options = {{"o1", "Oat", "OAT", 0.8}, {"o2", "Shot", std::nullopt, std::nullopt}},
                    .adjustments = {{"Sunday", 15}},
                    .variantId = "v1",
                    .variantLabel = "Large",
                    .course = Course::main,
                    .loyaltyProgramId = "lp"};
}

QByteArray compact(const QJsonObject& map)
{
    return QJsonDocument(map).toJson(QJsonDocument::Compact);
}

}  // namespace

// The stored keys and values of each form, byte for byte: stored carts and order items keep
// reading, and a field added to the table shows up here in every form that keeps it.
TEST(CartLineForms, AFullLineKeepsEveryFieldInEachOfItsForms)
{
    const CartItem line = fullLine();
    const QJsonObject local = cartItemToForm(line, CartItemForm::local);
    EXPECT_EQ(local, line.toMap());
    EXPECT_EQ(
        compact(local),
        R"({"adjustments":[{"name":"Sunday","percent":15}],"basePrice":5,"categoryId":"c1","course":"main",)"
        R"("discType":"AMT","discount":1,"id":"l1","loyaltyProgramId":"lp","name":"Flat white","note":"hot",)"
        R"("options":[{"id":"o1","name":"Oat","price":0.8,"staffName":"OAT"},{"id":"o2","name":"Shot","price":null}],)"
        R"("price":4.6,"productId":"p1","productType":"gift_voucher","quantity":1.5,"staffName":"FW",)"
        R"("variantId":"v1","variantLabel":"Large"})");
    EXPECT_EQ(CartItem::fromMap(local), line);

    // The row form uses shorter keys, such as qty for quantity, and stores an adjustment's percent
    // under amt. Writing and reading must therefore name the same form, or most keys would not be
    // found.
    const QJsonObject row = cartItemToForm(line, CartItemForm::row);
    EXPECT_EQ(
        compact(row),
        R"({"adj":[{"amt":15,"name":"Sunday"}],"base":5,"catId":"c1","course":"main","disc":1,"discType":"AMT",)"
        R"("id":"l1","name":"Flat white","note":"hot","options":[{"id":"o1","name":"Oat","price":0.8,"sName":"OAT"},)"
        R"({"id":"o2","name":"Shot"}],"prdId":"p1","prdType":"gift_voucher","price":4.6,"qty":1.5,"sName":"FW",)"
        R"("varId":"v1","varLbl":"Large"})");
    CartItem withoutProgramme = line;
    withoutProgramme.loyaltyProgramId.reset();  // the order item does not keep it
    EXPECT_EQ(cartItemFromForm(row, CartItemForm::row), withoutProgramme);

    const QJsonObject kitchen = cartItemToForm(line, CartItemForm::kitchen);
    EXPECT_EQ(compact(kitchen),
              R"({"catId":"c1","course":"main","id":"l1","name":"Flat white","note":"hot",)"
              R"("options":[{"id":"o1","name":"Oat","sName":"OAT"},{"id":"o2","name":"Shot"}],"prdId":"p1","qty":1.5,)"
              R"("sName":"FW","varLbl":"Large"})");
    // The kitchen form has no prices, discount, adjustments, product type or variant id, so a line
    // read from it cannot equal the original. What is checked is that writing it again gives the
    // same map.
    const CartItem sent = cartItemFromForm(kitchen, CartItemForm::kitchen);
    EXPECT_EQ(cartItemToForm(sent, CartItemForm::kitchen), kitchen);
    EXPECT_FALSE(sent.basePrice || sent.price || sent.productType || sent.variantId);
}

TEST(CartLineForms, AnEmptyLineWritesEachFormsPlaceholders)
{
    // The local form writes null for some absent fields (id, price, quantity) and leaves others
    // out (staffName, course). The row has id, name and prdId as empty text; the kitchen has id
    // and name empty and qty 0.
    EXPECT_EQ(compact(CartItem{}.toMap()),
              R"({"adjustments":[],"basePrice":null,"categoryId":null,"discount":null,"id":null,"name":null,)"
              R"("note":null,"options":[],"price":null,"productId":null,"productType":null,"quantity":null})");
    EXPECT_EQ(compact(cartItemToForm(CartItem{}, CartItemForm::row)), R"({"id":"","name":"","prdId":""})");
    EXPECT_EQ(compact(cartItemToForm(CartItem{}, CartItemForm::kitchen)), R"({"id":"","name":"","qty":0})");
    // The row reads a value of another kind as absent; the local form takes any value as a text.
    const QJsonObject odd{{"id", 7}, {"qty", "2"}};
    EXPECT_FALSE(cartItemFromForm(odd, CartItemForm::row).id.has_value());
    EXPECT_FALSE(cartItemFromForm(odd, CartItemForm::row).quantity.has_value());
    EXPECT_EQ(CartItem::fromMap(QJsonObject{{"id", 7}}).id, "7");
    EXPECT_THROW(CartItem::fromMap(QJsonObject{{"quantity", "2"}}), FormatException);
}
