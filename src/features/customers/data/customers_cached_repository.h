#pragma once

// The device's copy of the current site's customers, refreshed from the cloud table by
// `customersCacheRefresherProvider`: at once and on every change of site, on each refresh
// request and every five minutes, never while the till is inactive. The copy is held in memory
// as a search index too, so the till's customer search reads no more than the customers that can
// match; a customer saved or deleted on this till enters the copy at once, one saved on another
// till with the next refresh.

#include "base/async/shared_result.h"
#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "features/customers/data/customer_search_index.h"
#include "features/customers/model/customer.h"
#include "utils/log_categories.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

class CustomersLocalRepository;
class CustomersRemoteRepository;

// Missing until a complete read of the cloud's customers is stored; stale once the last one is
// older than `CustomersCopyRepository::staleAfter`.
enum class CustomersCopyState { missing, stale, fresh };

class CustomersCachedRepository {
public:
    virtual ~CustomersCachedRepository() = default;
    virtual CustomersCopyState copyState() { return CustomersCopyState::missing; }
    // The copy's customers that the cloud's search would find for `query`, in name order.
    virtual QList<Customer> searchCopy(const QString& query)
    {
        Q_UNUSED(query);
        return {};
    }
    // A customer saved on this till (with its balance when the save wrote it), and one deleted
    // here, as the cloud now holds them.
    virtual void remember(Customer customer, bool balanceWritten)
    {
        Q_UNUSED(customer);
        Q_UNUSED(balanceWritten);
    }
    virtual void forget(const QString& id) { Q_UNUSED(id); }
    // Starts a refresh that runs on after the caller goes.
    virtual void refreshSoon() {}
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
    // Three refreshes missed: the till was left idle, or the cloud could not be read.
    static constexpr std::chrono::seconds staleAfter{900};

    // `remote` gives the cloud's repository of the moment: it is made again after every save.
    CustomersCopyRepository(ProviderContainer& container, CustomersLocalRepository& local,
                            std::function<CustomersRemoteRepository&()> remote)
        : m_container(container), m_local(local), m_remote(std::move(remote))
    {
    }
    ~CustomersCopyRepository() override;
    CustomersCopyRepository(const CustomersCopyRepository&) = delete;
    CustomersCopyRepository& operator=(const CustomersCopyRepository&) = delete;

    // Done once the stored copy of the site of the moment is in the index: at once without one,
    // else after a part of the rows each turn of the event loop, so a large shop's start never
    // holds the screen. Until then the copy reads as missing and searches take the road they
    // take without one.
    QCoro::Task<void> loaded();
    QCoro::Task<std::optional<Customer>> cachedAccountCustomer(QString id) override;
    QCoro::Task<QList<Customer>> fetchAccountCustomers() override;
    QCoro::Task<void> refresh() override;
    CustomersCopyState copyState() override;
    QList<Customer> searchCopy(const QString& query) override;
    void remember(Customer customer, bool balanceWritten) override;
    void forget(const QString& id) override;
    void refreshSoon() override;

private:
    std::optional<QString> currentSiteId() const;
    // Starts reading the stored copy into the index, once for the site of the moment.
    void load();
    QCoro::Task<void> loadParts(QString site, std::shared_ptr<SharedResult<bool>> loading);
    void endLoading();
    void keepLocalChange(const QString& id, std::optional<Customer> customer);

    ProviderContainer& m_container;
    CustomersLocalRepository& m_local;
    std::function<CustomersRemoteRepository&()> m_remote;
    bool m_refreshing = false;
    std::optional<QString> m_loadedSite;
    std::optional<QDateTime> m_refreshedAt;  // none: no complete copy
    CustomerSearchIndex m_index;
    // Set while the stored copy is read into the index; its waiters hear when that ends.
    std::shared_ptr<SharedResult<bool>> m_loading;
    // Saved or deleted here while the stored copy was read: newer than its rows.
    QSet<QString> m_changedWhileLoading;
    // Saved (or, as none, deleted) here while a refresh read the cloud: newer than what it read.
    QHash<QString, std::optional<Customer>> m_changedHere;
    TaskScope m_tasks{logFailureTo(lcCustomers(), "CustomersCopyRepository")};   // last: its token says whether the repository is still there
};

// Made again with the local repository and the current site, so a change of shop gives a new
// one; a save, which makes the remote repository again, keeps it.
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
