/*
 * Keeps one shop's customers in step between the cloud, the device's store and an index in memory.
 * Most entry points call load() first, which empties the index when the site has changed and
 * starts loadParts() to fill it from the store in parts. refresh() waits for that, reads the
 * cloud, writes the differences to the store and then to the index. Customers saved or deleted
 * here meanwhile go through keepLocalChange(), which notes their ids so that neither the load nor
 * the refresh puts older data over them. After each wait a coroutine checks its token before it
 * touches a member, as the repository may be gone.
 */
#include "features/customers/data/customers_cached_repository.h"

#include "base/clock_provider.h"
#include "core/session/app_inactive_service.h"
#include "core/session/current_session.h"
#include "core/sync/refresh_requests.h"
#include "features/customers/data/customers_local_repository.h"
#include "features/customers/data/customers_remote_repository.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QSet>

#include <QCoro/QCoroTimer>

#include <chrono>
#include <utility>

namespace brelvo {

// An empty site id counts as none, so callers test one condition and no store is opened under an
// empty id.
std::optional<QString> CustomersCopyRepository::currentSiteId() const
{
    std::optional<QString> site = m_container.read(currentSiteIdProvider);
    if (site && site->isEmpty())
        return std::nullopt;
    return site;
}

// Answered from the store rather than the index, so it does not wait for the index to be filled.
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

namespace {

// Rows read into the index a turn: a few milliseconds, so the screen keeps its frames.
constexpr int kRowsATurn = 256;

}  // namespace

CustomersCopyRepository::~CustomersCopyRepository()
{
    // A refresh waiting for the load hears it end and finds the repository gone.
    m_tasks.cancel();
    // Comes after the cancel: refresh() checks its token right after its wait, and would otherwise
    // go on in a repository being destroyed.
    endLoading();
}

// Also called when no load runs, where it only empties the set. m_loading is emptied before its
// result is set, so a waiter that resumes finds no load in progress.
void CustomersCopyRepository::endLoading()
{
    m_changedWhileLoading.clear();
    if (const std::shared_ptr<SharedResult<bool>> loading = std::exchange(m_loading, nullptr))
        loading->setValue(true);
}

QCoro::Task<void> CustomersCopyRepository::loaded()
{
    load();
    if (const std::shared_ptr<SharedResult<bool>> loading = m_loading)
        co_await *loading;
}

// Works once per site: m_loadedSite is set before anything can fail, so a failed read is not tried
// again at each call but left to the next refresh. Without a site it leaves the index as it is,
// which copyState() allows for.
void CustomersCopyRepository::load()
{
    const std::optional<QString> site = currentSiteId();
    if (!site || m_loadedSite == site)
        return;
    m_index.clear();
    m_refreshedAt.reset();
    m_loadedSite = site;
    endLoading();  // another shop's, now of no use
    try {
        m_refreshedAt = m_local.copyRefreshedAt(*site);
    } catch (...) {
        // Read again whole at the next refresh.
        qCWarning(lcCustomers).noquote() << QStringLiteral("Customers copy not read: ")
                                                + ErrorLogger::errorText(std::current_exception());
        return;
    }
    // No marker means no complete copy, so there is nothing to read in and the index stays empty
    // until a refresh or a local change fills it.
    if (!m_refreshedAt)
        return;
    // Set before loadParts() is called, because the coroutine runs at once up to its first wait: a
    // copy of fewer than 256 rows is read whole, and m_loading emptied again, before load()
    // returns.
    m_loading = std::make_shared<SharedResult<bool>>();
    m_tasks.start(loadParts(*site, m_loading));
}

// Walks the store by id, each part starting after the last id of the one before. 600 rows come as
// 256, 256 and 88; 512 rows need a third, empty part to show the end.
QCoro::Task<void> CustomersCopyRepository::loadParts(QString site, std::shared_ptr<SharedResult<bool>> loading)
{
    const CancellationToken alive = m_tasks.token();
    std::optional<QString> after;
    while (true) {
        QList<Customer> part;
        try {
            part = m_local.fetchCopyPart(site, after, kRowsATurn);
        } catch (...) {
            qCWarning(lcCustomers).noquote()
                << QStringLiteral("Customers copy not read: ") + ErrorLogger::errorText(std::current_exception());
            // The index may hold some of the rows by now. Without a time copyState() reports the
            // copy as missing, and the next refresh writes every row instead of only the
            // differences.
            m_refreshedAt.reset();  // read again whole at the next refresh
            break;
        }
        if (!part.isEmpty())
            after = part.last().id;
        // A customer changed here since the load began is already in the index, or already taken
        // out of it; the stored row must not bring the older state back.
        for (Customer& customer : part)
            if (!m_changedWhileLoading.contains(customer.id))
                m_index.put(std::move(customer));
        if (part.size() < kRowsATurn)
            break;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        // The token is checked first, as m_loading may only be read while the repository lives. A
        // different m_loading belongs to a later load, so this one leaves without ending it.
        if (alive.isCancelled() || m_loading != loading)
            co_return;
    }
    endLoading();
}

// The site is compared again because load() returns early without a site and leaves the last
// shop's time in place. A copy exactly 900 seconds old is still fresh, one of 901 is stale, and so
// is one whose stored time cannot be read.
CustomersCopyState CustomersCopyRepository::copyState()
{
    load();
    if (m_loading || !m_refreshedAt || m_loadedSite != currentSiteId())
        return CustomersCopyState::missing;
    const Clock& clock = m_container.read(clockProvider);
    if (!m_refreshedAt->isValid() || m_refreshedAt->secsTo(clock.now()) > staleAfter.count())
        return CustomersCopyState::stale;
    return CustomersCopyState::fresh;
}

// While a load runs the index holds only part of the rows, so an empty result means no match only
// when copyState() is not missing.
QList<Customer> CustomersCopyRepository::searchCopy(const QString& query)
{
    load();
    return m_index.search(CustomersTableRepository::searchTerms(query));
}

// The one way a change made here enters the copy; no customer means a deletion. It is noted for a
// running refresh and a running load separately, since each may hold older data for the same id.
void CustomersCopyRepository::keepLocalChange(const QString& id, std::optional<Customer> customer)
{
    load();
    if (m_refreshing)
        m_changedHere.insert(id, customer);
    if (m_loading)
        m_changedWhileLoading.insert(id);
    if (customer)
        m_index.put(*customer);
    else
        m_index.remove(id);
    if (!m_refreshedAt)
        return;  // the first complete read brings it
    // m_refreshedAt is set only once m_loadedSite is, so the site can be read here. No time is
    // passed on: one changed customer does not make the whole copy newer.
    try {
        m_local.storeChanges(*m_loadedSite, customer ? QList<Customer>{*customer} : QList<Customer>{},
                             customer ? QStringList{} : QStringList{id}, std::nullopt);
    } catch (...) {
        qCWarning(lcCustomers).noquote() << QStringLiteral("Customer not kept on the device: ")
                                                + ErrorLogger::errorText(std::current_exception());
    }
}

void CustomersCopyRepository::remember(Customer customer, bool balanceWritten)
{
    load();
    customer.refreshSarch();  // as the save stored it
    // A profile save leaves the cloud's balance as it was, which may have moved since the page
    // read it: the copy keeps the balance it last read.
    if (const Customer* held = m_index.find(customer.id); held && !balanceWritten)
        customer.balance = held->balance;
    // Copied first, since keepLocalChange() takes the id by reference and the customer is moved in
    // the same call.
    const QString id = customer.id;
    keepLocalChange(id, std::move(customer));
}

void CustomersCopyRepository::forget(const QString& id)
{
    keepLocalChange(id, std::nullopt);
}

void CustomersCopyRepository::refreshSoon()
{
    m_tasks.start(refresh());
}

// From the end of the cloud read onwards nothing is awaited, so no local change can slip in
// between the comparison, the store and the index.
QCoro::Task<void> CustomersCopyRepository::refresh()
{
    const std::optional<QString> site = currentSiteId();
    if (!site)
        co_return;
    load();
    const CancellationToken alive = m_tasks.token();
    if (const std::shared_ptr<SharedResult<bool>> loading = m_loading) {
        // What is read is set against the stored copy, so that is read whole first.
        co_await *loading;
        if (alive.isCancelled() || m_loadedSite != site)
            co_return;
    }
    // Checked after the wait, because several refreshes may wait for the same load: the first to
    // go on does the work and the others end here.
    if (m_refreshing)
        co_return;
    // From here keepLocalChange() records into m_changedHere, which must hold only changes made
    // during this read.
    m_refreshing = true;
    m_changedHere.clear();
    std::optional<QList<Customer>> fetched;
    try {
        // A query without terms: every customer of the shop.
        QCoro::Task<QList<Customer>> reading = m_remote().fetchCustomers(QString());
        fetched = co_await std::move(reading);
    } catch (...) {
        qCWarning(lcCustomers).noquote() << QStringLiteral("Customers not refreshed: ")
                                                + ErrorLogger::errorText(std::current_exception());
    }
    if (alive.isCancelled())
        co_return;   // another shop's copy by now; this one's store stays as it was
    m_refreshing = false;
    const QHash<QString, std::optional<Customer>> changedHere = std::exchange(m_changedHere, {});
    if (!fetched || m_loadedSite != site)
        co_return;
    // Only what differs is written, so a refresh of an unchanged shop writes one marker; the
    // first complete read writes every row, as the index may hold customers saved here before it.
    const bool stored = m_refreshedAt.has_value();
    // For a customer saved here during the read, the fetched row is skipped and the saved one is
    // added from changedHere below.
    QList<Customer> put;
    QSet<QString> seen;
    for (Customer& customer : *fetched) {
        seen.insert(customer.id);
        if (changedHere.contains(customer.id))
            continue;
        const Customer* held = m_index.find(customer.id);
        if (!stored || !held || !(*held == customer))
            put.append(std::move(customer));
    }
    // A customer in the index that the cloud no longer lists was deleted elsewhere, unless it was
    // changed here during the read.
    QStringList removed;
    for (const QString& id : m_index.ids())
        if (!seen.contains(id) && !changedHere.contains(id))
            removed.append(id);
    // Written even where keepLocalChange() has stored them, since before the first complete read
    // it returns without storing.
    for (auto change = changedHere.cbegin(); change != changedHere.cend(); ++change) {
        if (*change)
            put.append(**change);
        else
            removed.append(change.key());
    }
    const QDateTime now = m_container.read(clockProvider).now();
    try {
        // The store goes first: if it fails, the index and the time stay as they were and the next
        // refresh finds the same differences again. An empty shop still gets its marker, and so
        // counts as a complete copy.
        m_local.storeChanges(*site, put, removed, now);
    } catch (...) {
        qCWarning(lcCustomers).noquote() << QStringLiteral("Customers not stored: ")
                                                + ErrorLogger::errorText(std::current_exception());
        co_return;
    }
    for (Customer& customer : put)
        m_index.put(std::move(customer));
    for (const QString& id : removed)
        m_index.remove(id);
    m_refreshedAt = now;
}

const Provider<CustomersCachedRepository> customersCachedRepositoryProvider{[](Ref& ref) {
    CustomersLocalRepository& local = ref.watch(customersLocalRepositoryProvider);
    // The value is not used; watching it is what has the repository made again for another shop.
    ref.watch(currentSiteIdProvider);
    ProviderContainer& container = ref.container();
    return std::shared_ptr<CustomersCachedRepository>(
        std::make_shared<CustomersCopyRepository>(container, local, [&container]() -> CustomersRemoteRepository& {
            // Read at each call and not watched, so a new remote repository does not cost the copy
            // its index.
            return container.read(customersRemoteRepositoryProvider);
        }));
}};

CustomersCacheRefresher::CustomersCacheRefresher(ProviderContainer& container)
    : m_container(container),
      m_timer(container.read(clockProvider).repeating(period, [this] { trigger(); })),
      m_tasks(logFailureTo(lcCustomers(), "CustomersCacheRefresher"))
{
}

// A call while the application is inactive is dropped, not kept for later. The repository is read
// anew each time, so after a change of shop the new one is refreshed.
void CustomersCacheRefresher::trigger()
{
    if (m_container.read(appIsInactiveProvider))
        return;
    m_tasks.start(m_container.read(customersCachedRepositoryProvider).refresh());
}

const Provider<CustomersCacheRefresher> customersCacheRefresherProvider{[](Ref& ref) {
    auto refresher = std::make_unique<CustomersCacheRefresher>(ref.container());
    // The listeners outlive this function, while the local pointer is given away by the return;
    // the object itself stays at the same address.
    CustomersCacheRefresher* raw = refresher.get();
    ref.listen(currentSiteIdProvider, [raw](const std::optional<QString>& before, const std::optional<QString>& now) {
        // Moving from one shop to another, or from none to one, starts a refresh; losing the site
        // does not.
        if (now && now != before)
            raw->trigger();
    });
    ref.listen(refreshRequestProvider, [raw](int) { raw->trigger(); });
    // Covers a site that was already set before the listener was added.
    if (ref.read(currentSiteIdProvider))
        raw->trigger();
    return refresher;
}};

}  // namespace brelvo
