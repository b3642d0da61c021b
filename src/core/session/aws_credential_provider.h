#pragma once

#include "base/async/serial_queue.h"
#include "base/async/shared_result.h"
#include "base/async/task_scope.h"
#include "core/session/auth_api_client.h"
#include "core/session/auth_api_session.h"
#include "base/clock.h"
#include "core/session/secure_session_storage.h"
#include "exceptions/session_exceptions.h"
#include "utils/aws_credentials.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace brelvo {

// What a sign-out leaves to find out. The notice to the sign-in service runs on by itself, so
// signing out works offline; whoever wants its answer awaits `notice`.
struct LogoutOutcome {
    std::exception_ptr forgetting;                // the store could not forget the session
    std::shared_ptr<SharedResult<bool>> notice;   // none when no session was held; fails as the notice did
};

// Holds the signed-in session, keeps it in secure storage, renews its cloud credentials before
// they run out (one renewal at a time, shared by every caller), narrows them to a site, and
// announces when the sign-in service declares the session invalid.
class AwsCredentialProvider : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds defaultHeadroom{900};
    static constexpr std::chrono::seconds failedRefreshPause{15};
    static constexpr std::chrono::seconds settingsRequestPause{15};

    AwsCredentialProvider(AuthApiClient& client, SecureSessionStorage& storage, Clock& clock = Clock::system(),
                          std::chrono::seconds headroom = defaultHeadroom, QObject* parent = nullptr);
    ~AwsCredentialProvider() override;

    QCoro::Task<void> restore();
    QCoro::Task<AwsCredentials> retrieve();
    QCoro::Task<void> seed(AuthApiSession session);
    // Drops the session and deletes it from secure storage; a store that cannot forget it is only
    // logged, so an invalid session is still announced and reported as such.
    QCoro::Task<void> clear();
    // The sign-in service refused the session on any call, not only a renewal: clears it and
    // announces it on onSessionInvalid, so the app signs out as for a refused renewal.
    QCoro::Task<void> endRefusedSession(std::optional<QString> reason);
    // Drops the session and deletes it from secure storage, then tells the sign-in service.
    QCoro::Task<LogoutOutcome> logout();
    QCoro::Task<void> forceRefresh();
    QCoro::Task<void> refreshIfStale();
    // Until a renewal narrowed to `siteId` is answered, `rescopeOwed` names the site; a renewal
    // the service could not be reached for leaves it owed.
    QCoro::Task<void> rescopeToSite(QString siteId);
    // The site whose re-scope has not succeeded yet; none when signed out.
    std::optional<QString> rescopeOwed() const { return m_session ? m_rescopeOwed : std::nullopt; }
    void fillMissingSettings();

    // Runs the cloud call; when it failed on expired credentials, renews once (forced) and
    // runs it once more.
    template <typename F>
    auto callWithCredentialRetry(F call) -> std::invoke_result_t<F&>;

    static bool looksLikeExpiredCredential(const QString& errorText);

    const std::optional<AuthApiSession>& session() const { return m_session; }
    std::optional<QDateTime> lastRefreshTime() const { return m_lastRefresh; }
    std::optional<QDateTime> lastFailedRefreshTime() const { return m_lastFailedRefresh; }

signals:
    // The service declared the session invalid; the session is already cleared.
    void onSessionInvalid(const std::optional<QString>& reason);

private:
    QCoro::Task<AuthApiSession> refreshSingleFlight(bool force, std::optional<QString> siteId);
    QCoro::Task<AuthApiSession> doRefresh(std::optional<QString> siteId);
    QCoro::Task<void> persist(const AuthApiSession& session);
    QCoro::Task<void> forget();
    QCoro::Task<std::optional<AuthApiSession>> readSaved();
    bool hasHeadroom(const AwsVendedCredentials& credentials) const;
    bool isExpired(const AwsVendedCredentials& credentials) const;
    AuthApiSession heldOrSignedOut() const;
    void holdSession(std::optional<AuthApiSession> session);

    AuthApiClient& m_client;
    SecureSessionStorage& m_storage;
    Clock& m_clock;
    std::chrono::seconds m_headroom;
    std::optional<AuthApiSession> m_session;
    // Changes whenever the held session is replaced from outside a renewal (seed, clear,
    // adoption), so a renewal that ends afterwards knows its answer is stale.
    quint64 m_generation = 0;
    std::shared_ptr<SharedResult<AuthApiSession>> m_inFlight;
    std::optional<QDateTime> m_lastRefresh;
    std::optional<QDateTime> m_lastFailedRefresh;
    std::optional<QDateTime> m_lastSettingsRequest;
    std::optional<QString> m_rescopeOwed;
    TaskScope m_tasks;  // last: goes first
};

// The credentials function of the cloud clients, asked before every request: `provider`'s, or
// NoCredentialProviderError when there is none.
QCoro::Task<AwsCredentials> awsClientCredentialsProvider(AwsCredentialProvider* provider);
// The same as the storage and mail clients take it; none without a provider.
std::function<QCoro::Task<AwsCredentials>()> awsClientCredentialsSource(AwsCredentialProvider* provider);

// callWithCredentialRetry on `provider`, or the call once when there is none.
template <typename F>
auto withAwsCredentialRetry(AwsCredentialProvider* provider, F call) -> std::invoke_result_t<F&>
{
    if (provider)
        co_return co_await provider->callWithCredentialRetry(std::move(call));
    co_return co_await call();
}

template <typename F>
auto AwsCredentialProvider::callWithCredentialRetry(F call) -> std::invoke_result_t<F&>
{
    // co_await is not allowed in a handler, so the failure is only noted there.
    bool expired = false;
    try {
        co_return co_await call();
    } catch (const std::exception& error) {
        if (!looksLikeExpiredCredential(QString::fromUtf8(error.what())))
            throw;
        expired = true;
    }
    if (expired)
        co_await refreshSingleFlight(true, std::nullopt);
    co_return co_await call();
}

}  // namespace brelvo
