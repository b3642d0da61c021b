#pragma once

// Each shop's customers on the device, so the till finds them as staff type and can charge an
// account customer while offline. One row per customer in the store "customers_site_" + site id
// (the customer's map, keyed by id), and in the main store under "customers_copy_site_" + site
// id the time of the last complete read from the cloud: without it the copy is missing. Earlier
// releases kept only the account customers, as one record "account_customers_site_" + site id
// ({"siteId", "customers", "cachedAt"}); it is read until the first complete copy replaces it.

#include "base/clock.h"
#include "base/di/provider.h"
#include "core/storage/document_database.h"
#include "features/customers/model/customer.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace brelvo {

class CustomersLocalRepository {
public:
    static inline const QString keyPrefix = QStringLiteral("account_customers_site_");
    static inline const QString copyKeyPrefix = QStringLiteral("customers_copy_site_");
    static StringStore customersStore(const QString& siteId) { return {QStringLiteral("customers_site_") + siteId}; }

    explicit CustomersLocalRepository(DocumentDatabase& database, const Clock& clock = Clock::system())
        : m_database(database), m_clock(clock)
    {
    }
    static QCoro::Task<std::unique_ptr<CustomersLocalRepository>> makeDefault(DocumentDatabase& database,
                                                                             const Clock& clock = Clock::system());

    struct Copy {
        QList<Customer> customers;  // by id
        QDateTime refreshedAt;
    };
    // None until a complete read was stored; a row that cannot be read fails.
    std::optional<Copy> fetchCopy(const QString& siteId);
    // When the stored copy was complete; none without one.
    std::optional<QDateTime> copyRefreshedAt(const QString& siteId);
    // Up to `limit` rows of the copy by id, after `after` when given: the copy read a part at a time.
    QList<Customer> fetchCopyPart(const QString& siteId, const std::optional<QString>& after, int limit);
    // Puts and removes rows in one transaction. With `refreshedAt` the copy is complete as of
    // then, and the older account-only record goes.
    void storeChanges(const QString& siteId, const QList<Customer>& put, const QStringList& removed,
                      std::optional<QDateTime> refreshedAt);

    // The shop's account customers by id; empty without a copy or a record, or for a record of
    // another shop; a record that cannot be read fails.
    QList<Customer> fetchAccountCustomers(const QString& siteId);
    std::optional<Customer> fetchAccountCustomer(const QString& siteId, const QString& id);

private:
    bool hasCopy(const QString& siteId);
    QList<Customer> legacyAccountCustomers(const QString& siteId);

    DocumentDatabase& m_database;
    const Clock& m_clock;
};

// Opened by start-up before the container exists.
inline const Provider<CustomersLocalRepository> customersLocalRepositoryProvider{
    MustOverride{"customersLocalRepositoryProvider must be overridden in main"}};

}  // namespace brelvo
