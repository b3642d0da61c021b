#pragma once

// The device's copy of the current site's account customers, refreshed from the cloud table by
// `customersCacheRefresherProvider`: at once and on every change of site, on each refresh
// request and every five minutes, never while the till is inactive.

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "features/customers/model/customer.h"
#include "utils/log_categories.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace brelvo {

class CustomersLocalRepository;
class CustomersRemoteRepository;

class CustomersCachedRepository {
public:
    virtual ~CustomersCachedRepository() = default;
    // None without a current site id or without a local record.
    virtual QCoro::Task<std::optional<Customer>> cachedAccountCustomer(QString id) = 0;
    // The current site's account customers; empty without a site or a local record.
    virtual QCoro::Task<QList<Customer>> fetchAccountCustomers() = 0;
    // Replaces the current site's copy with the cloud's account customers. Never fails: a failed
    // read keeps the copy, and a refresh asked for while one runs is dropped.
    virtual QCoro::Task<void> refresh() = 0;
};

class CustomersCopyRepository : public CustomersCachedRepository {
public:
    CustomersCopyRepository(ProviderContainer& container, CustomersLocalRepository& local,
                            CustomersRemoteRepository& remote)
        : m_container(container), m_local(local), m_remote(remote)
    {
    }
    QCoro::Task<std::optional<Customer>> cachedAccountCustomer(QString id) override;
    QCoro::Task<QList<Customer>> fetchAccountCustomers() override;
    QCoro::Task<void> refresh() override;

private:
    std::optional<QString> currentSiteId() const;

    ProviderContainer& m_container;
    CustomersLocalRepository& m_local;
    CustomersRemoteRepository& m_remote;
    bool m_refreshing = false;
    TaskScope m_tasks{logFailureTo(lcCustomers(), "CustomersCopyRepository")};   // last: its token says whether the repository is still there
};

// Made again with the local and the remote repository, so a change of shop gives a new one.
extern const Provider<CustomersCachedRepository> customersCachedRepositoryProvider;

// Runs the refresh cycle on the injected clock while it is built.
class CustomersCacheRefresher {
public:
    static constexpr std::chrono::seconds period{300};

    explicit CustomersCacheRefresher(ProviderContainer& container);
    // A refresh of the current copy unless the application is inactive.
    void trigger();

private:
    ProviderContainer& m_container;
    TimerHandle m_timer;
    TaskScope m_tasks;   // last
};

extern const Provider<CustomersCacheRefresher> customersCacheRefresherProvider;

}  // namespace brelvo
