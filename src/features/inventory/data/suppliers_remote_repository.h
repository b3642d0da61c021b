#pragma once

#include "base/async/cancellation_token.h"
#include "base/di/provider_container.h"
#include "features/inventory/model/supplier.h"
#include "utils/dynamo_service.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// The account's suppliers in the cloud table: "ACCOUNT#" + account id, "SUPPLIER#" + supplier id,
// the supplier's map form without its id beside the keys.
class SuppliersRemoteRepository {
public:
    SuppliersRemoteRepository(ProviderContainer& container, DynamoService table)
        : m_container(container), m_table(std::move(table))
    {
    }

    // Every supplier of the current account ("No active account" without one), every page.
    QCoro::Task<QList<Supplier>> fetchAll();
    // The whole supplier, stamped with the time and the signed-in user, put unconditionally: the
    // last version sent wins, and a resend writes the same again. `accountId` none or empty: the
    // current account.
    QCoro::Task<void> upsert(Supplier supplier, std::optional<QString> accountId, CancellationToken cancel = {});

    static QString sk(const QString& id);
    // The key names the supplier, whatever its "id" attribute says.
    static Supplier fromDdb(const QJsonObject& item);

private:
    ProviderContainer& m_container;
    DynamoService m_table;
};

}  // namespace brelvo
