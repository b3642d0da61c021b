/*
 * Runs two functions of the payment screen over tables of cases: one turns a cart, an amount due
 * and a split into what the screen shows, the other tells whether a split's ticks include a line
 * already paid. The carts start from the same two-line sale and are varied by layby, extra line,
 * payment or id. The name in a row is printed when it fails, so a broken case can be told from its
 * neighbours.
 */
#include "features/payments/services/payment_screen_view.h"
#include "features/products/model/product_type.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// The id doubles as the shown name, so a test can tick or pay a line by the word it was built
// with.
CartItem line(const QString& id, double price, std::optional<ProductType> type = std::nullopt)
{
    return CartItem{.id = id, .productType = type, .name = id, .basePrice = price, .price = price, .quantity = 1};
}

// A $12 sale of two lines.
Cart sale()
{
    Cart cart;
    cart.id = QStringLiteral("c1");
    cart.items = {line("coffee", 10), line("cake", 2)};
    return cart;
}

// With no lines the payment counts for the bill as a whole and its id is "p-"; with the cake it is
// "p-cake". Two payments for the same lines would share an id.
CartPayment paying(const QStringList& lines, double amount)
{
    CartPayment payment;
    payment.id = QStringLiteral("p-") + lines.join('-');
    payment.type = PaymentType::cash;
    payment.amount = amount;
    payment.paidItemIds = lines;
    return payment;
}

TEST(PaymentScreenView, ShowsTheDueTheLaybyTheSplitAndTheTendersOffered)
{
    Cart layby = sale();
    layby.laybyId = QStringLiteral("l1");
    layby.account = Customer{.id = QStringLiteral("a1"), .name = QStringLiteral("Ana")};
    // Has a layby but no account, so the banner must fall back to "Customer".
    Cart unnamedLayby = sale();
    unnamedLayby.laybyId = QStringLiteral("l2");
    Cart credit = sale();
    // Brings the sale to 10 + 2 + 20 = 32 and takes the account tender away, while layby stays on
    // offer.
    credit.items.append(line("credit", 20, ProductType::accountCredit));
    Cart paid = sale();
    paid.payments = {paying({}, 12)};
    // Same lines under another id: a split made for c1 must not show on c2.
    const Cart other = [] {
        Cart cart = sale();
        cart.id = QStringLiteral("c2");
        return cart;
    }();
    // Ticking a line turns a split by two people into one by lines, whose look has nothing set but
    // peopleOffered.
    SplitPayment byLines = SplitPayment::byPeople(sale(), 2).copyWith({QStringLiteral("cake")});

    struct Case {
        const char* name;
        std::optional<Cart> cart;
        double due;
        std::optional<SplitPayment> split;
        QString amount;
        QString title;
        std::optional<QString> laybyBanner;
        std::optional<PaymentSplitLook> look;
        bool account;
        bool laybyTender;
    };
    // The title follows the sign of the due: 12 is a "Payment", while 0 and -1234.5 are a
    // "Refund", the latter shown without its minus. Three people owe 12 / 3 = $4.00 each; the last
    // one gets words instead of a sum.
    const Case cases[] = {
        {"still loading", std::nullopt, 0, std::nullopt, "0.00", "Refund", std::nullopt, std::nullopt, false, true},
        {"a sale", sale(), 12, std::nullopt, "12.00", "Payment", std::nullopt, std::nullopt, true, true},
        {"a refund", sale(), -1234.5, std::nullopt, "1,234.50", "Refund", std::nullopt, std::nullopt, true, true},
        {"a layby's cart", layby, 12, std::nullopt, "12.00", "Payment", "Layby: Ana", std::nullopt, false, false},
        {"a layby of no one named", unnamedLayby, 12, std::nullopt, "12.00", "Payment", "Layby: Customer", std::nullopt, false, false},
        {"a sale of account credit", credit, 32, std::nullopt, "32.00", "Payment", std::nullopt, std::nullopt, false, true},
        {"split three ways", sale(), 12, SplitPayment::byPeople(sale(), 3), "12.00", "Payment", std::nullopt,
         PaymentSplitLook{true, true, 3, true, true, "3 still to pay", "$4.00 each"}, true, true},
        {"the last to pay", sale(), 12, SplitPayment::byPeople(sale(), 1), "12.00", "Payment", std::nullopt,
         PaymentSplitLook{true, true, 1, false, true, "Last to pay", "Pays what is left"}, true, true},
        {"split by lines", sale(), 12, byLines, "12.00", "Payment", std::nullopt, PaymentSplitLook{.peopleOffered = true}, true, true},
        {"a paid bill split", paid, 0, SplitPayment::byPeople(paid, 2), "0.00", "Refund", std::nullopt,
         PaymentSplitLook{true, false, 2, true, true, "2 still to pay", "$0.00 each"}, true, true},
        {"another cart's split", other, 12, SplitPayment::byPeople(sale(), 2), "12.00", "Payment", std::nullopt, std::nullopt, true, true},
    };
    for (const Case& c : cases) {
        const PaymentScreenView view = paymentScreenViewOf(c.cart, c.due, c.split, true, CurrencyFormatter());
        EXPECT_EQ(view.amount, c.amount) << c.name;
        EXPECT_EQ(view.title, c.title) << c.name;
        EXPECT_EQ(view.layby, c.laybyBanner) << c.name;
        EXPECT_EQ(view.split, c.look) << c.name;
        EXPECT_EQ(view.accountOffered, c.account) << c.name;
        EXPECT_EQ(view.laybyOffered, c.laybyTender) << c.name;
        EXPECT_TRUE(view.keepOpen) << c.name;
    }
}

TEST(PaymentScreenView, TicksGoStaleOnceALineTheyHoldIsPaid)
{
    Cart cakePaid = sale();
    cakePaid.payments = {paying({QStringLiteral("cake")}, 2)};
    // Both splits are made from the unpaid sale, as the ticks have to be older than the payment.
    const SplitPayment cake = SplitPayment::byPeople(sale(), 2).copyWith({QStringLiteral("cake")});
    const SplitPayment coffee = SplitPayment::byPeople(sale(), 2).copyWith({QStringLiteral("coffee")});
    struct Case {
        const char* name;
        std::optional<Cart> cart;
        std::optional<SplitPayment> split;
        bool stale;
    };
    // Stale needs a cart, a split and a ticked id among the paid ones: cake ticked and cake paid
    // is stale, coffee ticked and cake paid is not.
    const Case cases[] = {
        {"the ticked line paid", cakePaid, cake, true},
        {"another line paid", cakePaid, coffee, false},
        {"nothing paid", sale(), cake, false},
        {"no ticks", cakePaid, SplitPayment::byPeople(sale(), 2), false},
        {"no split", cakePaid, std::nullopt, false},
        {"no cart", std::nullopt, cake, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitTicksAPaidLine(c.cart, c.split), c.stale) << c.name;
}

}  // namespace
