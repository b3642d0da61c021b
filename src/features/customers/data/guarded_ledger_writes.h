#pragma once

// The pieces the customer records' repositories share (loyalty, vouchers, laybys): the site a
// call works in, item keys and texts in the table's attribute form, create-only puts, and the
// reason the table gave for one item of a refused transaction.

#include "base/di/provider_container.h"
#include "core/session/current_session.h"
#include "utils/dynamo_attributes.h"
#include "utils/dynamo_service.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace brelvo::guarded {

// The given site, else the current one; none when there is neither.
inline std::optional<QString> siteOr(ProviderContainer& container, const std::optional<QString>& siteId)
{
    if (siteId && !siteId->isEmpty())
        return siteId;
    std::optional<QString> current = container.read(currentSiteIdProvider);
    if (current && current->isEmpty())
        return std::nullopt;
    return current;
}

inline QJsonObject itemKey(const QString& pk, const QString& sk)
{
    return QJsonObject{{"pk", QJsonObject{{"S", pk}}}, {"sk", QJsonObject{{"S", sk}}}};
}

inline QJsonObject textValue(const QString& value)
{
    return QJsonObject{{"S", value}};
}

// Only where no item with that key is stored.
inline TransactPut createOnly(const QJsonObject& item)
{
    return TransactPut{jsonToDdb(item), QStringLiteral("attribute_not_exists(pk)"), std::nullopt, {}};
}

// The reason for the item at `position` as sent (puts go before updates).
inline QString reasonAt(const std::exception& failure, qsizetype position)
{
    const QStringList reasons = DynamoService::cancellationReasons(failure);
    return position < reasons.size() ? reasons.at(position) : QString();
}

inline bool conditionFailed(const std::exception& failure, qsizetype position)
{
    return reasonAt(failure, position) == QLatin1String("ConditionalCheckFailed");
}

}  // namespace brelvo::guarded
