#pragma once

// Each shop's account customers on the device, one record in the main store under
// "account_customers_site_" + site id: the JSON text of {"siteId", "customers", "cachedAt"}.
// The till looks account customers up here when it cannot reach the cloud.

#include "base/clock.h"
#include "base/di/provider.h"
#include "core/storage/document_database.h"
#include "features/customers/model/customer.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace brelvo {

class CustomersLocalRepository {
public:
    static inline const QString keyPrefix = QStringLiteral("account_customers_site_");

    explicit CustomersLocalRepository(DocumentDatabase& database, const Clock& clock = Clock::system())
        : m_database(database), m_clock(clock)
    {
    }
    static QCoro::Task<std::unique_ptr<CustomersLocalRepository>> makeDefault(DocumentDatabase& database,
                                                                             const Clock& clock = Clock::system());

    // Empty without a record or for a record of another shop; a record that cannot be read fails.
    QList<Customer> fetchAccountCustomers(const QString& siteId);
    std::optional<Customer> fetchAccountCustomer(const QString& siteId, const QString& id);
    // Replaces the shop's record whole.
    void setAccountCustomers(const QString& siteId, const QList<Customer>& customers);

private:
    DocumentDatabase& m_database;
    const Clock& m_clock;
};

// Opened by start-up before the container exists.
inline const Provider<CustomersLocalRepository> customersLocalRepositoryProvider{
    MustOverride{"customersLocalRepositoryProvider must be overridden in main"}};

}  // namespace brelvo
