/*
 * Streams the current site's floor plans: the saved copy first, then the cloud's list, which
 * replaces that copy. Each run begins by telling the keeper to hold the list, and the keeper does
 * so by listening to the provider, which would otherwise be disposed of with its last listener.
 * After the cloud read a run must check that it is still current before it saves or emits.
 */
#include "features/tables/services/layouts_list_provider.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "exceptions/format_exception.h"
#include "features/tables/data/tables_local_repository.h"
#include "features/tables/data/tables_remote_repository.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace brelvo {

namespace {

// Holds the plan list from each run's start until 300 s have passed with no new run. The hold
// begins once the run's build has returned: a provider cannot listen to itself while it builds.
class LayoutsListKeeper {
public:
    LayoutsListKeeper(ProviderContainer& container, Clock& clock) : m_container(container), m_clock(clock) {}

    void hold()
    {
        // A new run replaces the timer: with runs at 0 s and 200 s the list is let go at 500 s.
        m_release = m_clock.singleShot(kLayoutsListKeptFor, [this] { m_held = {}; });
        if (m_held.isActive())
            return;
        QTimer::singleShot(0, &m_context, [this] {
            // Checked again, as several runs may have queued this call before the first one fires.
            // Without a running release timer nothing would end the listening.
            if (!m_held.isActive() && m_release.isActive())
                m_held = m_container.listen(layoutsListProvider, [](const AsyncValue<LayoutsSnapshot>&) {});
        });
    }

private:
    ProviderContainer& m_container;
    Clock& m_clock;
    QObject m_context;   // ends a pending start with the keeper
    TimerHandle m_release;
    ProviderSubscription m_held;
};

// Not marked `AutoDispose`, unlike the list it keeps.
const Provider<LayoutsListKeeper> layoutsListKeeperProvider{
    [](Ref& ref) { return std::make_unique<LayoutsListKeeper>(ref.container(), ref.read(clockProvider)); }};

// None means unreadable; an empty list is a valid copy. Errors other than FormatException pass to
// the caller.
std::optional<QList<Layout>> cachedLayouts(const TablesLocalRepository& local, const QString& siteId)
{
    try {
        return local.fetchLayouts(siteId);
    } catch (const FormatException& unreadable) {
        qCWarning(lcTables).noquote() << QStringLiteral("Saved floor plans of ") + siteId
                                             + QStringLiteral(" cannot be read; reading them from the cloud: ")
                                             + unreadable.userMessage();
        return std::nullopt;
    }
}

QCoro::Task<void> layoutsList(Ref& ref, StreamSink<LayoutsSnapshot> sink)
{
    ref.read(layoutsListKeeperProvider).hold();
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    if (!siteId) {
        sink.add({});
        co_return;
    }
    TablesLocalRepository& local = ref.watch(tablesLocalRepositoryProvider);
    // A copy: the read outlives a rebuilt repository.
    const TablesRemoteRepository remote = ref.watch(tablesRemoteRepositoryProvider);
    const CancellationToken current = ref.cancellationToken();
    const std::optional<QList<Layout>> cached = cachedLayouts(local, *siteId);
    if (cached)
        sink.add({*cached, false});
    // Kept rather than handled in the catch, so that the check for a current run comes first.
    std::exception_ptr failure;
    QList<Layout> fetched;
    try {
        fetched = co_await remote.fetchLayouts();
    } catch (...) {
        failure = std::current_exception();
    }
    // A run overtaken during the read ends here: its list is neither saved nor shown, and its
    // failure is dropped.
    if (!current)
        co_return;
    if (failure) {
        // An empty saved list also counts as cached, so it is shown as stale instead of failing.
        if (!cached)
            std::rethrow_exception(failure);
        qCDebug(lcTables).noquote() << QStringLiteral("Floor plans shown from the device: ")
                                           + ErrorLogger::errorText(failure);
        sink.add({*cached, true});
        co_return;
    }
    local.setLayouts(*siteId, fetched);
    sink.add({fetched, false});
}

}  // namespace

const StreamProvider<LayoutsSnapshot> layoutsListProvider{AutoDispose, &layoutsList};

}  // namespace brelvo
