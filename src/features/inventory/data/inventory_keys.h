#pragma once

// Where inventory records are filed: account-wide records (stock items, suppliers, stock
// summaries) under the account's partition, the rest under the site's. The current site id is
// the session's `requireSiteId` ("No active site").

#include "base/di/provider_container.h"
#include "core/session/current_session.h"
#include "exceptions/app_exception.h"

#include <QJsonObject>
#include <QString>

namespace brelvo {

class NoActiveAccountException : public AppException {
public:
    using AppException::AppException;
};

// The current site's account id, else the loaded site record's; "No active account" without one.
QString requireAccountId(ProviderContainer& container);

// "ACCOUNT#" + account id.
QString accountPk(const QString& accountId);

// An item of the account's partition in its record's map form: the keys left out, and "id" the
// sort key without its first `skPrefix`, whatever "id" the item holds.
QJsonObject accountRecordOf(const QJsonObject& item, const QString& skPrefix);

}  // namespace brelvo
