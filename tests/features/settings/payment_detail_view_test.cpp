/*
 * Checks how a payment is turned into the labelled lines of its details, in display order. Each
 * case gives PaymentDetailView::of a payment, a time zone and a currency formatter, and compares
 * the whole list. ID, Type, Amount and Date show even for a bare payment, while the others appear
 * when the payment has them. The cases share no changing state.
 */
#include "features/settings/services/payment_detail_view.h"

#include "utils/currency_formatter.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using Lines = QList<PaymentDetailLine>;

TEST(PaymentDetailView, APaymentShowsTheFieldsItHasInOrderWithTheOrderAsALink)
{
    const QTimeZone auckland("Pacific/Auckland");
    CartPayment bare;
    bare.id = "p1";
    // A time that cannot be read is shown as it was written, so the Date line is not lost.
    bare.timestamp = "not a time";
    CartPayment card;
    card.id = "p2";
    card.type = PaymentType::card;
    card.timestamp = "2026-03-05T12:30:00+13:00";
    card.amount = 20;
    card.received = 20.5;
    card.cardFee = 0.5;
    card.orderId = "o9";
    card.registerId = "R1";
    card.transactionId = "tx-77";
    CartPayment refund;
    refund.id = "p3";
    refund.type = PaymentType::cash;
    refund.timestamp = "2026-03-05T01:05:00+00:00";  // the wall clock it was written with
    refund.amount = -4.2;
    // A rounding of zero is still a set value and keeps its line. Negative zero must print as
    // $0.00, without a minus sign.
    refund.rounding = -0.0;
    refund.desc = "Spilt coffee";
    const struct {
        const char* what;
        CartPayment payment;
        Lines lines;
    } cases[] = {
        {"without a type, amount or readable time", bare,
         Lines{{"ID", "p1"}, {"Type", "Unknown"}, {"Amount", "$0.00"}, {"Date", "not a time"}}},
        {"a card payment of an order", card,
         Lines{{"ID", "p2"},
               {"Type", "CARD"},
               {"Amount", "$20.00"},
               {"Received", "$20.50"},
               {"Card Fee", "$0.50"},
               {"Date", "Thu, 05 Mar 2026, 12:30"},
               {"Order", "o9", true},
               {"Register ID", "R1"},
               {"Transaction ID", "tx-77"}}},
        {"a refund", refund,
         Lines{{"ID", "p3"},
               {"Type", "CASH"},
               {"Amount", "-$4.20"},
               {"Rounding", "$0.00"},
               {"Date", "Thu, 05 Mar 2026, 01:05"},
               {"Description", "Spilt coffee"}}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        const Lines lines = PaymentDetailView::of(item.payment, auckland, CurrencyFormatter()).lines;
        EXPECT_EQ(lines, item.lines);
    }
}

}  // namespace
}  // namespace brelvo
