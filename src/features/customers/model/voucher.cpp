/*
 * Converts gift vouchers and their ledger entries to and from JSON maps by way of tables. One name
 * table per enum serves both directions of its text conversion, and one field table per struct
 * pairs members with map keys for both toMap and fromMap. The field tables call the name lookups
 * for their enum members, so a new enum value needs a row in its name table before it can make the
 * round trip.
 */
#include "features/customers/model/voucher.h"

#include "utils/field_table.h"
#include "utils/json_fields.h"
#include "utils/stored_names.h"


namespace brelvo {

namespace {

// The texts are stored data, not labels. After a change to one, records already holding the old
// text no longer match a row.
constexpr std::array kVoucherStatuses{std::pair{VoucherStatus::active, "active"},
                               std::pair{VoucherStatus::partialUsed, "partial_used"},
                               std::pair{VoucherStatus::fullyUsed, "fully_used"},
                               std::pair{VoucherStatus::cancelled, "cancelled"},
                               std::pair{VoucherStatus::expired, "expired"}};
constexpr std::array kVoucherSources{std::pair{VoucherSourceType::standard, "standard"},
                              std::pair{VoucherSourceType::sponsored, "sponsored"}};
// "void" is a C++ keyword, so the enumerator carries an underscore that the stored text does not
// have.
constexpr std::array kVoucherEvents{std::pair{VoucherEventType::issue, "issue"},   std::pair{VoucherEventType::redeem, "redeem"},
                             std::pair{VoucherEventType::refund, "refund"}, std::pair{VoucherEventType::void_, "void"},
                             std::pair{VoucherEventType::reinstate, "reinstate"},
                             std::pair{VoucherEventType::expire, "expire"}};

}  // namespace

// The enum type alone picks the table, so each overload must be paired with the table that lists
// its own values.
QString dbName(VoucherStatus status) { return storedNameOf(kVoucherStatuses, status); }
QString dbName(VoucherSourceType source) { return storedNameOf(kVoucherSources, source); }
QString dbName(VoucherEventType type) { return storedNameOf(kVoucherEvents, type); }

// Replaces within the text dbName returns, leaving the table as it is: "partial_used" becomes
// "partial used", and a name without an underscore comes out unchanged.
QString spokenName(VoucherStatus status)
{
    return dbName(status).replace(QLatin1Char('_'), QLatin1Char(' '));
}

// The way back from dbName, over the same tables. Text that matches no row gives none, which the
// caller has to handle.
std::optional<VoucherStatus> VoucherStatuses::fromDbName(const QString& text) { return valueOfStoredName(kVoucherStatuses, text); }
std::optional<VoucherSourceType> VoucherSourceTypes::fromDbName(const QString& text) { return valueOfStoredName(kVoucherSources, text); }
std::optional<VoucherEventType> VoucherEventTypes::fromDbName(const QString& text) { return valueOfStoredName(kVoucherEvents, text); }

bool VoucherStatuses::redeemable(VoucherStatus status)
{
    // Lists the statuses that pass rather than those that fail, so a status added later is not
    // redeemable until it is named here. The status alone decides; the balance and the expiry time
    // are not looked at.
    return status == VoucherStatus::active || status == VoucherStatus::partialUsed;
}

// Read in this order: the last update's time falls back to the issue's.
const fields::Table<Voucher, 18> kVoucherFields{
    fields::needed<&Voucher::id>("id"),
    fields::needed<&Voucher::code>("code"),
    fields::needed<&Voucher::normalizedCode>("nCode"),
    fields::named<&Voucher::status, &VoucherStatuses::fromDbName, VoucherStatus::active>("status"),
    fields::plain<&Voucher::originalValue>("origVal"),
    fields::plain<&Voucher::currentValue>("currVal"),
    fields::maybe<&Voucher::purchaseOrderId>("ordId"),
    fields::maybe<&Voucher::lineKey>("lineKey"),
    fields::maybe<&Voucher::purchasedByCustomerId>("custId"),
    fields::maybe<&Voucher::customerName>("custName"),
    fields::maybe<&Voucher::note>("note"),
    fields::maybe<&Voucher::referenceId>("refId"),
    fields::maybe<&Voucher::normalizedReferenceId>("nRefId"),
    fields::needed<&Voucher::issuedAt>("issuedAt"),
    fields::maybe<&Voucher::expiresAt>("expAt"),
    fields::named<&Voucher::source, &VoucherSourceTypes::fromDbName, VoucherSourceType::standard>("source"),
    fields::Field<Voucher>{"updAt",
                           [](const Voucher& voucher, QJsonObject& map, const QString& key) {
                               // A voucher that was never given an update time is written with its
                               // issue time, so the map does not get an empty text from an unset
                               // member.
                               map.insert(key, voucher.lastUpdatedAt.isEmpty() ? voucher.issuedAt
                                                                               : voucher.lastUpdatedAt);
                           },
                           [](Voucher& voucher, const JsonFields& fields, const QJsonObject&, const QString& key) {
                               // The fallback comes from the voucher being filled, not from the
                               // map, so this row has to stay below the one for issuedAt. Placed
                               // above it, a missing key would leave the update time empty.
                               voucher.lastUpdatedAt = fields.optional<QString>(key).value_or(voucher.issuedAt);
                           }},
    fields::maybe<&Voucher::batchId>("batchId"),
};

// The 12 equals the number of rows and has to change with them. A member added to the struct is
// missing from the map form until it has a row here.
const fields::Table<VoucherTransaction, 12> kVoucherTransactionFields{
    fields::needed<&VoucherTransaction::voucherId>("vId"),
    fields::named<&VoucherTransaction::type, &VoucherEventTypes::fromDbName, VoucherEventType::issue>("type"),
    fields::plain<&VoucherTransaction::amount>("amt"),
    fields::plain<&VoucherTransaction::balanceAfter>("balAfter"),
    fields::maybe<&VoucherTransaction::orderId>("ordId"),
    fields::maybe<&VoucherTransaction::paymentId>("payId"),
    fields::maybe<&VoucherTransaction::userId>("user"),
    fields::maybe<&VoucherTransaction::note>("note"),
    fields::needed<&VoucherTransaction::timestamp>("ts"),
    fields::needed<&VoucherTransaction::id>("id"),
    fields::maybe<&VoucherTransaction::idempotencyKey>("idmp"),
    fields::maybe<&VoucherTransaction::batchId>("batchId"),
};

QJsonObject Voucher::toMap() const
{
    // Shares its table with fromMap, so renaming a key there changes writing and reading together,
    // and maps written under the old key no longer supply that member.
    return fields::write(*this, kVoucherFields);
}

Voucher Voucher::fromMap(const QJsonObject& map)
{
    return fields::read(map, kVoucherFields);
}

QJsonObject VoucherTransaction::toMap() const
{
    return fields::write(*this, kVoucherTransactionFields);
}

VoucherTransaction VoucherTransaction::fromMap(const QJsonObject& map)
{
    return fields::read(map, kVoucherTransactionFields);
}

}  // namespace brelvo
