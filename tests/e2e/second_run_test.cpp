// `scripts/run` twice: the app quits, the local stack comes up again (the same tables, empty; a
// sign-in service that knows the sessions it handed out; a printer on another port), and the app
// starts over the device store the first run left. The second run must sign in (by the staff PIN
// when the till kept its session), sell and print to its own printer as the first did.

#include "app_on_stack.h"

#include "features/payments/ui/open_register_dialog.h"
#include "features/pos/ui/cart_flight.h"
#include "features/settings/ui/site_select/site_select_screen.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace brelvo::test;

namespace {

class SecondRun : public AppOnLocalStack {
protected:
    // From wherever a start lands (signed out, the site choice or the staff PIN) to the till.
    void reachTheTill();
    // Rings up the two plain products, opens the register on `openingFloat` (it must ask: each
    // run's register starts closed, as seeded), pays `cash` and the rest on the terminal. The
    // paid order's id, once this run's printer has its receipt.
    void sellAndPrint(const QString& cash, const QString& openingFloat, QString& paidId);
    // As quitting and `scripts/run` again: the stack of the next run, the same device store.
    void runAgain();
};

void SecondRun::reachTheTill()
{
    ASSERT_TRUE(waitFor(
        [&] {
            const QString at = location();
            return at == QStringLiteral("/welcome") || at == QStringLiteral("/selectSite")
                   || at.startsWith(QStringLiteral("/selectStaff")) || at == QStringLiteral("/");
        },
        std::chrono::seconds(15)))
        << location().toStdString();
    if (location() == QStringLiteral("/welcome"))
        ASSERT_NO_FATAL_FAILURE(signInAndPickTheSite());
    if (location() == QStringLiteral("/selectSite")) {
        SiteSelectScreen* sites = waitForShown<SiteSelectScreen>();
        ASSERT_NE(sites, nullptr);
        ASSERT_TRUE(waitFor([&] { return sites->openButton(login().siteId) != nullptr; }));
        tap(sites->openButton(login().siteId));
    }
    if (location() != QStringLiteral("/"))
        ASSERT_NO_FATAL_FAILURE(unlockWithThePin());
}

void SecondRun::sellAndPrint(const QString& cash, const QString& openingFloat, QString& paidId)
{
    const QList<Product> products = plainProducts();
    ASSERT_EQ(products.size(), 2);
    const double total = products[0].price.value_or(0) + products[1].price.value_or(0);
    const QByteArray totalText = QByteArray::number(total, 'f', 2);
    ASSERT_NO_FATAL_FAILURE(addProducts(products));
    ASSERT_TRUE(waitFor([&] { return shown<CartFlightChip>() == nullptr; }));  // landed
    tap(waitForNamed<QPushButton>(QStringLiteral("cart-pay-button")));
    OpenRegisterDialog* opening = waitForShown<OpenRegisterDialog>();
    ASSERT_NE(opening, nullptr) << "the register starts closed, as seeded";
    opening->amountField()->selectAll();
    QTest::keyClicks(opening->amountField(), openingFloat);
    tap(opening->openButton());
    const QString id = cart().id;
    ASSERT_NO_FATAL_FAILURE(payCash(cash));
    ASSERT_NO_FATAL_FAILURE(payCard());
    ASSERT_TRUE(waitFor([&] { return cart().id != id; }, std::chrono::seconds(20)));
    ASSERT_TRUE(waitFor([&] { return printer().received().contains(totalText); }))
        << "this run's printer: " << printer().received().toStdString();
    ASSERT_TRUE(waitFor([&] { return pendingChanges() == 0; }, std::chrono::seconds(20))) << pendingChanges();
    paidId = id;
}

void SecondRun::runAgain()
{
    stopApp();
    const LocalStack::Names names = stack->names();
    stack.reset();
    stack = std::make_unique<LocalStack>(dynamo, names);
    ASSERT_NO_FATAL_FAILURE(startApp());
}

TEST_F(SecondRun, OverTheSameDeviceStoreSignsInSellsFromARegisterOpenedAfreshAndPrintsToItsOwnPrinter)
{
    m_phase.clear();  // the first sale's test pictures these screens
    ASSERT_NO_FATAL_FAILURE(reachTheTill());
    QString firstId;
    ASSERT_NO_FATAL_FAILURE(sellAndPrint(QStringLiteral("500"), QStringLiteral("200"), firstId));
    const quint16 firstPrinter = printer().port();

    ASSERT_NO_FATAL_FAILURE(runAgain());
    ASSERT_NE(printer().port(), firstPrinter);
    ASSERT_NO_FATAL_FAILURE(reachTheTill());
    QString secondId;
    ASSERT_NO_FATAL_FAILURE(sellAndPrint(QStringLiteral("1000"), QStringLiteral("150"), secondId));
    EXPECT_NE(secondId, firstId);
    const std::optional<QJsonObject> second = orderItem(secondId);
    ASSERT_TRUE(second.has_value()) << "the second run's order is in that run's table";
    EXPECT_EQ(second->value("total").toObject().value("bal").toDouble(), 0);
    EXPECT_EQ(paymentRows(secondId).size(), 2);
    EXPECT_EQ(console.problems(), QStringList()) << "a second start and sale print no warning or error";
}

}  // namespace
