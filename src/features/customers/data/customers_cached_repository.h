#pragma once

#include "base/di/provider.h"
#include "features/customers/model/customer.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace brelvo {

// The device's copy of the current site's customers.
class CustomersCachedRepository {
public:
    virtual ~CustomersCachedRepository() = default;
    // None without a current site id or without a local record.
    virtual QCoro::Task<std::optional<Customer>> cachedAccountCustomer(QString id) = 0;
    // The current site's account customers; empty without a site or a local record.
    virtual QCoro::Task<QList<Customer>> fetchAccountCustomers() = 0;
};

// The device keeps no customer copy yet: every account customer reads as none.
class NoCustomerCopy : public CustomersCachedRepository {
public:
    QCoro::Task<std::optional<Customer>> cachedAccountCustomer(QString) override { co_return std::nullopt; }
    QCoro::Task<QList<Customer>> fetchAccountCustomers() override { co_return QList<Customer>{}; }
};

inline const Provider<CustomersCachedRepository> customersCachedRepositoryProvider{
    [](Ref&) { return std::shared_ptr<CustomersCachedRepository>(std::make_shared<NoCustomerCopy>()); }};

}  // namespace brelvo
