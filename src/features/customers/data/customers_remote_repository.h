#pragma once

#include "base/di/provider.h"
#include "features/customers/model/customer.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// The current site's customers in the cloud table.
class CustomersRemoteRepository {
public:
    virtual ~CustomersRemoteRepository() = default;
    // The customer row read by key; none when there is no row. Fails offline or without a loaded
    // current site.
    virtual QCoro::Task<std::optional<Customer>> fetchCustomer(QString id) = 0;
    // The customers whose name matches `query`, as the till's search finds them. Fails offline.
    virtual QCoro::Task<QList<Customer>> fetchCustomers(QString query) = 0;
};

// Bound by the customers feature; until then every read fails, so callers take the local copy.
inline const Provider<CustomersRemoteRepository> customersRemoteRepositoryProvider{
    MustOverride{"CustomersRemoteRepository is provided by the customers feature"}};

}  // namespace brelvo
