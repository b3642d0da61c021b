#include "features/customers/data/customers_local_repository.h"

#include "exceptions/format_exception.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace brelvo {

QCoro::Task<std::unique_ptr<CustomersLocalRepository>> CustomersLocalRepository::makeDefault(DocumentDatabase& database,
                                                                                            const Clock& clock)
{
    co_return std::make_unique<CustomersLocalRepository>(database, clock);
}

QList<Customer> CustomersLocalRepository::fetchAccountCustomers(const QString& siteId)
{
    const std::optional<QJsonValue> record = m_database.get(mainStore, keyPrefix + siteId);
    if (!record)
        return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(record->toString().toUtf8(), &error);
    if (!document.isObject())
        throw FormatException(QStringLiteral("The account customers of ") + siteId + QStringLiteral(" cannot be read"));
    const QJsonObject body = document.object();
    if (body.value(QStringLiteral("siteId")).toString() != siteId)
        return {};
    QList<Customer> customers;
    for (const QJsonValue& map : body.value(QStringLiteral("customers")).toArray())
        customers.append(Customer::fromMap(map.toObject(), m_clock));
    return customers;
}

std::optional<Customer> CustomersLocalRepository::fetchAccountCustomer(const QString& siteId, const QString& id)
{
    for (Customer& customer : fetchAccountCustomers(siteId)) {
        if (customer.id == id)
            return std::move(customer);
    }
    return std::nullopt;
}

void CustomersLocalRepository::setAccountCustomers(const QString& siteId, const QList<Customer>& customers)
{
    QJsonArray maps;
    for (const Customer& customer : customers)
        maps.append(customer.toMap());
    const QJsonObject body{{QStringLiteral("siteId"), siteId},
                           {QStringLiteral("customers"), maps},
                           {QStringLiteral("cachedAt"), m_clock.now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))}};
    m_database.put(mainStore, keyPrefix + siteId, QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)));
}

}  // namespace brelvo
