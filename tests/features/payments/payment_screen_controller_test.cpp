/*
 * Checks the static rules of PaymentScreenController: how keypad presses edit the amount text, how
 * amounts are formatted, and when a payment fits a split. All of them are plain functions of their
 * arguments, so no screen or cart is built.
 */
#include "features/payments/services/payment_screen_controller.h"

#include <gtest/gtest.h>

#include <vector>

using namespace brelvo;

namespace {

// Feeds each result back in as the next input, as repeated presses would. With seen set it also
// records the text after every press, so a test can check the steps between and not just the end.
QString keys(QString text, const std::vector<QString>& presses, QStringList* seen = nullptr)
{
    for (const QString& key : presses) {
        text = PaymentScreenController::handleCalcButtonInput(text, key);
        if (seen)
            *seen << text;
    }
    return text;
}

TEST(PaymentKeypad, DigitsEnterFromTheRight)
{
    QStringList seen;
    // The presses work on cents: 1, 2, 3 make 1, 12 and 123 cents, and "<" drops the last digit
    // again. The fourth "<" finds nothing left and the text stays 0.00.
    keys("0.00", {"1", "2", "3", "<", "<", "<", "<"}, &seen);
    EXPECT_EQ(seen, QStringList({"0.01", "0.12", "1.23", "0.12", "0.01", "0.00", "0.00"}));
    seen.clear();
    keys("0.00", {"5", "0", "00", "<"}, &seen);
    EXPECT_EQ(seen, QStringList({"0.05", "0.50", "50.00", "5.00"}));
    // "00" moves the amount two places at once: 1234 cents become 123400. The grouping comma in
    // the next input must be skipped when its digits are read.
    EXPECT_EQ(keys("12.34", {"00"}), "1,234.00");
    EXPECT_EQ(keys("1,234.50", {"6"}), "12,345.06");
    // No upper limit, and a refund keeps its sign until it reaches zero.
    EXPECT_EQ(keys("99,999,999.99", {"9"}), "999,999,999.99");
    EXPECT_EQ(keys("-0.05", {"<"}), "0.00");
    EXPECT_EQ(keys("-1.20", {"3"}), "-12.03");
}

TEST(PaymentKeypad, AmountsAreGroupedWithTwoDecimals)
{
    EXPECT_EQ(PaymentScreenController::dblToCurrency(0), "0.00");
    // A negative zero has to lose its sign, or the display would read -0.00.
    EXPECT_EQ(PaymentScreenController::dblToCurrency(-0.0), "0.00");
    EXPECT_EQ(PaymentScreenController::dblToCurrency(12.5), "12.50");
    EXPECT_EQ(PaymentScreenController::dblToCurrency(1234.555), "1,234.56");
    EXPECT_EQ(PaymentScreenController::dblToCurrency(-8), "-8.00");
}

TEST(PaymentSplitRules, TickedLinesAreSettledOnlyByTheirExactTotal)
{
    const QStringList ids{"a", "b"};
    EXPECT_EQ(PaymentScreenController::splitPaidItemIds(ids, 20.00, 20.00), ids);
    EXPECT_EQ(PaymentScreenController::splitPaidItemIds(ids, 20.02, 20.00), std::nullopt);
    // Too little is refused as well as too much; the lines are settled only when the amounts
    // match.
    EXPECT_EQ(PaymentScreenController::splitPaidItemIds(ids, 19.98, 20.00), std::nullopt);
    // 20.01 - 20.00 is a little more than 0.01 as a double.
    EXPECT_EQ(PaymentScreenController::splitPaidItemIds(ids, 20.01, 20.00), std::nullopt);
    EXPECT_EQ(PaymentScreenController::splitPaidItemIds(ids, std::nullopt, 20.00), std::nullopt);
    // With nothing ticked there is nothing to settle, so matching totals still give nullopt and
    // not an empty list.
    EXPECT_EQ(PaymentScreenController::splitPaidItemIds({}, 20.00, 20.00), std::nullopt);
}

TEST(PaymentSplitRules, CashOverAShareIsUnclearOnlyBeyondTenCents)
{
    // 25.00 against a share of 20.00 is 5.00 over while 60.00 is owed, so it could be change or a
    // larger payment. With 20.04 the excess is four cents. Where the amount owed equals the share,
    // or the share is zero, there is nothing to ask.
    EXPECT_TRUE(PaymentScreenController::cashOverShareIsUnclear(25.00, 60.00, 20.00));
    EXPECT_FALSE(PaymentScreenController::cashOverShareIsUnclear(20.04, 60.00, 20.00));
    EXPECT_FALSE(PaymentScreenController::cashOverShareIsUnclear(25.00, 20.00, 20.00));
    EXPECT_FALSE(PaymentScreenController::cashOverShareIsUnclear(25.00, 60.00, 0));
    EXPECT_FALSE(PaymentScreenController::cashOverShareIsUnclear(23.44, 46.80, 23.40));
}

}  // namespace
