/*
 * Reads and writes the account's suppliers as rows of the cloud table. The id is kept in the sort
 * key alone: writing takes it out of the fields, and reading rebuilds it from the key.
 */
#include "features/inventory/data/suppliers_remote_repository.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "features/inventory/data/inventory_keys.h"
#include "utils/date_extensions.h"
#include "utils/dynamo_attributes.h"

namespace brelvo {

namespace {

const QString kSupplierSkPrefix = QStringLiteral("SUPPLIER#");

}  // namespace

QString SuppliersRemoteRepository::sk(const QString& id)
{
    return kSupplierSkPrefix + id;
}

Supplier SuppliersRemoteRepository::fromDdb(const QJsonObject& item)
{
    return Supplier::fromJson(accountRecordOf(item, kSupplierSkPrefix));
}

QCoro::Task<QList<Supplier>> SuppliersRemoteRepository::fetchAll()
{
    const QString accountId = requireAccountId(m_container);
    DynamoService table = m_table;
    const QList<QJsonObject> rows = co_await table.fetchList(accountPk(accountId), kSupplierSkPrefix);
    QList<Supplier> suppliers;
    for (const QJsonObject& row : rows)
        suppliers.append(fromDdb(row));
    co_return suppliers;
}

QCoro::Task<void> SuppliersRemoteRepository::upsert(Supplier supplier, std::optional<QString> accountId,
                                                    CancellationToken cancel)
{
    // A given account takes precedence over the current one, so a change still reaches its own
    // account after a switch.
    const QString account = accountId && !accountId->isEmpty() ? *accountId : requireAccountId(m_container);
    // Stamped before the conversion to JSON, so the row carries this edit and not the one the
    // caller passed.
    supplier.lastEdit = editStamp(m_container.read(clockProvider), m_container.read(currentUserIdProvider));
    QJsonObject fields = supplier.toJson();
    fields.remove("id");
    QJsonObject row = jsonToDdb(fields);
    // The keys are added after the conversion, so they have to be written in the table's typed
    // form by hand.
    row.insert("pk", QJsonObject{{"S", accountPk(account)}});
    row.insert("sk", QJsonObject{{"S", sk(supplier.id)}});
    DynamoService table = m_table.cancellable(std::move(cancel));
    co_await table.upsertItem(std::move(row));
}

}  // namespace brelvo
