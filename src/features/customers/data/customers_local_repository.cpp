/*
 * Stores each shop's customers on the device as one row per customer, keyed by id, with a marker
 * in the main store that holds the time of the last complete read. The marker decides where
 * account customers are read from: with it, from the rows; without it, from an older single record
 * that holds them all as JSON text. storeChanges() writes rows and marker in one transaction and
 * drops the older record once a complete read is stored. fetchCopyPart() does not look at the
 * marker, so its callers check copyRefreshedAt() first.
 */
#include "features/customers/data/customers_local_repository.h"

#include "exceptions/format_exception.h"
#include "utils/date_extensions.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace brelvo {

QCoro::Task<std::unique_ptr<CustomersLocalRepository>> CustomersLocalRepository::makeDefault(DocumentDatabase& database,
                                                                                            const Clock& clock)
{
    co_return std::make_unique<CustomersLocalRepository>(database, clock);
}

std::optional<CustomersLocalRepository::Copy> CustomersLocalRepository::fetchCopy(const QString& siteId)
{
    const std::optional<QDateTime> refreshedAt = copyRefreshedAt(siteId);
    if (!refreshedAt)
        return std::nullopt;
    return Copy{.customers = fetchCopyPart(siteId, std::nullopt, -1), .refreshedAt = *refreshedAt};
}

// None means no marker. A marker whose time cannot be parsed gives an invalid date instead, so
// callers must test isValid() as well before they reckon with it.
std::optional<QDateTime> CustomersLocalRepository::copyRefreshedAt(const QString& siteId)
{
    const std::optional<QJsonValue> marker = m_database.get(mainStore, copyKeyPrefix + siteId);
    if (!marker)
        return std::nullopt;
    return QDateTime::fromString(marker->toObject().value(QStringLiteral("refreshedAt")).toString(), Qt::ISODateWithMs);
}

// With a limit of 2 over the ids a, b and c, the first call gives a and b, and the next, with b as
// after, gives c. Rows added or removed between calls do not shift the place, as a count of rows
// to skip would. This relies on rows coming in key order and on each customer's id being its row's
// key, as storeChanges() writes them.
QList<Customer> CustomersLocalRepository::fetchCopyPart(const QString& siteId, const std::optional<QString>& after,
                                                        int limit)
{
    Finder finder{.limit = limit};
    if (after)
        finder.filter = Filter::greaterThan(Filter::keyField, *after);
    const QList<Record<QString>> rows = m_database.find(customersStore(siteId), finder);
    QList<Customer> customers;
    customers.reserve(rows.size());
    for (const Record<QString>& row : rows)
        customers.append(Customer::fromMap(row.value.toObject(), m_clock));
    return customers;
}

// An id in both lists ends up removed, since the removals run after the writes.
void CustomersLocalRepository::storeChanges(const QString& siteId, const QList<Customer>& put,
                                            const QStringList& removed, std::optional<QDateTime> refreshedAt)
{
    const StringStore store = customersStore(siteId);
    // One transaction, so that a marker cannot stand beside rows only half written.
    m_database.transaction([&] {
        for (const Customer& customer : put)
            m_database.put(store, customer.id, customer.toMap());
        for (const QString& id : removed)
            m_database.remove(store, id);
        // Without a time the marker is left alone: the change concerns single customers and says
        // nothing of the age of the rest.
        if (refreshedAt) {
            m_database.put(mainStore, copyKeyPrefix + siteId,
                           QJsonObject{{QStringLiteral("siteId"), siteId},
                                       {QStringLiteral("refreshedAt"), toIso8601WithTz(*refreshedAt)}});
            // From now on the marker sends reads to the rows, so the older record would not be
            // read again.
            m_database.remove(mainStore, keyPrefix + siteId);
        }
    });
}

// Asks for the marker, not for rows: a shop without customers has a copy too, and rows without a
// marker do not count as one.
bool CustomersLocalRepository::hasCopy(const QString& siteId)
{
    return m_database.get(mainStore, copyKeyPrefix + siteId).has_value();
}

// A missing record, or one naming another site, gives an empty list; text that is not a JSON
// object throws, so damage is not taken for a shop without account customers.
QList<Customer> CustomersLocalRepository::legacyAccountCustomers(const QString& siteId)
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

// The rows hold all of the shop's customers, so those without an account are left out here. The
// older record is returned unfiltered.
QList<Customer> CustomersLocalRepository::fetchAccountCustomers(const QString& siteId)
{
    if (!hasCopy(siteId))
        return legacyAccountCustomers(siteId);
    QList<Customer> customers;
    for (const Record<QString>& row : m_database.find(customersStore(siteId))) {
        Customer customer = Customer::fromMap(row.value.toObject(), m_clock);
        if (customer.accountEnabled)
            customers.append(std::move(customer));
    }
    return customers;
}

// With a copy this is one look-up by key, and a customer whose account is off gives none, just
// like an unknown id. Without one the whole older record is parsed and searched, so it can throw
// as legacyAccountCustomers() does.
std::optional<Customer> CustomersLocalRepository::fetchAccountCustomer(const QString& siteId, const QString& id)
{
    if (hasCopy(siteId)) {
        const std::optional<QJsonValue> row = m_database.get(customersStore(siteId), id);
        if (!row)
            return std::nullopt;
        Customer customer = Customer::fromMap(row->toObject(), m_clock);
        if (!customer.accountEnabled)
            return std::nullopt;
        return customer;
    }
    for (Customer& customer : legacyAccountCustomers(siteId)) {
        // The loop variable is a reference, so without the move the customer would be copied out
        // of a list that is about to go.
        if (customer.id == id)
            return std::move(customer);
    }
    return std::nullopt;
}

}  // namespace brelvo
