#include "features/settings/data/staff_list_providers.h"

#include "core/app_tasks.h"
#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"

namespace brelvo {

namespace {

bool sameStaff(const QList<Staff>& a, const QList<Staff>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].toJson() != b[i].toJson())
            return false;
    return true;
}

StaffRemoteRepository remoteOver(Ref& ref, DecimalDocumentClient documents)
{
    ProviderContainer& container = ref.container();
    return StaffRemoteRepository(std::move(documents), dataTableName(ref),
                                 [&container] { return container.read(currentSiteIdProvider); },
                                 ref.read(clockProvider));
}

// The cache always takes the fetched list while the app lives (`app`: its task scope, which goes
// with the container and the device store); the provider rebuilds only for the build that started
// the read (`build`), and only when the list changed.
QCoro::Task<void> refreshInBackground(StaffRemoteRepository remote, QString siteId, QList<Staff> cached,
                                      CancellationToken build, CancellationToken app, ProviderContainer& container)
{
    QList<Staff> fetched;
    try {
        fetched = co_await remote.fetchStaffList(app);
        if (!app)
            co_return;
        container.read(staffLocalRepositoryProvider).setStaff(siteId, fetched);
    } catch (...) {
        co_return;
    }
    if (build && !sameStaff(fetched, cached))
        container.invalidate(staffListFutureProvider);
}

}  // namespace

const Provider<StaffRemoteRepository> staffRemoteRepositoryProvider{[](Ref& ref) {
    return std::make_unique<StaffRemoteRepository>(remoteOver(ref, ref.watch(documentClientProvider)));
}};

const FutureProvider<QList<Staff>> staffListFutureProvider{[](Ref& ref) -> QCoro::Task<QList<Staff>> {
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    if (!siteId)
        co_return QList<Staff>{};
    StaffRemoteRepository& remote = ref.watch(staffRemoteRepositoryProvider);
    StaffLocalRepository& local = ref.watch(staffLocalRepositoryProvider);
    const QList<Staff> cached = local.fetchStaff(*siteId);
    if (cached.isEmpty()) {
        try {
            // A build replaced or disposed aborts its read.
            QList<Staff> fetched = co_await remote.fetchStaffList(ref.cancellationToken());
            local.setStaff(*siteId, fetched);
            co_return fetched;
        } catch (...) {
            co_return QList<Staff>{};
        }
    }
    TaskScope& app = ref.read(appTasksProvider);
    app.start(refreshInBackground(remote, *siteId, cached, ref.cancellationToken(), app.token(), ref.container()));
    co_return cached;
}};

const Provider<StaffListRefresher> staffListRefresherProvider{[](Ref& ref) {
    // One request within the time-out; the shared client waits longer.
    DecimalDocumentClient documents = ref.watch(documentClientWithin(ref.read(staffListRemoteTimeoutProvider)));
    return std::make_unique<StaffListRefresher>(ref.container(), remoteOver(ref, std::move(documents)));
}};

const Provider<StaffRemoteRepository> staffTimeRefreshRemoteProvider{[](Ref& ref) {
    DecimalDocumentClient documents = ref.watch(documentClientWithin(ref.read(staffTimeRemoteTimeoutProvider)));
    return std::make_unique<StaffRemoteRepository>(remoteOver(ref, std::move(documents)));
}};

QCoro::Task<std::optional<QList<Staff>>> StaffListRefresher::fresh()
{
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        co_return std::nullopt;
    const CancellationToken alive = m_alive.token();
    // A copy: the answer may come after this refresher has gone with its container.
    StaffRemoteRepository remote = m_remote;
    try {
        QList<Staff> fetched = co_await remote.fetchStaffList(alive);
        if (!alive)
            co_return std::nullopt;
        m_container.read(staffLocalRepositoryProvider).setStaff(*siteId, fetched);
        m_container.invalidate(staffListFutureProvider);
        co_return fetched;
    } catch (...) {
        co_return std::nullopt;
    }
}

}  // namespace brelvo
