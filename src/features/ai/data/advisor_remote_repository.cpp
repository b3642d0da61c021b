#include "features/ai/data/advisor_remote_repository.h"

#include "base/clock_provider.h"
#include "core/clients/signed_lambda_post.h"
#include "core/session/app_config.h"
#include "core/session/auth_providers.h"
#include "core/session/current_session.h"
#include "exceptions/format_exception.h"
#include "utils/ordered_json.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <iterator>

namespace brelvo {

namespace {

constexpr std::chrono::milliseconds kRetryPauses[] = {std::chrono::milliseconds(250), std::chrono::milliseconds(750)};

}  // namespace

AdvisorRemoteRepository::AdvisorRemoteRepository(AwsCredentialProvider& credentials, Clock& clock,
                                                 std::shared_ptr<HttpClient> http)
    : m_credentials(credentials), m_clock(clock), m_http(http ? std::move(http) : std::make_shared<HttpClient>())
{
}

QCoro::Task<Briefing> AdvisorRemoteRepository::fetch(QString siteId)
{
    const QString address = AppConfig(&m_credentials).advisorUrl();
    if (address.isEmpty())
        throw AdvisorException(QStringLiteral("The Briefing is not configured on this build."),
                               QStringLiteral("unconfigured"));
    const QByteArray body = OrderedJsonObject().insert(QStringLiteral("siteId"), siteId).toJson();
    const HttpResponse response = co_await postSigned(QUrl(address), body);

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw AdvisorException(QStringLiteral("The Briefing could not be loaded (%1).").arg(response.status));
    const QJsonObject reply = document.object();
    if (response.status != 200 || reply.value(QStringLiteral("ok")) == QJsonValue(false)) {
        const QJsonValue error = reply.value(QStringLiteral("error"));
        const QJsonValue code = reply.value(QStringLiteral("code"));
        throw AdvisorException(error.isString() ? error.toString() : QStringLiteral("The Briefing could not be loaded."),
                               code.isString() ? std::optional(code.toString()) : std::nullopt);
    }
    const QJsonValue briefing = reply.value(QStringLiteral("briefing"));
    if (!briefing.isObject())
        throw FormatException(QStringLiteral("The advisor's reply holds no \"briefing\"."));
    co_return briefingFromJson(briefing.toObject(), jsonKeyOrder(response.body).member(QStringLiteral("briefing")),
                               m_clock.nowUtc());
}

QCoro::Task<HttpResponse> AdvisorRemoteRepository::postSigned(QUrl address, QByteArray body)
{
    for (std::size_t tries = 0;; ++tries) {
        bool retry = false;
        try {
            co_return co_await m_credentials.callWithCredentialRetry([this, &address, &body]() {
                return signedLambdaPost(*m_http, m_credentials, m_clock, address, "application/json", body,
                                        requestTimeout);
            });
        } catch (const HttpTransportException&) {
            if (tries == std::size(kRetryPauses))
                throw;
            retry = true;
        } catch (const TimeoutException&) {
            if (tries == std::size(kRetryPauses))
                throw;
            retry = true;
        }
        // co_await is not allowed in a handler.
        if (retry)
            co_await m_clock.sleep(kRetryPauses[tries]);
    }
}

const Provider<AdvisorRemoteRepository> advisorRemoteRepositoryProvider{[](Ref& ref) {
    auto repository = std::make_unique<AdvisorRemoteRepository>(ref.watch(awsCredentialProviderProvider),
                                                                ref.read(clockProvider));
    ref.onDispose([raw = repository.get()] { raw->close(); });
    return repository;
}};

const FutureProvider<Briefing> briefingProvider{AutoDispose, [](Ref& ref) -> QCoro::Task<Briefing> {
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    AdvisorRemoteRepository& repository = ref.watch(advisorRemoteRepositoryProvider);
    if (!siteId || siteId->isEmpty())
        throw AdvisorException(QStringLiteral("No shop is selected."), QStringLiteral("no_site_selected"));
    co_return co_await repository.fetch(*siteId);
}};

}  // namespace brelvo
