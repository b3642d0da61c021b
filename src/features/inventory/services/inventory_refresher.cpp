/*
 * Three triggers, the repeating timer, a change of site and a refresh request, all end in
 * refreshIfActive(), which checks its conditions and hands one refresh() to the task scope. That
 * coroutine waits for one repository before it asks the next, then leaves the document upload
 * running as a task of its own. The object may go during a wait, so a token taken at the start is
 * checked before any member is used again.
 */
#include "features/inventory/services/inventory_refresher.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "core/session/app_inactive_service.h"
#include "core/session/current_session.h"
#include "core/sync/refresh_requests.h"
#include "features/inventory/data/inventory_log.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/inventory/services/suppliers/supplier_documents_service.h"
#include "features/inventory/services/suppliers/supplier_providers.h"
#include "utils/log_categories.h"

namespace brelvo {

InventoryRefresher::InventoryRefresher(ProviderContainer& container)
    : m_container(container),
      m_timer(container.read(clockProvider).repeating(period, [this] { refreshIfActive(); })),
      m_tasks(logFailureTo(inventoryLog(), "InventoryRefresher"))
{
}

void InventoryRefresher::refreshIfActive()
{
    if (m_container.read(appIsInactiveProvider) || !m_container.read(currentSiteIdProvider))
        return;
    m_tasks.start(refresh());
}

QCoro::Task<void> InventoryRefresher::refresh()
{
    // A local of the coroutine, so it can still be read when the refresher went during a wait.
    // `m_container` cannot, which is why each check stands before the next read.
    const CancellationToken alive = m_tasks.token();
    // Each refresh swallows its own failures, and a run already going makes another return at
    // once. Read again after each wait: a site switch replaces the repositories.
    co_await m_container.read(stockItemsCachedRepositoryProvider).refresh();
    if (alive.isCancelled())
        co_return;
    co_await m_container.read(stockSummariesRepositoryProvider).refresh();
    if (alive.isCancelled())
        co_return;
    co_await m_container.read(suppliersRepositoryProvider).refresh();
    if (alive.isCancelled())
        co_return;
    // Its outcome is nobody's business here.
    m_tasks.start([&container = m_container]() -> QCoro::Task<void> {
        try {
            co_await container.read(supplierDocumentsServiceProvider).uploadAllPending();
        } catch (...) {
        }
    });
}

const Provider<InventoryRefresher> inventoryRefresherProvider{[](Ref& ref) {
    auto refresher = std::make_unique<InventoryRefresher>(ref.container());
    InventoryRefresher* raw = refresher.get();
    // Losing the site leaves `now` empty and starts nothing. The raw pointer stays good because
    // returning the unique_ptr moves ownership, not the object.
    ref.listen(currentSiteIdProvider, [raw](const std::optional<QString>& before, const std::optional<QString>& now) {
        if (now && now != before)
            raw->refreshIfActive();
    });
    ref.listen(refreshRequestProvider, [raw](int) { raw->refreshIfActive(); });
    raw->refreshIfActive();
    return refresher;
}};

}  // namespace brelvo
