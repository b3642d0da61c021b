/*
 * Reads and saves a register's terminal configuration through the auth API, using the current site
 * and refresh token. A read ends in a configuration, in none, or in an exception; failures that
 * may pass also arm a re-read of the same provider member. A save invalidates that member, so
 * watchers get the stored configuration instead of the old one. Both directions end the session
 * when the server refuses it.
 */
#include "register_payment_config.h"

#include "core/session/auth_providers.h"
#include "core/session/aws_credential_provider.h"
#include "base/clock_provider.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/session/current_session.h"
#include "core/sync/refresh_requests.h"
#include "exceptions/session_exceptions.h"

#include <memory>

namespace brelvo {

namespace {

// Invalidates the member on the first of: the re-read delay, a refresh request, back online.
void armPaymentConfigReread(Ref& ref, const QString& registerId)
{
    ProviderContainer& container = ref.container();
    const ProviderBase& member = registerPaymentConfigProvider(registerId);
    // The dispose callback shares the handle, which keeps it alive and lets it cancel the timer,
    // so a disposed read is not invalidated later by its own delay.
    auto timer = std::make_shared<TimerHandle>(
        ref.read(clockProvider).singleShot(kPaymentConfigRereadAfter, [&container, &member] {
            container.invalidate(member);
        }));
    ref.onDispose([timer] { timer->cancel(); });
    ref.listen(refreshRequestProvider, [&container, &member](int, int) { container.invalidate(member); });
    // Only a change from offline to online counts; going offline triggers nothing.
    ref.listen(isOnlineProvider, [&container, &member](bool before, bool now) {
        if (!before && now)
            container.invalidate(member);
    });
}

}  // namespace

QCoro::Task<std::optional<PaymentApiConfig>> registerPaymentConfig(Ref& ref, const QString& registerId)
{
    // Watched, so a change of site computes the configuration again.
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    // No site or no register means no configuration, not an error, and no re-read is armed.
    if (!siteId || siteId->isEmpty() || registerId.isEmpty())
        co_return std::nullopt;
    ProviderContainer& container = ref.container();
    const std::optional<QString> refreshToken = currentRefreshToken(container);
    // The re-read is armed before throwing, so a sign-in that comes later is picked up without the
    // screen asking again.
    if (!refreshToken) {
        armPaymentConfigReread(ref, registerId);
        throw PaymentConfigException(QStringLiteral("Not signed in"));
    }
    std::optional<AuthApiOutcome<PaymentConfigResult>> outcome;
    try {
        const QString action = QStringLiteral("get");
        const std::optional<QString> accountId = ref.read(currentSiteAccountIdProvider);
        outcome.emplace(
            co_await ref.read(authApiClientProvider)
                .paymentConfig(*refreshToken, action, *siteId, accountId, registerId, std::nullopt, std::nullopt));
    } catch (...) {
        // A call that throws, instead of returning a failure outcome, gets the same re-read and
        // passes its exception on unchanged.
        armPaymentConfigReread(ref, registerId);
        throw;
    }
    if (outcome->isOk())
        co_return paymentApiConfigFrom(outcome->value());
    // No re-read is armed here: the session is ended first, and asking again with the refused
    // token would not help.
    if (outcome->isSessionInvalid()) {
        const std::optional<QString> reason = outcome->sessionInvalid().reason;
        co_await container.read(awsCredentialProviderProvider).endRefusedSession(reason);
        throw SessionInvalidException(reason);
    }
    // An unknown register counts as one without a terminal, so callers see none instead of an
    // error.
    if (outcome->failure().code == QLatin1String("REGISTER_NOT_FOUND"))
        co_return std::nullopt;
    // What is left is a failure the server reported, which a later read may not meet.
    armPaymentConfigReread(ref, registerId);
    throw PaymentConfigException(outcome->failure().message);
}

QCoro::Task<void> saveRegisterPaymentConfig(ProviderContainer& container, QString apiType, QJsonObject config,
                                            QString registerId)
{
    const std::optional<QString> siteId = container.read(currentSiteIdProvider);
    if (!siteId || siteId->isEmpty())
        throw PaymentConfigException(QStringLiteral("No site selected"));
    const std::optional<QString> refreshToken = currentRefreshToken(container);
    if (!refreshToken)
        throw PaymentConfigException(QStringLiteral("Not signed in"));
    // A blank copied along with a key or station id would make every request fail.
    for (auto it = config.begin(); it != config.end(); ++it) {
        // Only strings at the top level are trimmed, so " abc " is sent as "abc"; numbers,
        // booleans and nested objects go as they are.
        if (it->isString())
            *it = it->toString().trimmed();
    }
    const QString action = QStringLiteral("set");
    const std::optional<QString> accountId = container.read(currentSiteAccountIdProvider);
    const auto outcome = co_await container.read(authApiClientProvider)
                             .paymentConfig(*refreshToken, action, *siteId, accountId, registerId, apiType, config);
    if (outcome.isOk()) {
        // Runs only after the server accepted the change, so a failed save leaves the known
        // configuration in place.
        container.invalidate(registerPaymentConfigProvider(registerId));
        co_return;
    }
    if (outcome.isSessionInvalid()) {
        const std::optional<QString> reason = outcome.sessionInvalid().reason;
        co_await container.read(awsCredentialProviderProvider).endRefusedSession(reason);
        throw SessionInvalidException(reason);
    }
    // Unlike in the read, an unknown register is an error here, since nothing was saved.
    throw PaymentConfigException(outcome.failure().message);
}

}  // namespace brelvo
