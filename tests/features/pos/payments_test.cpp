/*
 * Checks the payment a till entry turns into, and how a bill is shared between payers. A table of
 * cases runs through PaymentInfo::fromPos and compares the resulting payment, summary lines and
 * button text. The split tests build a small cart, ask SplitPayment for an amount, then add a real
 * payment, because what is asked next depends on what the cart has already been paid.
 */
#include "features/pos/model/payment_info.h"
#include "features/pos/model/split_payment.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Rows fill this struct by position: the inputs run from type to existingCashout and the expected
// results follow, so a new or moved field means changing the rows of the table below. Optional
// results tell "not set" apart from zero.
struct SummaryCase {
    const char* what;
    PaymentType type;
    double entered;
    double due;
    double cardFee;
    std::optional<double> existingCashout;
    double amount;
    double received;
    std::optional<double> rounding;
    double cashout;
    std::optional<double> fee;
    const char* line1;
    const char* line2;
    const char* button;
    // GoogleTest finds this by argument lookup and names a failing case by its text instead of
    // dumping the struct's bytes.
    friend void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.what; }
};
class Summary : public ::testing::TestWithParam<SummaryCase> {};

}  // namespace

TEST_P(Summary, GivesChangeOrBalanceAndThePaymentToAdd)
{
    const SummaryCase& c = GetParam();
    const PaymentInfo info = PaymentInfo::fromPos(c.type, c.entered, c.due, c.cardFee, c.existingCashout, std::nullopt);
    EXPECT_EQ(info.payment.type, c.type) << c.what;
    EXPECT_EQ(info.payment.amount, c.amount) << c.what;
    EXPECT_EQ(info.payment.received, c.received) << c.what;
    // Compared as optionals, so a rounding of 0 and no rounding at all are different results.
    EXPECT_EQ(info.payment.rounding, c.rounding) << c.what;
    EXPECT_EQ(info.payment.cashout, c.cashout) << c.what;
    EXPECT_EQ(info.payment.cardFee, c.fee) << c.what;
    EXPECT_EQ(info.txtLine1, QString::fromUtf8(c.line1)) << c.what;
    EXPECT_EQ(info.txtLine2, QString::fromUtf8(c.line2)) << c.what;
    EXPECT_EQ(info.btnText, QString::fromUtf8(c.button)) << c.what;
}

// Cash settles in ten-cent steps with an exact five going down: 12.34 becomes 12.30, so 20 gives
// 7.70 change, and 12.35 becomes 12.30. The amount keeps the unrounded due and the rounding
// carries the difference. Cash short of the due has no rounding. The card fee is a percentage of
// the whole charge: 1.5% of 70 is 1.05, and 1.5% of 3 is 0.045, expected as 0.05.
INSTANTIATE_TEST_SUITE_P(Cases, Summary, ::testing::Values(
    SummaryCase{"cash 12.34 tendered 20", PaymentType::cash, 20, 12.34, 0, {}, 12.34, 20, -0.04, 0, {},
                "Change to give: 7.70", "", "PAID IN FULL"},
    SummaryCase{"cash 12.35 tendered exactly", PaymentType::cash, 12.35, 12.35, 0, {}, 12.35, 12.3, -0.05, 0, {},
                "", "", "PAID IN FULL"},
    SummaryCase{"cash 12.36 tendered 12.40", PaymentType::cash, 12.40, 12.36, 0, {}, 12.36, 12.4, 0.04, 0, {},
                "", "", "PAID IN FULL"},
    SummaryCase{"cash short of the due", PaymentType::cash, 10, 20, 0, {}, 10, 10, {}, 0, {},
                "Balance remaining 10.00", "", "Part paid..."},
    SummaryCase{"card over the due becomes cash-out", PaymentType::card, 70, 50, 1.5, {}, 70, 70, 0, 20, 1.05,
                "Change to give: 20.00", "Cashout will be recorded 20.00", "PAID IN FULL"},
    SummaryCase{"card over the due with cash-out already", PaymentType::card, 70, 50, 1.5, 10, 70, 70, 0, 30, 1.05,
                "Change to give: 30.00", "Additional cashout 20.00", "PAID IN FULL"},
    SummaryCase{"the card fee sends an exact half up", PaymentType::card, 3, 3, 1.5, {}, 3, 3, {}, 0, 0.05,
                "", "", "PAID IN FULL"},
    SummaryCase{"a cash refund", PaymentType::cash, 10, -10, 0, {}, -10, -10, {}, 0, {}, "", "", "PAID IN FULL"}));

TEST(Summary, HeaderAndChangeAcrossASplitShare)
{
    const PaymentInfo refund = PaymentInfo::fromPos(PaymentType::cash, 10, -10, 0, std::nullopt, std::nullopt);
    EXPECT_EQ(refund.txtHeader, "CASH refund: 10.00");
    // The entry takes the sign of the due, while the header above shows it without the minus.
    EXPECT_EQ(refund.amountEntered, -10);

    // The share is settled with change, but the order keeps a balance.
    const PaymentInfo share = PaymentInfo::fromPos(PaymentType::cash, 40, 33.33, 0, std::nullopt, 100);
    // Two balances are in play. The share of 33.33 rounds to 33.30, so 40 gives 6.70 change, yet
    // the order of 100 still lacks 66.67 and the button must not say it is paid in full.
    EXPECT_EQ(share.txtHeader, "CASH payment: 40.00");
    EXPECT_EQ(share.txtLine1, "Change to give: 6.70");
    EXPECT_EQ(share.txtLine2, "Balance remaining 66.67");
    EXPECT_EQ(share.btnText, "Part paid...");
    EXPECT_TRUE(share.debug.startsWith("PaymentType.cash, Amount due: 33.33, Amount paid: 40")) << share.debug.toStdString();
}

namespace {

// Lines are numbered from l1 in the order of the prices; the split tests select them by those ids.
Cart billOf(QList<double> prices)
{
    Cart cart;
    cart.id = QStringLiteral("bill");
    int n = 0;
    for (double price : prices)
        cart.items.append(CartItem{.id = QStringLiteral("l%1").arg(++n), .price = price});
    return cart;
}

// Without lines the payment counts towards the bill as a whole; with them it also marks those
// lines as paid.
void pay(Cart& cart, double amount, std::optional<QStringList> lines = std::nullopt)
{
    CartPayment payment;
    payment.id = QStringLiteral("p%1").arg(cart.payments.size());
    payment.type = PaymentType::cash;
    payment.amount = amount;
    payment.paidItemIds = lines;
    cart.addPayment(payment);
}

}  // namespace

TEST(Split, ThreePeopleShareAHundredAndTheLastPaysWhatIsLeft)
{
    Cart cart = billOf({100});
    const SplitPayment split = SplitPayment::byPeople(cart, 3);
    QList<double> shares;
    for (int person = 0; person < 3; ++person) {
        // Asked again after each payment: 100 over three is 33.33, the 66.67 left over two is
        // 33.335 and gives 33.34, and the last person gets the remaining 33.33. Asking for all the
        // shares up front would not test this.
        shares.append(split.shareFor(cart));
        pay(cart, shares.last());
    }
    EXPECT_EQ(shares, (QList<double>{33.33, 33.34, 33.33}));
    EXPECT_EQ(cart.totalBalance(), 0);
    // The number of people is held between 1 and 99.
    EXPECT_EQ(SplitPayment::byPeople(cart, 0).people, 1);
    EXPECT_EQ(SplitPayment::byPeople(cart, 150).people, 99);
}

TEST(Split, ByLinesSpreadsAPercentDiscountUntilTheLastLines)
{
    Cart cart = billOf({10, 20, 30});
    cart.discount = 10;
    const SplitPayment firstTwo = SplitPayment{.cart = cart.id}.copyWith({"l1", "l2"});
    // Lines of 10 and 20 make 30, less 10 percent is 27.
    EXPECT_DOUBLE_EQ(firstTwo.totalFor(cart), 27.00);
    EXPECT_DOUBLE_EQ(firstTwo.copyWith({"l1", "l2", "l3"}).totalFor(cart), cart.totalBalance());

    EXPECT_FALSE(cart.isSplitPayment());
    EXPECT_FALSE(cart.isItemPaid("l1"));
    pay(cart, 27, QStringList{"l1", "l2"});
    EXPECT_TRUE(cart.isItemPaid("l1"));
    EXPECT_FALSE(cart.isItemPaid("l3"));
    // With l1 and l2 paid, the last line must come to exactly what is left, 54 - 27 = 27, so no
    // cent stays on the bill.
    EXPECT_DOUBLE_EQ(firstTwo.copyWith({"l3"}).totalFor(cart), cart.totalBalance());
    pay(cart, cart.totalBalance(), QStringList{"l3"});
    EXPECT_TRUE(cart.isItemPaid("l3"));

    cart.discountType = DiscountType::amount;
    // A discount given as an amount is not spread over chosen lines: 10 and 20 stay 30.
    EXPECT_DOUBLE_EQ(firstTwo.totalFor(cart), 30);
}
