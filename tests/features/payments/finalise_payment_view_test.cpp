/*
 * Pins down two pure functions by table: finalisePaneOf, which picks the pane for a tender, and
 * finalisePaymentLookOf, which turns a FinalisePaymentState into texts and flags. Neither table
 * needs a widget, a container or an event loop. A failing row prints its name, so a new row needs
 * a distinct one.
 */
#include "features/payments/services/finalise_payment_view.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

TEST(FinalisePaymentView, EachTenderTakesItsPane)
{
    struct Case {
        const char* name;
        PaymentType tender;
        bool manual;
        double entered;
        bool refundsOnTerminal;
        FinalisePane pane;
    };
    // The card rows show the order of the choice: keying by hand wins even where the terminal can
    // refund, and zero goes to confirm even with that flag set. Only a negative amount depends on
    // the flag: -5 goes to the terminal when it is true and to confirm when it is false.
    const Case cases[] = {
        {"cash", PaymentType::cash, false, 20, false, FinalisePane::confirm},
        {"account", PaymentType::account, false, 20, false, FinalisePane::account},
        {"card keyed by hand", PaymentType::card, true, 20, true, FinalisePane::manualCard},
        {"card", PaymentType::card, false, 20, false, FinalisePane::terminal},
        {"card for nothing", PaymentType::card, false, 0, true, FinalisePane::confirm},
        {"card refund on a terminal that refunds", PaymentType::card, false, -5, true, FinalisePane::terminal},
        {"card refund elsewhere", PaymentType::card, false, -5, false, FinalisePane::confirm},
        {"a voucher", PaymentType::giftVoucher, false, 20, false, FinalisePane::none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(finalisePaneOf(c.tender, c.manual, c.entered, c.refundsOnTerminal), c.pane) << c.name;
}

TEST(FinalisePaymentView, TheLinesFailureAndCancelFollowTheStateAndTheAccountTheLiveBalance)
{
    const PaymentInfo account = PaymentInfo::fromPos(PaymentType::account, 30, 30, 0, std::nullopt, std::nullopt);
    PaymentInfo cash = PaymentInfo::fromPos(PaymentType::cash, 30, 30, 0, std::nullopt, std::nullopt);
    cash.txtLine1 = QStringLiteral("Change to give: 5.00");
    // Blank but not empty: line2 is expected to come back as nullopt, so a text of spaces must not
    // take up a row.
    cash.txtLine2 = QStringLiteral("  ");
    struct Case {
        const char* name;
        FinalisePaymentState state;
        QString header;
        std::optional<QString> line1;
        std::optional<QString> line2;
        std::optional<QString> error;
        bool cancelEnabled;
        bool cancelShown;
        bool practice;
    };
    const QString paid = QStringLiteral("CASH payment: 30.00");
    const QString change = QStringLiteral("Change to give: 5.00");
    // Both infos carry 30. The cash row with a balance of 10 still reads 30.00, while the account
    // row with a balance of 12.5 reads 12.50, so only the account header follows the live balance.
    // Cancel is shown but disabled while the terminal runs, and hidden once the card is approved.
    // An error adds its own text and leaves the header, the change line and Cancel as they were.
    const Case cases[] = {
        {"cash", {.info = cash, .balance = 10, .pane = FinalisePane::confirm}, paid, change, std::nullopt, std::nullopt, true, true, false},
        {"account, balance as due", {.info = account, .tender = PaymentType::account, .balance = 30, .pane = FinalisePane::account}, "ACCOUNT payment: 30.00", std::nullopt, std::nullopt, std::nullopt, true, true, false},
        {"account after part was paid", {.info = account, .tender = PaymentType::account, .balance = 12.5, .pane = FinalisePane::account}, "ACCOUNT payment: 12.50", std::nullopt, std::nullopt, std::nullopt, true, true, false},
        {"a refused payment", {.info = cash, .error = "Declined", .pane = FinalisePane::confirm}, paid, change, std::nullopt, "\nERROR: Declined", true, true, false},
        {"the terminal running", {.info = cash, .tender = PaymentType::card, .terminalRunning = true, .pane = FinalisePane::terminal}, paid, change, std::nullopt, std::nullopt, false, true, true},
        {"the card taken", {.info = cash, .tender = PaymentType::card, .cardApproved = true, .pane = FinalisePane::terminal}, paid, change, std::nullopt, std::nullopt, true, false, true},
    };
    for (const Case& c : cases) {
        const FinalisePaymentLook look = finalisePaymentLookOf(c.state);
        EXPECT_EQ(look.header, c.header) << c.name;
        EXPECT_EQ(look.line1, c.line1) << c.name;
        EXPECT_EQ(look.line2, c.line2) << c.name;
        EXPECT_EQ(look.error, c.error) << c.name;
        EXPECT_EQ(look.cancelEnabled, c.cancelEnabled) << c.name;
        EXPECT_EQ(look.cancelShown, c.cancelShown) << c.name;
        EXPECT_EQ(look.practiceShown, c.practice) << c.name;
    }
}

}  // namespace
