#include "features/inventory/data/inventory_keys.h"

#include "core/session/current_account.h"

namespace brelvo {

QString requireAccountId(ProviderContainer& container)
{
    const std::optional<QString> accountId = readCurrentAccountId(container);
    if (!accountId || accountId->isEmpty())
        throw NoActiveAccountException(QStringLiteral("No active account"));
    return *accountId;
}

QString accountPk(const QString& accountId)
{
    return QStringLiteral("ACCOUNT#") + accountId;
}

}  // namespace brelvo
