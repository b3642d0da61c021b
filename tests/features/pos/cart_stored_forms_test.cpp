/*
 * Checks how a sale is stored in the cloud table and on the device, and how odd or older stored
 * maps are read. Two fixed carts go through formsOf, which writes the cloud order, derives the
 * payment rows from that order and writes the device map; the first test compares these with a
 * golden file, then reads the stored forms and writes them again. The second test pushes lists of
 * odd maps through the readers and collects the results in one transcript, compared with a golden
 * text. Carts, ids and times are literals, so the output repeats from run to run.
 */
#include "features/pos/data/carts_remote_repository.h"
#include "features/pos/model/cart.h"

#include "exceptions/format_exception.h"
#include "fake_clock.h"
#include "golden_forms.h"
#include "print_transcript.h"
#include "utils/dynamo_attributes.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

const QString kSite = QStringLiteral("s1");

// A delivery paid by card and cash under a scoped code offer: every payment, offer and
// fulfilment field set.
Cart deliveredSale()
{
    // The order id, payment ids and times are fixed text rather than made by Cart::make, because a
    // fresh id or time would differ from the golden file at each run.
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
    // Payments come from the order just written, which ties the two cloud forms together: a change
    // in how the order holds a payment can reach the rows too. The device map is made from the
    // cart directly.
    return {{"cloud order", order}, {"cloud payments", rowsOf(order)}, {"device", cart.toMap()}};
}

TEST(CartStoredForms, TheGoldenOrdersPaymentsAndDeviceRowsReadAndWriteBackIdentical)
{
    const QJsonObject golden =
        test::expectGoldenForms("features/pos/golden/cart_forms.json",
                                {{"delivered sale", formsOf(deliveredSale())}, {"bare sale", formsOf(bareSale())}});
    // QJsonObject keeps its keys sorted, hence bare before delivered although they are passed the
    // other way round. Checking the names first also stops the loop below from passing on an empty
    // golden object, where it would run no times.
    ASSERT_EQ(golden.keys(), (QStringList{"bare sale", "delivered sale"}));
    for (auto it = golden.begin(); it != golden.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QJsonObject forms = it.value().toObject();
        const QJsonObject order = forms.value("cloud order").toObject();
        // Comparing against the golden order rather than a cart in memory makes the stored form
        // the input: a field that the reader skips is missing from the second writing and shows as
        // a difference.
        EXPECT_EQ(test::formText(CartsRemoteRepository::staticToDdb(CartsRemoteRepository::cartFromDdb(order), kSite)),
                  test::formText(order));
        // The register's payment rows are written from the order as read.
        EXPECT_EQ(test::formText(rowsOf(order)), test::formText(forms.value("cloud payments").toArray()));
        const QJsonObject device = forms.value("device").toObject();
        EXPECT_EQ(test::formText(Cart::fromMap(device).toMap()), test::formText(device));
    }
}

QJsonObject storedMap(const char* text)
{
    // A text that is not valid JSON gives an empty map and no error, so a slip in a case's raw
    // string appears only as an odd line in the transcript.
    return QJsonDocument::fromJson(text).object();
}

QString compactForm(const QJsonObject& map)
{
    return QString::fromUtf8(QJsonDocument(map).toJson(QJsonDocument::Compact));
}

// What a read gives of a map, as the device form of what was read, or the failure's words.
QString whatReads(const std::function<QJsonObject()>& read)
{
    // Only a FormatException becomes text. Another exception leaves the helper and fails the test,
    // so an unforeseen kind of failure cannot be recorded as an expected reading. Errors raised
    // while writing the device form are caught too, as read() includes that step.
    try {
        return compactForm(read());
    } catch (const FormatException& failure) {
        return QStringLiteral("fails: ") + QString::fromUtf8(failure.what());
    }
}

// The device's and the cloud's maps of payments, offers and fulfilment as older writers, other
// programs and hand edits leave them (numbers for texts, unknown names, lists of mixed kinds,
// fields under older keys), and what each reads as today.
TEST(CartStoredForms, OddStoredPaymentsOffersAndFulfilmentReadAsTheyAlwaysHave)
{
    // Given to CartPayment::fromMap so that a payment stored without a timestamp does not bring
    // the real time into the transcript.
    const test::FakeClock clock;
    struct Case {
        const char* name;
        const char* map;
    };
    const Case devicePayments[] = {
        {"numbers for texts", R"({"id": 17, "timestamp": 1.5, "type": "CARD", "desc": 2.5, "orderId": true,
                                 "registerId": {"r": 1}, "accountId": ["a"], "apiData": 3, "transactionId": 4})"},
        {"unknown type, no time", R"({"id": "p1", "type": "BITCOIN", "amount": 2})"},
        {"nulls", R"({"id": "p2", "timestamp": null, "type": null, "desc": null, "received": null,
                      "amount": null, "paidItemIds": null})"},
        {"mixed line ids", R"({"id": "p3", "paidItemIds": ["l1", 2, true, null]})"},
        {"line ids not a list", R"({"id": "p4", "paidItemIds": "l1"})"},
        {"empty line ids", R"({"id": "p5", "paidItemIds": []})"},
        {"text amount", R"({"id": "p6", "amount": "5"})"},
        {"text fee", R"({"id": "p7", "cardFee": "0.1"})"},
    };
    const Case deviceOffers[] = {
        {"no code", R"({"type": "AMT", "value": 2})"},
        {"number code", R"({"code": 5, "value": 2})"},
        {"no value", R"({"code": "a"})"},
        {"text value", R"({"code": "a", "value": "2"})"},
        {"unknown type", R"({"code": "a", "type": "HALF", "value": 50})"},
        {"mixed scope", R"({"code": "a", "value": 1, "cats": ["c1", 2], "prods": "p1", "counted": "yes"})"},
        {"number marker", R"({"code": "a", "value": 1, "marker": 4})"},
        {"text spend", R"({"code": "a", "value": 1, "minSpend": "10"})"},
    };
    const Case deviceFulfilments[] = {
        {"empty", R"({})"},
        {"unknown type", R"({"type": "DRONE", "phone": 21, "email": null})"},
        {"numbers in the address", R"({"type": "DELIVERY", "address": {"line1": 12, "city": "", "notes": true}})"},
        {"address not a map", R"({"type": "DELIVERY", "address": "1 Queen St"})"},
        {"null address", R"({"type": "DELIVERY", "address": null, "wantedBy": ["soon"]})"},
    };
    // Plain maps of an order item's attributes, written as the table holds them.
    const Case cloudOrders[] = {
        {"older payment keys", R"({"payments": [{"id": "p1", "orderId": "o1", "registerId": "r9", "amt": 5}]})"},
        {"both payment keys", R"({"payments": [{"id": "p1", "orderId": "o1", "ordId": "o2", "registerId": "r9",
                                                "regId": "r1"}]})"},
        {"payment fields of other kinds", R"({"payments": [{"id": 7, "type": 3, "desc": 1, "rcvd": "5", "amt": "2",
                                                            "date": 9, "paidIds": ["l1", 2, true]}]})"},
        {"payment line ids not a list", R"({"payments": [{"id": "p1", "paidIds": "l1", "type": "BITCOIN"}]})"},
        {"payments not maps", R"({"payments": ["p1", 3, null]})"},
        {"offer kinds", R"({"offer": {"code": "a", "kind": "AMT", "value": 1, "scope": "c1"}})"},
        {"offer amount", R"({"offer": {"code": "a", "kind": "amt", "value": 1, "scope": {"cats": ["c1", 2]},
                                       "counted": "yes", "marker": 4, "idem": "i1", "minSpend": "3"}})"},
        {"offer without value", R"({"offer": {"code": "a", "kind": "pct", "value": "1"}})"},
        {"offer without code", R"({"offer": {"code": 3, "value": 1}})"},
        {"offer not a map", R"({"offer": "SUMMER"})"},
        {"fulfilment of other kinds", R"({"ful": {"type": 3, "addr": {"line1": 12, "city": "Auckland", "notes": ""},
                                              "phone": 21, "wantedBy": "soon"}})"},
        {"fulfilment address not a map", R"({"ful": {"type": "DELIVERY", "addr": "1 Queen St"}})"},
        {"fulfilment not a map", R"({"ful": "DELIVERY"})"},
    };

    QString transcript;
    // read is run before this returns, which is why the calls below may capture their loop
    // variable by reference. Each reading becomes one line: the case's name, then the compact map
    // or the failure.
    const auto line = [&transcript](const QString& name, const std::function<QJsonObject()>& read) {
        transcript += name + QStringLiteral(": ") + whatReads(read) + QLatin1Char('\n');
    };
    transcript += QStringLiteral("device payments:\n");
    for (const Case& c : devicePayments)
        line(c.name, [&] { return CartPayment::fromMap(storedMap(c.map), clock).toMap(); });
    transcript += QStringLiteral("device offers:\n");
    for (const Case& c : deviceOffers)
        line(c.name, [&] {
            // An offer that reads as none is written as a map holding none: true, which keeps it
            // apart from a thrown failure, shown as "fails: ", and from an offer with few fields.
            const std::optional<CartOffer> offer = CartOffer::fromMap(storedMap(c.map));
            return offer ? offer->toMap() : QJsonObject{{"none", true}};
        });
    transcript += QStringLiteral("device fulfilments:\n");
    for (const Case& c : deviceFulfilments)
        line(c.name, [&] { return Fulfilment::fromMap(storedMap(c.map)).toMap(); });
    transcript += QStringLiteral("cloud orders:\n");
    for (const Case& c : cloudOrders) {
        QJsonObject order = storedMap(c.map);
        // The keys are added here because the cases hold only what varies. They must be in place
        // before jsonToDdb turns the plain map into typed attributes, the shape cartFromDdb takes.
        order.insert("pk", "SITE#s1");
        order.insert("sk", "ORDER#20261214083000#AB12CD34");
        line(c.name, [&] {
            const Cart cart = CartsRemoteRepository::cartFromDdb(jsonToDdb(order));
            QJsonArray payments;
            for (const CartPayment& payment : cart.payments)
                payments.append(payment.toMap());
            // An absent offer or fulfilment becomes an explicit null, so the line has the same
            // three keys for each order and a dropped part can be told from an empty one.
            return QJsonObject{{"payments", payments},
                               {"offer", cart.offer ? QJsonValue(cart.offer->toMap()) : QJsonValue()},
                               {"fulfilment", cart.fulfilment ? QJsonValue(cart.fulfilment->toMap()) : QJsonValue()}};
        });
        // A register's row of each payment, read back by its key.
        for (const QJsonValue& payment : order.value("payments").toArray()) {
            // toObject() gives an empty map for a value that is not one, so the entries "p1", 3
            // and null of the case "payments not maps" write no row line.
            QJsonObject row = payment.toObject();
            if (row.isEmpty())
                continue;
            row.insert("pk", "SITE#s1");
            // The key names register r1 and a payment id of its own, while a case such as "older
            // payment keys" holds r9 and p1, so the transcript shows which source the reader takes
            // each from.
            row.insert("sk", "PAYMENT#r1#20261214083500#CARD0001");
            line(QStringLiteral("  its row"),
                 [&] { return CartsRemoteRepository::paymentFromRow(jsonToDdb(row)).toMap(); });
        }
    }
    // The transcript is compared as one text, headings and order included, so adding, renaming or
    // moving a case changes the golden file as well.
    test::expectGolden("features/pos/golden/cart_forms_odd_reads.txt", transcript);
}

}  // namespace
