#include "features/customers/data/customers_cached_repository.h"

#include "base/clock_provider.h"
#include "core/session/app_inactive_service.h"
#include "core/session/current_session.h"
#include "core/sync/refresh_requests.h"
#include "features/customers/data/customers_local_repository.h"
#include "features/customers/data/customers_remote_repository.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

namespace brelvo {

std::optional<QString> CustomersCopyRepository::currentSiteId() const
{
    std::optional<QString> site = m_container.read(currentSiteIdProvider);
    if (site && site->isEmpty())
        return std::nullopt;
    return site;
}

QCoro::Task<std::optional<Customer>> CustomersCopyRepository::cachedAccountCustomer(QString id)
{
    const std::optional<QString> site = currentSiteId();
    if (!site)
        co_return std::nullopt;
    co_return m_local.fetchAccountCustomer(*site, id);
}

QCoro::Task<QList<Customer>> CustomersCopyRepository::fetchAccountCustomers()
{
    const std::optional<QString> site = currentSiteId();
    if (!site)
        co_return QList<Customer>{};
    co_return m_local.fetchAccountCustomers(*site);
}

QCoro::Task<void> CustomersCopyRepository::refresh()
{
    const std::optional<QString> site = currentSiteId();
    if (!site || m_refreshing)
        co_return;
    m_refreshing = true;
    const CancellationToken alive = m_tasks.token();
    CustomersLocalRepository& local = m_local;
    std::optional<QList<Customer>> fetched;
    try {
        QCoro::Task<QList<Customer>> reading = m_remote.fetchAccountCustomers();
        fetched = co_await std::move(reading);
    } catch (...) {
        qCWarning(lcCustomers).noquote() << QStringLiteral("Account customers not refreshed: ")
                                                + ErrorLogger::errorText(std::current_exception());
    }
    if (alive.isCancelled())
        co_return;   // another shop's copy by now; this one's store stays as it was
    m_refreshing = false;
    if (!fetched)
        co_return;
    try {
        local.setAccountCustomers(*site, *fetched);
    } catch (...) {
        qCWarning(lcCustomers).noquote() << QStringLiteral("Account customers not stored: ")
                                                + ErrorLogger::errorText(std::current_exception());
    }
}

const Provider<CustomersCachedRepository> customersCachedRepositoryProvider{[](Ref& ref) {
    CustomersLocalRepository& local = ref.watch(customersLocalRepositoryProvider);
    CustomersRemoteRepository& remote = ref.watch(customersRemoteRepositoryProvider);
    return std::shared_ptr<CustomersCachedRepository>(
        std::make_shared<CustomersCopyRepository>(ref.container(), local, remote));
}};

CustomersCacheRefresher::CustomersCacheRefresher(ProviderContainer& container)
    : m_container(container),
      m_timer(container.read(clockProvider).repeating(period, [this] { trigger(); })),
      m_tasks(logFailureTo(lcCustomers(), "CustomersCacheRefresher"))
{
}

void CustomersCacheRefresher::trigger()
{
    if (m_container.read(appIsInactiveProvider))
        return;
    m_tasks.start(m_container.read(customersCachedRepositoryProvider).refresh());
}

const Provider<CustomersCacheRefresher> customersCacheRefresherProvider{[](Ref& ref) {
    auto refresher = std::make_unique<CustomersCacheRefresher>(ref.container());
    CustomersCacheRefresher* raw = refresher.get();
    ref.listen(currentSiteIdProvider, [raw](const std::optional<QString>& before, const std::optional<QString>& now) {
        if (now && now != before)
            raw->trigger();
    });
    ref.listen(refreshRequestProvider, [raw](int) { raw->trigger(); });
    if (ref.read(currentSiteIdProvider))
        raw->trigger();
    return refresher;
}};

}  // namespace brelvo
