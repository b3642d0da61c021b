/*
 * Checks how banked stamps become rewards on an order. The evaluator tests ask what a cart, its
 * cards and the programmes allow. The service tests redeem against a cart held by the payment
 * fixture, with cards from the fake table, and check either the refusal's sentence or the changed
 * cart. The last tests cover the stored form of programmes, cards and ledger entries, including
 * defaults for absent fields and the ids of earned entries.
 */
#include "features/customers/fake_loyalty.h"
#include "features/payments/payment_fixture.h"

#include "features/customers/services/loyalty/loyalty_redemption.h"
#include "features/pos/services/loyalty_redemption_service.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// These have to be the ids of test::freeCoffeeProgram and test::moneyOffProgram, because a card
// finds its programme by id.
const QString kCoffee = QStringLiteral("20260101000000#coffee01");
const QString kSpend = QStringLiteral("20260101000000#spend001");

CartItem rewardLine(const QString& id, double price, double quantity = 1, const QString& category = QStringLiteral("drinks"))
{
    // The price argument is for one unit. The line's price is worked out last, once quantity and
    // base price are set: 4.5 with quantity 3 makes a line of 13.5. The default category is one
    // the free coffee programme accepts.
    CartItem line{.id = id, .categoryId = category, .name = id, .basePrice = price, .quantity = quantity};
    line.price = line.totalPrice();
    return line;
}

CartItem freed(CartItem line, const QString& programId)
{
    // A line made free by a reward has both a 100% discount and the programme's id. The price is
    // worked out again after the discount is set, which brings it to 0.
    line.discount = 100;
    line.loyaltyProgramId = programId;
    line.price = line.totalPrice();
    return line;
}

Cart customerCart(QList<CartItem> lines)
{
    Cart cart{.id = QStringLiteral("20260305040500#abcdefgh"), .customer = QStringLiteral("Aroha")};
    // The account is what ties the order to a customer record; its id matches the one card() uses.
    cart.account = Customer{.id = QStringLiteral("c1"), .name = QStringLiteral("Aroha")};
    cart.items = std::move(lines);
    return cart;
}

LoyaltyEnrollment card(const QString& programId, int stamps, bool enrolled = true)
{
    return LoyaltyEnrollment{.customerId = QStringLiteral("c1"), .programId = programId, .stamps = stamps, .enrolled = enrolled};
}

// What the evaluator offers, as "signature" for free items and "signature=amount" for money off.
QStringList offered(const Cart& cart, const QList<LoyaltyEnrollment>& cards, const QList<LoyaltyProgram>& programs)
{
    // Both evaluator calls take the cards keyed by programme id. Free items are collected before
    // money off, so expected lists have to follow that order.
    const LoyaltyCards byProgramme = LoyaltyRedemptionEvaluator::byProgramme(cards);
    QStringList found;
    for (const LoyaltyItemRewardOption& option : LoyaltyRedemptionEvaluator::availableItemRewards(cart, byProgramme, programs))
        found.append(option.signature());
    for (const LoyaltyValueRewardOption& option : LoyaltyRedemptionEvaluator::availableValueRewards(cart, byProgramme, programs))
        found.append(option.signature() + "=" + QString::number(option.amount, 'f', 2));
    return found;
}

TEST(LoyaltyRedemptionEvaluator, OffersWhatTheCardsAndTheCartAllow)
{
    LoyaltyProgram inactive = test::freeCoffeeProgram();
    inactive.active = false;
    // The argument is the threshold; 0 means no number of stamps can earn the reward.
    LoyaltyProgram noThreshold = test::freeCoffeeProgram(0);
    LoyaltyProgram giftVoucher = test::moneyOffProgram();
    giftVoucher.voucherEnabled = true;
    LoyaltyProgram cakesOnly = test::moneyOffProgram();
    cakesOnly.categoryIds = {QStringLiteral("cakes")};
    Cart rewarded = customerCart({rewardLine("tea", 6.5)});
    // Another programme's reward already covers the full 6.50, so there is nothing more to take
    // money off.
    rewarded.loyaltyRewards = {CartLoyaltyReward{.amount = 6.5, .programId = QStringLiteral("other")}};
    Cart halfOff = customerCart({rewardLine("tea", 6.5)});
    halfOff.discount = 50;

    struct Case {
        const char* what;
        Cart cart;
        QList<LoyaltyEnrollment> cards;
        QList<LoyaltyProgram> programs;
        QStringList expected;
    };
    // Rewards banked are stamps divided by threshold, rounded down, less those already on the
    // cart: 25 of 10 gives 2, so one freed line leaves one offer and two leave none. Only one line
    // is offered per programme at a time. The choice goes by unit price: mocha at 5.20 beats three
    // flats at 4.50, though their line totals 13.50. Money off worth 10 is cut to the 6.50 order,
    // or to 3.25 after the 50% discount.
    const Case cases[] = {
        {"25 stamps of 10 offer a free item", customerCart({rewardLine("latte", 5)}), {card(kCoffee, 25)},
         {test::freeCoffeeProgram()}, {kCoffee + ":latte"}},
        {"one line freed of two rewards banked still offers one",
         customerCart({freed(rewardLine("latte", 5), kCoffee), rewardLine("mocha", 5.5)}), {card(kCoffee, 25)},
         {test::freeCoffeeProgram()}, {kCoffee + ":mocha"}},
        {"two lines freed use both rewards",
         customerCart({freed(rewardLine("latte", 5), kCoffee), freed(rewardLine("mocha", 5.5), kCoffee), rewardLine("chai", 5)}),
         {card(kCoffee, 25)}, {test::freeCoffeeProgram()}, {}},
        {"the dearer unit is offered", customerCart({rewardLine("flat", 4.5, 3), rewardLine("mocha", 5.2)}),
         {card(kCoffee, 10)}, {test::freeCoffeeProgram()}, {kCoffee + ":mocha"}},
        {"of equal units the earlier line", customerCart({rewardLine("flat", 4.5), rewardLine("chai", 4.5)}),
         {card(kCoffee, 10)}, {test::freeCoffeeProgram()}, {kCoffee + ":flat"}},
        {"a line of another category never", customerCart({rewardLine("scone", 6, 1, "cakes")}), {card(kCoffee, 10)},
         {test::freeCoffeeProgram()}, {}},
        {"too few stamps", customerCart({rewardLine("latte", 5)}), {card(kCoffee, 9)}, {test::freeCoffeeProgram()}, {}},
        {"no card", customerCart({rewardLine("latte", 5)}), {}, {test::freeCoffeeProgram(), test::moneyOffProgram()}, {}},
        {"a card left", customerCart({rewardLine("latte", 5)}), {card(kCoffee, 30, false)}, {test::freeCoffeeProgram()}, {}},
        {"an inactive programme", customerCart({rewardLine("latte", 5)}), {card(kCoffee, 30)}, {inactive}, {}},
        {"a programme without a threshold", customerCart({rewardLine("latte", 5)}), {card(kCoffee, 30)}, {noThreshold}, {}},
        {"money off is capped at what is left", customerCart({rewardLine("tea", 6.5)}), {card(kSpend, 5)},
         {test::moneyOffProgram(10)}, {"value:" + kSpend + "=6.50"}},
        {"money off after the order discount", halfOff, {card(kSpend, 5)}, {test::moneyOffProgram(10)},
         {"value:" + kSpend + "=3.25"}},
        {"no room left for money off", rewarded, {card(kSpend, 5)}, {test::moneyOffProgram(10)}, {}},
        {"a gift-voucher programme is never offered", customerCart({rewardLine("tea", 20)}), {card(kSpend, 5)},
         {giftVoucher}, {}},
        {"nothing in the programme's categories", customerCart({rewardLine("tea", 20)}), {card(kSpend, 5)}, {cakesOnly}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(offered(c.cart, c.cards, c.programs), c.expected) << c.what;
}

// The current cart on the real cart service, the cards in a fake table.
class LoyaltyRedemptionServiceTest : public ::testing::Test {
protected:
    // The loyalty binding is handed to the fixture here, so loyalty has to be declared before
    // fixture.
    LoyaltyRedemptionServiceTest() : fixture({test::openRegister()}, std::nullopt, {loyalty.binding()}) {}

    // Puts the cart in the local repository and waits for the fixture to show the same cart,
    // because redeeming works on the current cart. It returns void, as ASSERT_TRUE requires.
    void start(Cart cart)
    {
        test::runTask(fixture.container->read(currentCartLocalRepositoryProvider).setCart(cart));
        ASSERT_TRUE(fixture.cartBecomes([&](const Cart& now) { return now == cart; }));
    }
    LoyaltyRedemptionService& service() { return fixture.container->read(loyaltyRedemptionServiceProvider); }
    // The refusal's sentence; empty when the reward went on.
    QString refusal(QCoro::Task<void> redeeming)
    {
        // Only a LoyaltyException counts as a refusal. Another kind of exception passes through
        // and fails the test, so an unexpected error is not mistaken for a reward that went on.
        try {
            test::runTask(std::move(redeeming));
        } catch (const LoyaltyException& refused) {
            return refused.userMessage();
        }
        return {};
    }

    test::FakeLoyalty loyalty;
    test::PaymentFixture fixture;
};

TEST_F(LoyaltyRedemptionServiceTest, RefusalsSayWhyInTheirOwnSentence)
{
    Cart plain = customerCart({rewardLine("latte", 5), rewardLine("mocha", 5.5)});
    Cart anonymous = plain;
    // Only the account goes; the customer's name stays on the cart. A name alone is not enough to
    // redeem.
    anonymous.account.reset();
    Cart withCode = plain;
    // The code is in small letters here, and the refusal shows it in capitals.
    withCode.offer = CartOffer{.code = QStringLiteral("spring10"), .value = 10};
    Cart valueTaken = plain;
    valueTaken.loyaltyRewards = {CartLoyaltyReward{.amount = 2, .programId = kSpend}};
    Cart coveredByOther = plain;
    // 10.50 is the whole order, 5 + 5.50, so the spend programme has nothing left to reduce.
    coveredByOther.loyaltyRewards = {CartLoyaltyReward{.amount = 10.5, .programId = QStringLiteral("other")}};
    Cart oneFreed = customerCart({freed(rewardLine("latte", 5), kCoffee), rewardLine("mocha", 5.5)});
    Cart onlyCakes = customerCart({rewardLine("scone", 6, 1, "cakes")});
    LoyaltyProgram giftVoucher = test::moneyOffProgram();
    giftVoucher.voucherEnabled = true;
    LoyaltyProgram noValue = test::moneyOffProgram(0);

    // Chooses between redeemValueReward and redeemItemReward; line is used by the item kind only.
    enum class Kind { value, item };
    struct Case {
        const char* what;
        Cart cart;
        Kind kind;
        LoyaltyProgram program;
        QList<LoyaltyEnrollment> cards;
        QString expected;
        bool offline = false;
        int line = 0;   // the cart line offered; -1 for one that has gone
    };
    const Case cases[] = {
        {"no customer", anonymous, Kind::value, test::moneyOffProgram(), {card(kSpend, 5)}, "No customer on the order"},
        {"no customer, free item",
         anonymous,
         Kind::item,
         test::freeCoffeeProgram(),
         {card(kCoffee, 10)},
         "No customer on the order"},
        {"money from an item card",
         plain,
         Kind::value,
         test::freeCoffeeProgram(),
         {card(kCoffee, 10)},
         "Not a money reward"},
        {"a gift-voucher programme",
         plain,
         Kind::value,
         giftVoucher,
         {card(kSpend, 5)},
         "This reward issues a gift voucher"},
        {"no threshold",
         plain,
         Kind::value,
         test::moneyOffProgram(10, 0),
         {card(kSpend, 5)},
         "Program has no reward threshold"},
        {"no threshold, free item",
         plain,
         Kind::item,
         test::freeCoffeeProgram(0),
         {card(kCoffee, 5)},
         "Program has no reward threshold"},
        {"no value", plain, Kind::value, noValue, {card(kSpend, 5)}, "Program has no reward value"},
        {"taken already",
         valueTaken,
         Kind::value,
         test::moneyOffProgram(),
         {card(kSpend, 5)},
         "This reward is already on the order"},
        {"a free item from a money card",
         plain,
         Kind::item,
         test::moneyOffProgram(),
         {card(kSpend, 5)},
         "Not a free-item reward"},
        {"the line is free already",
         oneFreed,
         Kind::item,
         test::freeCoffeeProgram(),
         {card(kCoffee, 30)},
         "This item has already been redeemed"},
        {"a code on the sale",
         withCode,
         Kind::value,
         test::moneyOffProgram(),
         {card(kSpend, 5)},
         "A loyalty reward cannot be used with the code SPRING10. Remove the code first."},
        {"a code on the sale, free item",
         withCode,
         Kind::item,
         test::freeCoffeeProgram(),
         {card(kCoffee, 10)},
         "A loyalty reward cannot be used with the code SPRING10. Remove the code first."},
        {"the cards cannot be read",
         plain,
         Kind::value,
         test::moneyOffProgram(),
         {card(kSpend, 5)},
         "Could not check the loyalty balance: ClientException: Connection refused",
         true},
        {"left the programme",
         plain,
         Kind::item,
         test::freeCoffeeProgram(),
         {card(kCoffee, 30, false)},
         "Customer is not enrolled in Coffee card"},
        {"no card at all",
         plain,
         Kind::item,
         test::freeCoffeeProgram(),
         {},
         "Not enough stamps for this reward (0 of 10 banked)"},
        {"too few stamps",
         plain,
         Kind::value,
         test::moneyOffProgram(),
         {card(kSpend, 4)},
         "Not enough stamps for this reward (4 of 5 banked)"},
        {"the banked rewards are on the order",
         oneFreed,
         Kind::item,
         test::freeCoffeeProgram(),
         {card(kCoffee, 19)},
         "Not enough stamps for this reward (19 of 10 banked, 1 already on this order)",
         false,
         1},
        {"nothing left to take it off",
         coveredByOther,
         Kind::value,
         test::moneyOffProgram(),
         {card(kSpend, 5)},
         "Nothing left on this order to redeem against"},
        {"the line has gone and none qualifies",
         onlyCakes,
         Kind::item,
         test::freeCoffeeProgram(),
         {card(kCoffee, 10)},
         "No qualifying item to make free",
         false,
         -1},
    };
    for (const Case& c : cases) {
        // Replaces the whole cart, so nothing from the previous case carries over.
        start(c.cart);
        // Nothing is invalidated between cases, so the sentences match only if each redemption
        // sees the cards and the offline flag set for its own case.
        loyalty.cards = c.cards;
        loyalty.offline = c.offline;
        const CartItem line = c.line < 0 ? rewardLine("gone", 9) : c.cart.items[c.line];
        QCoro::Task<void> redeeming = c.kind == Kind::value ? service().redeemValueReward(c.program)
                                                            : service().redeemItemReward(c.program, line);
        EXPECT_EQ(refusal(std::move(redeeming)), c.expected) << c.what;
        // A refusal must leave the order as it was, with neither a reward added nor a line split
        // or discounted.
        EXPECT_EQ(fixture.cart().loyaltyRewards, c.cart.loyaltyRewards) << c.what;
        EXPECT_EQ(fixture.cart().items, c.cart.items) << c.what;
    }
}

TEST_F(LoyaltyRedemptionServiceTest, AMoneyRewardTakesWhatIsLeftAndAFreeItemFallsBackToTheDearestLine)
{
    // One money reward (5 of 5) and two free coffees (20 of 10).
    loyalty.cards = {card(kSpend, 5), card(kCoffee, 20)};
    start(customerCart({rewardLine("latte", 5, 2), rewardLine("mocha", 5.5)}));

    // The programme gives 20, but two lattes at 5 and a mocha at 5.50 come to 15.50, and the
    // reward takes no more than that.
    EXPECT_EQ(refusal(service().redeemValueReward(test::moneyOffProgram(20))), QString());
    ASSERT_TRUE(fixture.cartBecomes([](const Cart& c) { return !c.loyaltyRewards.isEmpty(); }));
    EXPECT_EQ(fixture.cart().loyaltyRewards,
              (QList<CartLoyaltyReward>{{.amount = 15.5, .programId = kSpend, .label = QStringLiteral("Spend & save")}}));

    // One of the two lattes goes free on its own line.
    EXPECT_EQ(refusal(service().redeemItemReward(test::freeCoffeeProgram(), fixture.cart().items[0])), QString());
    // Only one unit is free, so a line of two is split: the paid latte stays at index 0 with
    // quantity 1, and the free one is added at the end as a line of its own. The wait comes first
    // because the checks below index that third line.
    ASSERT_TRUE(fixture.cartBecomes([](const Cart& c) { return c.items.size() == 3; }));
    EXPECT_EQ(fixture.cart().items[0].quantity, 1);
    EXPECT_EQ(fixture.cart().items[2].loyaltyProgramId, kCoffee);
    EXPECT_EQ(fixture.cart().items[2].price, 0);

    // The line offered has gone meanwhile: the dearest qualifying line is freed instead.
    const CartItem gone = rewardLine("flat", 9);
    EXPECT_EQ(refusal(service().redeemItemReward(test::freeCoffeeProgram(), gone)), QString());
    // The mocha at 5.50 is dearer than the remaining latte at 5. It has a single unit, so its line
    // is freed in place at index 1 and the cart keeps three lines.
    ASSERT_TRUE(fixture.cartBecomes([](const Cart& c) { return c.items[1].loyaltyProgramId.has_value(); }));
    EXPECT_EQ(fixture.cart().items[1].id, QString("mocha"));

    // Two cards of 20 stamps, two lines freed: the third asks for more than is banked.
    EXPECT_EQ(refusal(service().redeemItemReward(test::freeCoffeeProgram(), fixture.cart().items[0])),
              QString("Not enough stamps for this reward (20 of 10 banked, 2 already on this order)"));
}

TEST(LoyaltyRecords, ReadBackWithTheirDefaultsAndOlderForms)
{
    // Only three fields are given, so the checks below show what absent fields fall back to. A
    // fractional threshold is cut, not rounded: 10.7 becomes 10 and not 11.
    const LoyaltyProgram bare = LoyaltyProgram::fromMap(QJsonObject{{"id", "p1"}, {"name", "Card"}, {"thresh", 10.7}});
    EXPECT_EQ(bare.basis, LoyaltyBasis::spend);
    EXPECT_EQ(bare.rewardKind, LoyaltyRewardKind::voucher);
    EXPECT_TRUE(bare.active);
    EXPECT_FALSE(bare.voucherEnabled);
    EXPECT_EQ(bare.threshold, 10);
    // QJsonObject returns its keys sorted, so this list is alphabetical. The dates and reward
    // value are written even when nothing was given, while an empty category list is not.
    EXPECT_EQ(bare.toMap().keys(), (QStringList{"active", "basis", "createdAt", "id", "name", "per", "rwKind", "rwVal", "thresh", "updAt"}));

    struct Case {
        QJsonObject map;
        QStringList categories;
    };
    // A single catId is the older form and is turned into a list of one; an empty one gives no
    // category. Where catIds is present it wins and "drinks" is ignored. Inside it the number 7 is
    // read as text and the empty entry is dropped.
    const Case cases[] = {
        {{{"id", "p"}, {"name", "n"}, {"catId", "drinks"}}, {"drinks"}},
        {{{"id", "p"}, {"name", "n"}, {"catId", ""}}, {}},
        {{{"id", "p"}, {"name", "n"}, {"catIds", QJsonArray{7, "", "cakes"}}, {"catId", "drinks"}}, {"7", "cakes"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoyaltyProgram::fromMap(c.map).categoryIds, c.categories);

    // The stored kind is matched whatever its capitals.
    EXPECT_EQ(LoyaltyProgram::fromMap(QJsonObject{{"id", "p"}, {"name", "n"}, {"rwKind", "ITEM"}}).rewardKind,
              LoyaltyRewardKind::item);
    // A name of the wrong type is refused, not converted or defaulted.
    EXPECT_THROW(LoyaltyProgram::fromMap(QJsonObject{{"id", "p"}, {"name", 3}}), FormatException);
    // A whole number stored as 7.0 is read as 7 stamps, and a card that says nothing about
    // enrolment counts as enrolled.
    const LoyaltyEnrollment read = LoyaltyEnrollment::fromMap(QJsonObject{{"cId", "c1"}, {"pId", "p1"}, {"stamps", 7.0}});
    EXPECT_EQ(read.stamps, 7);
    EXPECT_TRUE(read.enrolled);
    // A card has to name its programme; there is no default for pId.
    EXPECT_THROW(LoyaltyEnrollment::fromMap(QJsonObject{{"cId", "c1"}}), FormatException);
}

TEST(LoyaltyRecords, LedgerEntriesKeepTheirFormAndAnOrdersEarnItsId)
{
    // The id joins the order id up to its # with the programme id after its last #. The second
    // case shows both edges: "plainorder" has no # and is kept whole, and "a#b#prog0001" gives
    // just "prog0001". Earning again for the same order and programme therefore leads to the same
    // id.
    EXPECT_EQ(LoyaltyTransaction::earn("c1", 2, "20261214205500#ORDER001", "20260101000000#coffee01", 9, std::nullopt, "t").id,
              "20261214205500#coffee01");
    EXPECT_EQ(LoyaltyTransaction::earn("c1", 2, "plainorder", "a#b#prog0001", 9, std::nullopt, "t").id, "plainorder#prog0001");

    // Every field that is set here has to survive the trip through toMap and fromMap. The delta is
    // negative because redeeming takes stamps away, and stampsAfter is the balance left.
    const LoyaltyTransaction full{.id = "20261214205500#rdmv1", .customerId = "c1", .programId = "p1",
                                  .type = LoyaltyEventType::redeem, .delta = -10, .stampsAfter = 5,
                                  .orderId = QStringLiteral("o1"), .rewardCost = 4.5,
                                  .note = QStringLiteral("Free item: Flat white"), .userId = QStringLiteral("u1"),
                                  .timestamp = "2026-12-14T21:00:00.000Z"};
    const QJsonObject map = full.toMap();
    EXPECT_EQ(map.value("type").toString(), "redeem");
    EXPECT_EQ(map.value("after").toInt(), 5);
    // An optional field that was not set is left out of the map, not written as null.
    EXPECT_FALSE(map.contains("rwVId"));
    EXPECT_EQ(LoyaltyTransaction::fromMap(map), full);

    struct Case {
        QJsonValue stored;
        LoyaltyEventType type;
    };
    // Capitals do not matter, and an unknown or absent type is read as earn.
    const Case types[] = {{"REDEEM", LoyaltyEventType::redeem},
                          {"Override", LoyaltyEventType::override_},
                          {"bonus", LoyaltyEventType::earn},
                          {QJsonValue(), LoyaltyEventType::earn}};
    for (const Case& c : types) {
        QJsonObject stored{{"id", "a#b"}, {"cId", "c1"}, {"pId", "p1"}, {"ts", "t"}};
        // A null stands for a missing field here, so the key is not inserted at all.
        if (!c.stored.isNull())
            stored.insert("type", c.stored);
        const LoyaltyTransaction read = LoyaltyTransaction::fromMap(stored);
        EXPECT_EQ(read.type, c.type);
        // The entry has no delta stored, and that is read as 0.
        EXPECT_EQ(read.delta, 0);
    }
    // Unlike type and delta, the time has no default: an entry without ts is refused.
    EXPECT_THROW(LoyaltyTransaction::fromMap(QJsonObject{{"id", "a#b"}, {"cId", "c1"}, {"pId", "p1"}}), FormatException);
    // The table item needs an id with a #, so a plain one is refused before anything is written.
    EXPECT_THROW(LoyaltyTableRepository::entryItem(LoyaltyTransaction{.id = "no-hash", .customerId = "c1", .programId = "p1"}, "s1"),
                 FormatException);
}

}  // namespace
