// What the shop's paper says, end to end on the local stack's shop: a layby taken in two
// payments with a receipt for each, a sale on the customer's account, its repayment and the
// account statement, each read back from the loopback printer's bytes as the printer reads them
// and from the cloud table. Driven only through the screens.

#include "app_on_stack.h"
#include "escpos_paper.h"

#include "common_widgets/primary_button.h"
#include "features/customers/model/customer_items.h"
#include "features/customers/model/layby.h"
#include "features/customers/ui/customers/customer_card.h"
#include "features/customers/ui/customers/customer_search_field.h"
#include "features/customers/ui/laybys/layby_dialogs.h"
#include "features/customers/ui/laybys/laybys_list_screen.h"
#include "features/payments/ui/finalise_payment_dialog.h"
#include "features/payments/ui/payment_screen.h"
#include "features/pos/ui/line_drawer/cart_line_drawer.h"
#include "utils/dynamo_attributes.h"

#include <QJsonArray>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace brelvo::test;

namespace {

// Takes one customer and one $22 product through a layby, an account sale, its repayment and a
// statement. It is a single test because each stage needs what the last one left: the second layby
// payment reopens the first one's order, the repayment clears the account sale's debt, and the
// statement lists both. The printer is cleared before each print that is checked, so a count of
// lines belongs to that stage alone. Cloud records are polled, because changes are queued on the
// till and reach the table later than the screen shows them.
class PaperTrail : public AppOnLocalStack {
protected:
    PaperTrail() { m_phase = QStringLiteral("paper"); }

    // The seeded product that costs $22, the layby's and the account sale's.
    Product eggs() const
    {
        // Products with options or sizes are passed over, so that a tap adds the line at its plain
        // price.
        for (const Product& product : shop().products)
            if (product.price == 22 && product.options.isEmpty() && !product.hasSizes())
                return product;
        // A fatal assertion cannot be used in a function that returns a value, so this records the
        // failure and hands back an empty product.
        ADD_FAILURE() << "no $22 product among the starter products";
        return {};
    }

    // What the printer put on paper since it was last cleared, a line each.
    QStringList paper() const { return readEscPos(printer().received(), 576).texts(); }
    // Waits until a printed line holds `text`.
    bool printedLine(const QString& text)
    {
        // Each poll decodes everything received so far, because the bytes arrive over a socket
        // while the event loop runs.
        return waitFor([&] { return paper().filter(text).size() > 0; }, std::chrono::seconds(20));
    }
    // The one printed line that holds `label`, with its runs of blanks as one.
    QString lineWith(const QString& label) const
    {
        // With no match or several, the count comes back as a sentence, so a failed comparison
        // says what was found. A test can also expect "0 lines hold ..." to prove a line absent.
        // Filtering is case-sensitive, which keeps "BALANCE DUE:" and "Balance remaining" apart.
        const QStringList found = paper().filter(label);
        return found.size() == 1 ? found.first().simplified()
                                 : QStringLiteral("%1 lines hold \"%2\"").arg(found.size()).arg(label);
    }

    // The payment screen's second row of tenders.
    void moreTenders()
    {
        PaymentScreen* payment = shown<PaymentScreen>();
        ASSERT_NE(payment, nullptr);
        // "More" is tapped only while the second row is hidden, so the call works whichever row is
        // showing.
        if (!payment->tenderButton(QStringLiteral("Voucher"))->isVisible())
            tap(payment->tenderButton(QStringLiteral("More")));
        ASSERT_TRUE(waitFor([&] { return payment->tenderButton(QStringLiteral("Voucher"))->isVisible(); }));
    }
    // Types into the customer field inside `within` and picks the suggestion named `name`.
    void pickCustomer(QWidget* within, const QString& name)
    {
        // Callers pass on what waitForShown gave them, which is null once its time runs out. This
        // check ends the test before they use that pointer themselves.
        ASSERT_NE(within, nullptr);
        auto* field = within->findChild<CustomerSearchField*>();
        ASSERT_NE(field, nullptr);
        // A click activates the window it lands in, as a window manager does.
        field->window()->activateWindow();
        // A widget has the keyboard focus only while its window is active, so this comes before
        // the tap and the typing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(field->window()));
        tap(field->editor());
        // Only the first word is typed, "Tama" for "Tama Parata"; the suggestion is then matched
        // on the full name.
        QTest::keyClicks(field->editor(), name.section(QLatin1Char(' '), 0, 0));
        QListWidget* results = nullptr;
        QListWidgetItem* row = nullptr;
        ASSERT_TRUE(waitFor(
            [&] {
                // The list is looked up again on each poll, so no row is kept from an earlier one.
                // The lookup has a wait of its own and can still return null, which the loop and
                // the failure message both allow for.
                results = waitForNamed<QListWidget>(QStringLiteral("customer-search-results"));
                row = nullptr;
                // Rows are matched on their accessible text. If several hold the name, the last
                // one is clicked.
                for (int i = 0; results && i < results->count(); ++i)
                    if (results->item(i)->data(Qt::AccessibleTextRole).toString().contains(name))
                        row = results->item(i);
                return row != nullptr;
            },
            std::chrono::seconds(15)))
            << "typed \"" << field->editor()->text().toStdString() << "\", focus " << field->editor()->hasFocus()
            << ", rows " << (results ? results->count() : -1);
        // An item view takes its clicks on the viewport, and visualItemRect is in the viewport's
        // coordinates.
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualItemRect(row).center());
    }
    // The payment's own road: cash as typed, then the layby summary that follows it.
    void payLaybyInCash(const QString& keys)
    {
        // The summary appears only after the payment is on the cart, and the payment is over once
        // the payment screen has gone.
        ASSERT_NO_FATAL_FAILURE(payCash(keys));
        tap(waitForNamed<QPushButton>(QStringLiteral("layby-summary-done")));
        ASSERT_TRUE(waitFor([&] { return shown<PaymentScreen>() == nullptr; }, std::chrono::seconds(15)));
    }

    // Empty while the table has no such layby, so callers can poll before the first write arrives.
    std::optional<Layby> storedLayby(const QString& id) const
    {
        const std::optional<QJsonObject> item = data().item("SITE#" + login().siteId, "LAYBY#" + id);
        return item ? std::optional(Layby::fromMap(ddbToJson(*item))) : std::nullopt;
    }
    // A missing item is read as an empty object, so this returns a customer either way and the
    // caller's check on the balance decides.
    Customer storedCustomer() const
    {
        return customeritems::customerFromItem(
            ddbToJson(data().item("SITE#" + login().siteId, "CUST#" + shop().customer.id).value_or(QJsonObject{})));
    }
};

TEST_F(PaperTrail, ALaybyInTwoPaymentsThenAnAccountSaleItsRepaymentAndTheStatement)
{
    const Product product = eggs();
    const QString customer = shop().customer.name;
    ASSERT_NO_FATAL_FAILURE(signInAndPickTheSite());
    ASSERT_NO_FATAL_FAILURE(unlockWithThePin());

    // The layby: made on the payment screen for the seeded customer, a $5 deposit in cash.
    ASSERT_NO_FATAL_FAILURE(addProducts({product}));
    ASSERT_NO_FATAL_FAILURE(goToPayment());
    ASSERT_NO_FATAL_FAILURE(moreTenders());
    tap(shown<PaymentScreen>()->tenderButton(QStringLiteral("Lay-by")));
    auto* create = waitForShown<LaybyCreateDialog>();
    ASSERT_NO_FATAL_FAILURE(pickCustomer(create, customer));
    // The name on the dialog's label shows that the choice was taken; creating before that could
    // leave the layby without its customer.
    ASSERT_TRUE(waitFor([&] { return create->findChild<QLabel*>("layby-create-customer")->text() == customer; }));
    snap("layby_create");
    tap(create->findChild<QPushButton*>("layby-create-create"));
    tap(waitForNamed<QPushButton>(QStringLiteral("layby-create-close")));
    // Creating the layby ties the cart to it. The id must be there before it is read on the next
    // line.
    ASSERT_TRUE(waitFor([&] { return cart().laybyId.has_value(); }));
    const QString laybyId = *cart().laybyId;
    // Kept to prove that the second visit reopens this same order.
    const QString laybyOrder = cart().id;
    printer().clear();
    ASSERT_NO_FATAL_FAILURE(payLaybyInCash(QStringLiteral("500")));
    ASSERT_TRUE(printedLine(QStringLiteral("LAYBY PAYMENT"))) << paper().join('\n').toStdString();
    // The receipt may arrive in pieces, so its balance line is awaited as well before the lines
    // are compared.
    ASSERT_TRUE(printedLine(QStringLiteral("BALANCE DUE:")));
    EXPECT_EQ(lineWith(QStringLiteral("THIS PAYMENT:")), "THIS PAYMENT: $5.00");
    EXPECT_EQ(lineWith(QStringLiteral("PAID TO DATE:")), "PAID TO DATE: $5.00");
    // $22 less the $5 deposit leaves $17.
    EXPECT_EQ(lineWith(QStringLiteral("BALANCE DUE:")), "BALANCE DUE: $17.00");
    EXPECT_EQ(lineWith(QStringLiteral("Balance remaining")), "Balance remaining 17.00");
    // Cash that matches the payment prints no tendered line, unlike the $50 note further down.
    EXPECT_EQ(lineWith(QStringLiteral("Cash tendered")), "0 lines hold \"Cash tendered\"") << "$5 handed over exactly";

    // The second payment, a visit later: from the laybys page to the till, the $17 left in cash.
    fromTheMenu(QStringLiteral("sales"), QStringLiteral("Laybys"));
    auto* laybys = waitForShown<LaybysListScreen>();
    ASSERT_NE(laybys, nullptr);
    // The tables start fresh, so the one row is the layby just made, and its presence shows that
    // the list has loaded.
    ASSERT_TRUE(waitFor([&] { return laybys->rows()->rowCount() == 1; }, std::chrono::seconds(15)));
    const QModelIndex first = laybys->rows()->index(0);
    QTest::mouseClick(laybys->listView()->viewport(), Qt::LeftButton, {},
                      laybys->listView()->visualRect(first).center());
    tap(waitForNamed<QPushButton>(QStringLiteral("layby-detail-take-payment")));
    snap("layby_take_payment");
    tap(waitForNamed<QPushButton>(QStringLiteral("layby-take-payment-continue")));
    // Both must hold: the till is showing again, and its cart is the layby's order and not a new
    // one.
    ASSERT_TRUE(
        waitFor([&] { return cart().id == laybyOrder && location() == QStringLiteral("/"); }, std::chrono::seconds(15)))
        << location().toStdString();
    ASSERT_NO_FATAL_FAILURE(goToPayment());
    printer().clear();
    // No keys are typed, so the cash tender takes the whole balance, the $17 the receipt shows.
    ASSERT_NO_FATAL_FAILURE(payLaybyInCash(QString()));
    ASSERT_TRUE(printedLine(QStringLiteral("LAYBY COMPLETE"))) << paper().join('\n').toStdString();
    EXPECT_EQ(lineWith(QStringLiteral("THIS PAYMENT:")), "THIS PAYMENT: $17.00");
    EXPECT_EQ(lineWith(QStringLiteral("PAID TO DATE:")), "PAID TO DATE: $22.00");
    EXPECT_EQ(lineWith(QStringLiteral("BALANCE DUE:")), "BALANCE DUE: $0.00");
    EXPECT_EQ(lineWith(QStringLiteral("FULLY PAID")), "LAYBY FULLY PAID - THANK YOU!");
    EXPECT_TRUE(paper().filter(QStringLiteral("Balance remaining")).isEmpty());
    // $5 and $17 make $22. The layby is tested for presence first, because it may not be in the
    // table on an early poll, and the failure message gives the number of unsent changes.
    ASSERT_TRUE(waitFor([&] { return storedLayby(laybyId) && storedLayby(laybyId)->amountPaid == 22; },
                        std::chrono::seconds(30)))
        << storedLayby(laybyId).value_or(Layby{}).amountPaid << " paid, " << pendingChanges() << " changes unsent";
    EXPECT_EQ(storedLayby(laybyId)->status, LaybyStatus::completed);

    // A $22 sale on the customer's account.
    ASSERT_TRUE(waitFor([&] { return cart().id != laybyOrder && cart().items.isEmpty(); }));
    ASSERT_NO_FATAL_FAILURE(addProducts({product}));
    ASSERT_NO_FATAL_FAILURE(goToPayment());
    ASSERT_NO_FATAL_FAILURE(moreTenders());
    tap(shown<PaymentScreen>()->tenderButton(QStringLiteral("Account")));
    auto* charging = waitForShown<FinalisePaymentDialog>();
    snap("account_tender");
    ASSERT_NO_FATAL_FAILURE(pickCustomer(charging, customer));
    PrimaryButton* confirm = nullptr;
    // The confirm button is looked up on each poll and tapped only when enabled, since a disabled
    // one would ignore the click.
    ASSERT_TRUE(waitFor([&] {
        confirm = charging->findChild<PrimaryButton*>(FinalisePaymentDialog::confirmButtonName);
        return confirm && confirm->isEnabled();
    }));
    snap("account_sale");
    // Needed twice: to see the cart replaced once the sale is done, and to read the order's tax
    // later.
    const QString accountSale = cart().id;
    tap(confirm);
    ASSERT_TRUE(waitFor([&] { return cart().id != accountSale; }, std::chrono::seconds(20)));
    // Money owed is held as a negative balance, so charging $22 to the account gives -22.
    ASSERT_TRUE(waitFor([&] { return storedCustomer().balance == -22; }, std::chrono::seconds(30)))
        << storedCustomer().balance.value_or(0);

    // Its repayment from the customer's page, in cash: money received, no GST on it.
    fromTheMenu(QStringLiteral("sales"), QStringLiteral("Customers"));
    CustomerCard* card = nullptr;
    ASSERT_TRUE(
        waitFor([&] { return (card = waitForNamed<CustomerCard>(QStringLiteral("customer-card"))) != nullptr; }));
    tap(card);
    tap(waitForNamed<QPushButton>(QStringLiteral("customer-detail-pay")));
    CartLineDrawer* drawer = waitForShown<CartLineDrawer>();
    ASSERT_NE(drawer, nullptr);
    // The debt of -22 comes to the cart as a single line with a positive price of 22.
    ASSERT_TRUE(waitFor([&] { return cart().items.size() == 1 && cart().items.first().price == 22; }));
    tap(drawer->actionButton());
    ASSERT_TRUE(waitFor([&] { return shown<CartLineDrawer>() == nullptr; }));
    ASSERT_NO_FATAL_FAILURE(goToPayment());
    printer().clear();
    const QString repayment = cart().id;
    // "5000" is $50.00; against the $22 owed, that makes the $28.00 change checked below.
    ASSERT_NO_FATAL_FAILURE(payCash(QStringLiteral("5000")));
    ASSERT_TRUE(waitFor([&] { return cart().id != repayment; }, std::chrono::seconds(20)));
    // The change line is awaited first, since the comparisons after it read the paper only once.
    ASSERT_TRUE(printedLine(QStringLiteral("Change"))) << paper().join('\n').toStdString();
    EXPECT_EQ(lineWith(QStringLiteral("(tax included)")), "(tax included) 0.00");
    EXPECT_EQ(lineWith(QStringLiteral("Cash tendered")), "Cash tendered 50.00");
    EXPECT_EQ(lineWith(QStringLiteral("Change")), "Change 28.00");
    EXPECT_EQ(paper().filter(QStringLiteral("TOTAL Sale")).size(), 1) << "one customer receipt";
    // The orders below are read once, without polling, so the queue must be empty first.
    ASSERT_TRUE(waitFor([&] { return pendingChanges() == 0; }, std::chrono::seconds(30))) << pendingChanges();
    EXPECT_EQ(orderItem(repayment)->value("total").toObject().value("tax").toDouble(), 0);
    // The account sale carried the tax and its repayment carries none, so the same $22 is not
    // taxed twice.
    EXPECT_GT(orderItem(accountSale)->value("total").toObject().value("tax").toDouble(), 2.8);
    // A missing balance becomes -1 and fails; a default of 0 would pass as a settled account.
    EXPECT_EQ(storedCustomer().balance.value_or(-1), 0);

    // The statement, printed from the customer's page: the sale and the payment that squared it.
    fromTheMenu(QStringLiteral("sales"), QStringLiteral("Customers"));
    // The customers page is opened anew, so the card is looked up again and the earlier pointer is
    // not reused.
    ASSERT_TRUE(
        waitFor([&] { return (card = waitForNamed<CustomerCard>(QStringLiteral("customer-card"))) != nullptr; }));
    tap(card);
    auto* statement = waitForNamed<QPushButton>(QStringLiteral("customer-detail-statement"));
    // Clears the repayment's receipt, so that the counts below cover the statement alone.
    printer().clear();
    tap(statement);
    QMenu* menu = nullptr;
    // The menu is looked for as a child of the button and must be visible, as its entries are
    // clicked by position.
    ASSERT_TRUE(waitFor([&] { return (menu = statement->findChild<QMenu*>()) && menu->isVisible(); }));
    QAction* print = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Print"))
            print = action;
    ASSERT_NE(print, nullptr);
    snap("statement_menu");
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(print).center());
    ASSERT_TRUE(printedLine(login().siteName)) << paper().join('\n').toStdString();
    const QStringList printed = paper();
    // Anchored at both ends, so only a line made up of the closing balance counts, whatever the
    // padding between its columns.
    EXPECT_EQ(printed.filter(QRegularExpression(QStringLiteral("^Balance\\s+\\$0\\.00$"))).size(), 1)
        << printed.join('\n').toStdString();
    EXPECT_EQ(printed.filter(QStringLiteral("STATEMENT OF ACCOUNT")).size(), 1);
    // The amount and then the running balance: the sale is a debit of 22.00 that brings the
    // balance to 22.00.
    EXPECT_EQ(printed.filter(QRegularExpression(QStringLiteral("\\bDR\\s+22\\.00\\s+22\\.00$"))).size(), 1)
        << printed.join('\n').toStdString();
    // The repayment is a credit of 22.00 that brings the running balance back to 0.00.
    EXPECT_EQ(printed.filter(QRegularExpression(QStringLiteral("\\bCR\\s+22\\.00\\s+0\\.00$"))).size(), 1)
        << printed.join('\n').toStdString();
    snap("statement_printed");
}

}  // namespace
