#include "features/pos/data/carts_remote_repository.h"
#include "features/pos/model/cart.h"

#include "golden_forms.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

const QString kSite = QStringLiteral("s1");

// A delivery paid by card and cash under a scoped code offer: every payment, offer and
// fulfilment field set.
Cart deliveredSale()
{
    Cart cart;
    cart.id = "20261214083000#AB12CD34";
    cart.timestamp = "2026-12-14T08:30:00.000+13:00";
    cart.customer = "Aroha";
    cart.note = "Ring twice";
    cart.items = {
        CartItem{.id = "l1",
                 .productId = "p1",
                 .categoryId = "c1",
                 .name = "Flat white",
                 .basePrice = 5.5,
                 .price = 5.5,
                 .quantity = 2},
        CartItem{.id = "l2", .productId = "p2", .categoryId = "c2", .name = "Scone", .basePrice = 4, .price = 4}};
    CartPayment card{.id = "20261214083500#CARD0001",
                     .timestamp = "2026-12-14T08:35:00.000+13:00",
                     .type = PaymentType::card,
                     .desc = "Visa",
                     .received = 10.15,
                     .amount = 10,
                     .orderId = cart.id,
                     .registerId = "r1"};
    card.cardFee = 0.15;
    card.apiData = R"({"txnRef":"T1","authCode":"A9"})";
    card.transactionId = "T1";
    card.paidItemIds = QStringList{"l1"};
    CartPayment cash{.id = "20261214083600#CASH0001",
                     .timestamp = "2026-12-14T08:36:00.000+13:00",
                     .type = PaymentType::cash,
                     .received = 20,
                     .amount = 3.6,
                     .orderId = cart.id,
                     .registerId = "r1",
                     .accountId = "cu1"};
    cash.cashout = 10;
    cash.rounding = -0.02;
    cart.payments = {card, cash};
    cart.offer = CartOffer{.code = "SUMMER",
                           .type = DiscountType::amount,
                           .value = 2,
                           .minSpend = 10,
                           .cats = {"c1"},
                           .prods = {"p2"},
                           .counted = true,
                           .marker = "OFFERUSE#SUMMER#20261214083000",
                           .idem = cart.id};
    cart.fulfilment = Fulfilment{.type = FulfilmentType::delivery,
                                 .address = Address{"1 Quay St", "Level 2", "Britomart", "Auckland", "1010",
                                                    "New Zealand", "Side door"},
                                 .wantedBy = "2026-12-14T09:00:00.000+13:00",
                                 .deliveryDate = "2026-12-14",
                                 .phone = "021 555 0101",
                                 .email = "aroha@example.nz",
                                 .deliveryOption = "d1",
                                 .deliveryName = "Central"};
    return cart;
}

// One line and one payment with nothing optional: the stored forms leave the rest out.
Cart bareSale()
{
    Cart cart;
    cart.id = "20261214090000#EF56GH78";
    cart.timestamp = "2026-12-14T09:00:00.000+13:00";
    cart.items = {CartItem{.id = "l1", .price = 3}};
    cart.payments = {
        CartPayment{.id = "20261214090100#CASH0002", .timestamp = "2026-12-14T09:01:00.000+13:00", .registerId = "r2"}};
    return cart;
}

QJsonArray rowsOf(const QJsonObject& orderItem)
{
    QJsonArray rows;
    for (const QJsonObject& row : CartsRemoteRepository::paymentRows(orderItem))
        rows.append(row);
    return rows;
}

QJsonObject formsOf(const Cart& cart)
{
    const QJsonObject order = CartsRemoteRepository::staticToDdb(cart, kSite);
    return {{"cloud order", order}, {"cloud payments", rowsOf(order)}, {"device", cart.toMap()}};
}

TEST(CartStoredForms, TheGoldenOrdersPaymentsAndDeviceRowsReadAndWriteBackIdentical)
{
    const QJsonObject golden =
        test::expectGoldenForms("features/pos/golden/cart_forms.json",
                                {{"delivered sale", formsOf(deliveredSale())}, {"bare sale", formsOf(bareSale())}});
    ASSERT_EQ(golden.keys(), (QStringList{"bare sale", "delivered sale"}));
    for (auto it = golden.begin(); it != golden.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QJsonObject forms = it.value().toObject();
        const QJsonObject order = forms.value("cloud order").toObject();
        EXPECT_EQ(test::formText(CartsRemoteRepository::staticToDdb(CartsRemoteRepository::cartFromDdb(order), kSite)),
                  test::formText(order));
        // The register's payment rows are written from the order as read.
        EXPECT_EQ(test::formText(rowsOf(order)), test::formText(forms.value("cloud payments").toArray()));
        const QJsonObject device = forms.value("device").toObject();
        EXPECT_EQ(test::formText(Cart::fromMap(device).toMap()), test::formText(device));
    }
}

}  // namespace
