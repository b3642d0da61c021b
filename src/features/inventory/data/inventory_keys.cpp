/*
 * Finds the account that inventory records are filed under and turns stored account items back
 * into plain records, taking each id from the sort key.
 */
#include "features/inventory/data/inventory_keys.h"

#include "core/session/current_account.h"
#include "utils/dynamo_attributes.h"

namespace brelvo {

QString requireAccountId(ProviderContainer& container)
{
    const std::optional<QString> accountId = readCurrentAccountId(container);
    // An empty id counts as none, since it would give the bare partition "ACCOUNT#".
    if (!accountId || accountId->isEmpty())
        throw NoActiveAccountException(QStringLiteral("No active account"));
    return *accountId;
}

QString accountPk(const QString& accountId)
{
    return QStringLiteral("ACCOUNT#") + accountId;
}

QJsonObject accountRecordOf(const QJsonObject& item, const QString& skPrefix)
{
    QJsonObject json = ddbToJson(item);
    QString key = json.value("sk").toString();
    json.remove("pk");
    json.remove("sk");
    // With the prefix "ITEM#", for example, "ITEM#42" becomes "42"; a key without the prefix stays
    // whole.
    if (const qsizetype at = key.indexOf(skPrefix); at >= 0)
        key.remove(at, skPrefix.size());
    json.insert("id", key);
    return json;
}

}  // namespace brelvo
