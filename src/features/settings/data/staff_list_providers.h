#pragma once

#include "base/async/cancellation_token.h"
#include "base/di/provider.h"
#include "core/session/staff_list.h"
#include "features/settings/data/staff_local_repository.h"
#include "features/settings/data/staff_remote_repository.h"

#include <chrono>

namespace brelvo {

extern const Provider<StaffRemoteRepository> staffRemoteRepositoryProvider;

// Opened by start-up before the container exists.
inline const Provider<StaffLocalRepository> staffLocalRepositoryProvider{
    MustOverride{"staffLocalRepositoryProvider must be overridden in main"}};

inline const Provider<std::chrono::milliseconds> staffListRemoteTimeoutProvider{
    [](Ref&) { return std::chrono::milliseconds(std::chrono::seconds(4)); }};

// A fresh list straight from the cloud table, for a PIN that matches nobody in the list at hand.
class StaffListRefresher {
public:
    StaffListRefresher(ProviderContainer& container, StaffRemoteRepository remote)
        : m_container(container), m_remote(std::move(remote))
    {
    }
    ~StaffListRefresher() { m_alive.cancel(); }
    StaffListRefresher(const StaffListRefresher&) = delete;
    StaffListRefresher& operator=(const StaffListRefresher&) = delete;
    // Stored and handed to every reader; none without a site, on failure or past the time-out,
    // and then nothing changes.
    QCoro::Task<std::optional<QList<Staff>>> fresh();

private:
    ProviderContainer& m_container;
    StaffRemoteRepository m_remote;
    CancellationSource m_alive;
};

extern const Provider<StaffListRefresher> staffListRefresherProvider;

// A member's clock records read in the background: one request within the time-out.
inline const Provider<std::chrono::milliseconds> staffTimeRemoteTimeoutProvider{
    [](Ref&) { return std::chrono::milliseconds(std::chrono::seconds(15)); }};
extern const Provider<StaffRemoteRepository> staffTimeRefreshRemoteProvider;

}  // namespace brelvo
