#pragma once

// The cloud table's items of customers and their account ledger, in plain JSON (the table's
// attribute form is the caller's step). The customer repository and the order write both book
// ledger entries, through this one codec.

#include "base/clock.h"
#include "features/customers/model/customer.h"
#include "features/customers/model/customer_transaction.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace brelvo::customeritems {

inline const QString customerPrefix = QStringLiteral("CUST#");
inline const QString ledgerPrefix = QStringLiteral("ACCOUNT_TX#");
inline const QString legacyLedgerPrefix = QStringLiteral("TRX#");

QString sitePk(const QString& siteId);

// "name" and "date" always; texts only when not blank; "isAct" only when true; "bal" and
// "limit" only when set (the limit never positive). The search key is written as the record holds it.
QJsonObject customerItem(const Customer& customer, const QString& siteId);
// A missing "date" stamps the customer with now.
Customer customerFromItem(const QJsonObject& item, const Clock& clock = Clock::system());

// What only the order write books beside an entry: "payId", "ordId", "amt".
struct SaleFields {
    QString paymentId{};
    QString orderId{};
    double amount = 0;
};

// The "user" attribute: the entry's own user when set (empty text included), else `signedIn`
// ("id#name" of the signed-in user).
QString ledgerUser(const CustomerTransaction& entry, const QString& signedIn);
// Throws FormatException for an entry id without its "#" time part.
QJsonObject ledgerItem(const CustomerTransaction& entry, const QString& siteId, const QString& user,
                       const std::optional<SaleFields>& sale = std::nullopt);
// Current and legacy items alike. Throws FormatException for a sort key of fewer than four parts.
CustomerTransaction transactionFromItem(const QJsonObject& item);

}  // namespace brelvo::customeritems
