/*
 * Checks that vouchers, laybys, their ledger entries and customers keep their stored form. Fixed
 * sample records are turned into the cloud's attribute form, and customers also into the device's
 * map, and go to expectGoldenForms under a name. The golden object it returns is then read back
 * into records under those same names, written out again and compared as text. A field lost or
 * changed on the way in or out thus shows as a difference. The names in the loops must match those
 * given to expectGoldenForms.
 */
#include "features/customers/data/laybys_remote_repository.h"
#include "features/customers/data/vouchers_remote_repository.h"
#include "features/customers/model/customer_items.h"
#include "utils/dynamo_attributes.h"

#include "fake_clock.h"
#include "golden_forms.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Written into the cloud items on both passes, so the site cannot be what makes two forms differ.
const QString kSite = QStringLiteral("s1");

// A voucher partly spent: 50 at first, 20.5 left after the 29.5 that redemption() takes. The id
// carries local time and issuedAt UTC, 08:30 on the 14th at +13:00 being 19:30Z on the 13th. The
// normalised code and reference are typed in here, not derived, so a change to either needs both
// edited.
Voucher soldVoucher()
{
    return Voucher{.code = "ABCD-EK8",
                   .originalValue = 50,
                   .expiresAt = "2027-12-14T11:00:00.000Z",
                   .customerName = "Aroha",
                   .id = "20261214083000#abcdEFGH",
                   .normalizedCode = "ABCDEK8",
                   .status = VoucherStatus::partialUsed,
                   .currentValue = 20.5,
                   .purchaseOrderId = "20261214082000#AB12CD34",
                   .lineKey = "l1#0",
                   .purchasedByCustomerId = "cu1",
                   .note = "Birthday",
                   .referenceId = "Ref 7",
                   .normalizedReferenceId = "REF7",
                   .issuedAt = "2026-12-13T19:30:00.000Z",
                   .source = VoucherSourceType::sponsored,
                   .lastUpdatedAt = "2026-12-14T01:00:00.000Z",
                   .batchId = "b1"};
}

// Sets few fields, so its form pins what is written for the ones left out, status among them.
// Nothing is spent: the current value equals the original 10.
Voucher bareVoucher()
{
    return Voucher{.code = "WXYZ-234",
                   .originalValue = 10,
                   .id = "20261214090000#wxyzWXYZ",
                   .normalizedCode = "WXYZ234",
                   .currentValue = 10,
                   .issuedAt = "2026-12-13T20:00:00.000Z",
                   .lastUpdatedAt = "2026-12-13T20:00:00.000Z"};
}

VoucherTransaction redemption()
{
    return VoucherTransaction{.voucherId = "20261214083000#abcdEFGH",
                              .type = VoucherEventType::redeem,
                              .amount = 29.5,
                              .balanceAfter = 20.5,
                              .orderId = "20261214100000#ORDER001",
                              .paymentId = "pay1",
                              .userId = "u1",
                              .note = "At the counter",
                              .timestamp = "2026-12-13T21:00:00.000Z",
                              .id = "20261213210000#entry001",
                              .idempotencyKey = "pay1",
                              .batchId = "b1"};
}

// Completed and cancelled times are both set though the status is active: the record is there to
// put those fields into the form, not to show a state a real layby reaches. The second item leaves
// out its last member, so items with and without it are both covered.
Layby openLayby()
{
    return Layby{.id = "20261214210000#AbCd1234",
                 .customerId = "cu1",
                 .customerName = "Ana Smith",
                 .customerPhone = "021 555 0102",
                 .customerEmail = "ana@example.nz",
                 .status = LaybyStatus::active,
                 .orderId = "20261214205500#OR123456",
                 .items = {LaybyItem{"p1", "Bike", 1, 240, "Colour:0;Bell:12.5"}, LaybyItem{"p2", "Helmet", 2, 45.25}},
                 .totalAmount = 355.5,
                 .amountPaid = 40,
                 .createdAt = "2026-12-14T21:00:00.000Z",
                 .completedAt = "2027-01-10T21:00:00.000Z",
                 .expiryAt = "2027-03-14T21:00:00.000Z",
                 .cancelledAt = "2027-01-09T21:00:00.000Z",
                 .notes = "Collects on Fridays",
                 .lastUpdatedAt = "2026-12-15T21:00:00.000Z"};
}

// Has no payment, status, contact details or expiry set, so the form shows how those defaults are
// stored.
Layby bareLayby()
{
    return Layby{.id = "20261214220000#EfGh5678",
                 .customerId = "cu2",
                 .customerName = "Tom",
                 .orderId = "o2",
                 .items = {LaybyItem{"p3", "Kettle", 1, 80}},
                 .totalAmount = 80,
                 .createdAt = "2026-12-14T22:00:00.000Z",
                 .lastUpdatedAt = "2026-12-14T22:00:00.000Z"};
}

// The first payment on openLayby(): 355.5 - 40 leaves 315.5 in balanceAfter, which here is what is
// still owed rather than what has been paid.
LaybyTransaction deposit()
{
    return LaybyTransaction{.laybyId = "20261214210000#AbCd1234",
                            .type = LaybyEventType::deposit,
                            .amount = 40,
                            .balanceAfter = 315.5,
                            .orderId = "20261214205500#OR123456",
                            .paymentId = "pay2",
                            .userId = "u1",
                            .note = "Deposit",
                            .timestamp = "2026-12-14T21:00:00.000Z",
                            .id = "20261214210000#entry002",
                            .idempotencyKey = "pay2"};
}

// An account in debt: a negative balance is money owed, and the limit is stored as a negative
// number too.
Customer accountCustomer()
{
    Customer customer{.id = "cu1",
                      .name = "Aroha Ngata",
                      .balance = -35.5,
                      .accountEnabled = true,
                      .limit = -200,
                      .phone = "021 555 0101",
                      .email = "aroha@example.nz",
                      .notes = "Pays on Fridays",
                      .timestamp = "2026-12-14T08:30:00.000+13:00"};
    // Set after the rest because the key is derived from the name, email and phone above.
    customer.search = Customer::searchKeyOf(customer.name, customer.email, customer.phone);
    return customer;
}

// No search key, balance or account fields are set, so this pins the form of a customer without
// them.
Customer bareCustomer()
{
    return Customer{.id = "cu2", .name = "Tom", .timestamp = "2026-12-14T09:00:00.000+13:00"};
}

// Vouchers have a cloud form alone here; the comparison below takes the whole object, so adding a
// form means adding it to the golden file too.
QJsonObject voucherForms(const Voucher& voucher)
{
    return {{"cloud", jsonToDdb(VouchersRemoteRepository::voucherItem(voucher, kSite))}};
}

// The third argument comes from the layby itself, so one read back from the golden file makes the
// same call as the sample did.
QJsonObject laybyForms(const Layby& layby)
{
    return {{"cloud", jsonToDdb(LaybysRemoteRepository::laybyItem(layby, kSite, layby.createdAt))}};
}

// Customers are stored in two forms, the table's item and the map kept on the device, and each has
// its own reader.
QJsonObject customerForms(const Customer& customer)
{
    return {{"cloud", jsonToDdb(customeritems::customerItem(customer, kSite))}, {"device", customer.toMap()}};
}

// A name the golden object doesn't hold gives an empty object here, not an error.
QJsonObject cloudOf(const QJsonObject& golden, const QString& name)
{
    return golden.value(name).toObject().value("cloud").toObject();
}

TEST(CustomerStoredForms, TheGoldenVouchersLaybysCustomersAndEntriesReadAndWriteBackIdentical)
{
    // Both customer readers ask for a clock; a fake one keeps the real time out of the comparison.
    test::FakeClock clock;
    const QJsonObject golden = test::expectGoldenForms(
        "features/customers/golden/customer_forms.json",
        {{"sold voucher", voucherForms(soldVoucher())},
         {"bare voucher", voucherForms(bareVoucher())},
         {"voucher redemption",
          QJsonObject{{"cloud", jsonToDdb(VouchersRemoteRepository::entryItem(redemption(), kSite))}}},
         {"open layby", laybyForms(openLayby())},
         {"bare layby", laybyForms(bareLayby())},
         {"layby deposit", QJsonObject{{"cloud", jsonToDdb(LaybysRemoteRepository::entryItem(deposit(), kSite))}}},
         {"account customer", customerForms(accountCustomer())},
         {"bare customer", customerForms(bareCustomer())}});

    // The list holds C strings, so each turn makes its own QString; a reference would bind to that
    // same temporary.
    for (const QString name : {"sold voucher", "bare voucher"}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(test::formText(voucherForms(Voucher::fromMap(ddbToJson(cloudOf(golden, name))))),
                  test::formText(golden.value(name).toObject()));
    }
    // From here the golden text is the input: attributes to JSON, JSON to a record, the record to
    // attributes again.
    const QJsonObject redeemed = cloudOf(golden, "voucher redemption");
    EXPECT_EQ(test::formText(jsonToDdb(
                  VouchersRemoteRepository::entryItem(VoucherTransaction::fromMap(ddbToJson(redeemed)), kSite))),
              test::formText(redeemed));
    for (const QString name : {"open layby", "bare layby"}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(test::formText(laybyForms(Layby::fromMap(ddbToJson(cloudOf(golden, name))))),
                  test::formText(golden.value(name).toObject()));
    }
    const QJsonObject paid = cloudOf(golden, "layby deposit");
    EXPECT_EQ(test::formText(
                  jsonToDdb(LaybysRemoteRepository::entryItem(LaybyTransaction::fromMap(ddbToJson(paid)), kSite))),
              test::formText(paid));
    for (const QString name : {"account customer", "bare customer"}) {
        SCOPED_TRACE(name.toStdString());
        // The two forms go round separately, each through its own reader and writer, so an error
        // in one is not hidden by the other.
        const QJsonObject forms = golden.value(name).toObject();
        EXPECT_EQ(test::formText(jsonToDdb(customeritems::customerItem(
                      customeritems::customerFromItem(ddbToJson(cloudOf(golden, name)), clock), kSite))),
                  test::formText(forms.value("cloud").toObject()));
        EXPECT_EQ(test::formText(Customer::fromMap(forms.value("device").toObject(), clock).toMap()),
                  test::formText(forms.value("device").toObject()));
    }
}

}  // namespace
