// The first complete sale, end to end: the whole application as the host starts it, against the
// local stack's shop (the sign-in service fake, DynamoDB Local behind a relay, moto) and a
// loopback receipt printer, driven only through its screens with Qt Test input.

#include "app_on_stack.h"
#include "escpos_paper.h"

#include "common_widgets/primary_button.h"
#include "features/payments/ui/open_register_dialog.h"
#include "features/pos/ui/cart_flight.h"
#include "features/pos/ui/line_drawer/cart_line_drawer.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace brelvo::test;

namespace {

class FirstSale : public AppOnLocalStack {
protected:
    // Taps the products, sets the first line's quantity to two and goes to payment.
    void ringUp(const QList<Product>& products);
    // Pays `cash` in cash, then the rest on the practice terminal.
    void pay(const QString& cashKeys);
};

void FirstSale::ringUp(const QList<Product>& products)
{
    ASSERT_NO_FATAL_FAILURE(addProducts(products));
    ASSERT_TRUE(waitFor([&] { return shown<CartFlightChip>() == nullptr; }));  // landed
    snap("two_products");

    const QString firstLine = cart().items.first().id.value_or(QString());
    tap(waitForNamed(QStringLiteral("cart-line-") + firstLine));
    CartLineDrawer* drawer = waitForShown<CartLineDrawer>();
    ASSERT_NE(drawer, nullptr);
    ASSERT_TRUE(waitFor([&] { return drawer->graphicsEffect() == nullptr; }));  // faded in
    snap("line_drawer");
    tap(drawer->findChild<QToolButton*>(QStringLiteral("increment")));
    ASSERT_TRUE(waitFor([&] { return cart().items.first().quantity == 2; }));
    snap("quantity_two");
    // The totals are redrawn, not added to; the footer redraws after the cart's change settles.
    EXPECT_TRUE(waitFor([&] { return visibleNamed(QStringLiteral("cart-total")) == 1; }))
        << visibleNamed(QStringLiteral("cart-total"));
    tap(drawer->actionButton());                               // "Done"
    ASSERT_TRUE(waitFor([&] { return shown<CartLineDrawer>() == nullptr; }));

    tap(waitForNamed<QPushButton>(QStringLiteral("cart-pay-button")));
}

void FirstSale::pay(const QString& cashKeys)
{
    ASSERT_NO_FATAL_FAILURE(payCash(cashKeys));
    ASSERT_NO_FATAL_FAILURE(payCard());
}

// The sale's payments in DynamoDB Local, by type: exactly one cash and one card row.
void expectPaymentRows(const QList<QJsonObject>& rows, double cash, double card)
{
    ASSERT_EQ(rows.size(), 2);
    QHash<QString, double> amounts;
    for (const QJsonObject& row : rows)
        amounts.insert(row.value("type").toString(), row.value("amt").toDouble());
    EXPECT_EQ(amounts, (QHash<QString, double>{{"CASH", cash}, {"CARD", card}}));
}

TEST_F(FirstSale, FromSignInToAPrintedReceiptAndTheOrderInTheCloudThenASaleWhileTheCloudIsCut)
{
    const QList<Product> products = plainProducts();
    ASSERT_EQ(products.size(), 2);
    const double total = 2 * products[0].price.value_or(0) + products[1].price.value_or(0);
    ASSERT_GT(total, 10);
    const QByteArray totalText = QByteArray::number(total, 'f', 2);

    ASSERT_NO_FATAL_FAILURE(signInAndPickTheSite());
    ASSERT_NO_FATAL_FAILURE(unlockWithThePin());
    ASSERT_NO_FATAL_FAILURE(ringUp(products));
    OpenRegisterDialog* opening = waitForShown<OpenRegisterDialog>();
    ASSERT_NE(opening, nullptr);
    opening->amountField()->selectAll();
    QTest::keyClicks(opening->amountField(), QStringLiteral("200"));
    snap("open_register");
    tap(opening->openButton());
    const QString firstId = cart().id;
    ASSERT_NO_FATAL_FAILURE(pay(QStringLiteral("500")));
    ASSERT_TRUE(waitFor([&] { return cart().id != firstId; }, std::chrono::seconds(20)));
    snap("new_cart");
    EXPECT_TRUE(cart().items.isEmpty());
    EXPECT_TRUE(cart().payments.isEmpty());

    ASSERT_TRUE(waitFor([&] { return printer().received().contains(totalText); })) << printer().received().toStdString();
    for (const Product& product : products)
        EXPECT_TRUE(printer().received().contains(product.name.toUtf8())) << product.name.toStdString();
    ASSERT_TRUE(waitFor([&] { return pendingChanges() == 0; }, std::chrono::seconds(20))) << pendingChanges();
    EXPECT_EQ(readEscPos(printer().received(), 576).texts().filter("TOTAL Sale").size(), 1)
        << "cash and card make one sale and one receipt";
    const std::optional<QJsonObject> first = orderItem(firstId);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->value("total").toObject().value("paid").toDouble(), total);
    EXPECT_EQ(first->value("total").toObject().value("bal").toDouble(), 0);
    expectPaymentRows(paymentRows(firstId), 5, total - 5);
    EXPECT_EQ(console.problems(), QStringList()) << "a normal start and sale print no warning or error";

    // The register is open now; the cloud goes away until after the next payment.
    m_phase = QStringLiteral("offline_sale");
    printer().clear();
    relay.cut();
    ASSERT_NO_FATAL_FAILURE(ringUp(products));
    const QString secondId = cart().id;
    ASSERT_NO_FATAL_FAILURE(pay(QStringLiteral("1000")));
    ASSERT_TRUE(waitFor([&] { return cart().id != secondId; }, std::chrono::seconds(20)));
    snap("new_cart");
    EXPECT_TRUE(cart().items.isEmpty());
    ASSERT_TRUE(waitFor([&] { return printer().received().contains(totalText); })) << printer().received().toStdString();
    EXPECT_GT(pendingChanges(), 0);

    relay.restore();
    ASSERT_TRUE(waitFor([&] { return pendingChanges() == 0; }, std::chrono::seconds(60))) << pendingChanges();
    snap("back_online");
    const std::optional<QJsonObject> second = orderItem(secondId);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->value("total").toObject().value("paid").toDouble(), total);
    // The kitchen docket printed while the cloud was away: its copy went with the queued order.
    EXPECT_EQ(second->value("kit").toArray().size(), 2);
    expectPaymentRows(paymentRows(secondId), 10, total - 10);
    expectPaymentRows(paymentRows(firstId), 5, total - 5);
}

}  // namespace
