#include "aws_credential_provider.h"

#include "utils/log_categories.h"

#include <QJsonDocument>

namespace brelvo {

namespace {

bool hasDataTable(const AuthApiSession& session)
{
    return session.settings && session.settings->value(QStringLiteral("dataTable")).isString()
        && !session.settings->value(QStringLiteral("dataTable")).toString().isEmpty();
}

std::optional<AuthApiSession> decodeSession(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    try {
        return AuthApiSession::fromJson(document.object());
    } catch (const AuthApiFormatException&) {
        return std::nullopt;
    }
}

}  // namespace

QCoro::Task<AwsCredentials> awsClientCredentialsProvider(AwsCredentialProvider* provider)
{
    if (!provider)
        throw NoCredentialProviderError();
    co_return co_await provider->retrieve();
}

std::function<QCoro::Task<AwsCredentials>()> awsClientCredentialsSource(AwsCredentialProvider* provider)
{
    if (!provider)
        return {};
    return [provider] { return provider->retrieve(); };
}

AwsCredentialProvider::AwsCredentialProvider(AuthApiClient& client, SecureSessionStorage& storage, Clock& clock,
                                             std::chrono::seconds headroom, QObject* parent)
    : QObject(parent),
      m_client(client),
      m_storage(storage),
      m_clock(clock),
      m_headroom(headroom),
      m_tasks(logFailureTo(lcSession(), "AwsCredentialProvider"))
{
}

AwsCredentialProvider::~AwsCredentialProvider() = default;

bool AwsCredentialProvider::looksLikeExpiredCredential(const QString& errorText)
{
    for (const char* marker : {"ExpiredToken", "InvalidClientTokenId", "UnrecognizedClientException",
                               "security token included in the request is expired",
                               "security token included in the request is invalid"})
        if (errorText.contains(QLatin1String(marker), Qt::CaseSensitive))
            return true;
    return false;
}

bool AwsCredentialProvider::hasHeadroom(const AwsVendedCredentials& credentials) const
{
    const qint64 left = credentials.expiresAt.toMSecsSinceEpoch() - m_clock.nowMicros() / 1000;
    return left > std::chrono::duration_cast<std::chrono::milliseconds>(m_headroom).count();
}

bool AwsCredentialProvider::isExpired(const AwsVendedCredentials& credentials) const
{
    return credentials.expiresAt.toMSecsSinceEpoch() <= m_clock.nowMicros() / 1000;
}

// Every `co_return` of the held session copies it first: QCoro moves from any non-const lvalue
// handed to `co_return`, which would empty the held session.
AuthApiSession AwsCredentialProvider::heldOrSignedOut() const
{
    if (!m_session)
        throw InvalidCredentialsException(QStringLiteral("AwsCredentialProvider: not signed in"));
    return *m_session;
}

void AwsCredentialProvider::holdSession(std::optional<AuthApiSession> session)
{
    m_session = std::move(session);
    ++m_generation;
}

QCoro::Task<void> AwsCredentialProvider::persist(const AuthApiSession& session)
{
    // Store jobs run in the order they are started, so a later delete always wins.
    co_await m_storage.write(QString::fromUtf8(session.toJson()));
}

QCoro::Task<void> AwsCredentialProvider::forget()
{
    // A store that is reached but cannot delete is overwritten with nothing, so the session is
    // never left readable; one that cannot be reached at all is nothing to write to.
    std::exception_ptr deleting;
    try {
        co_await m_storage.remove();
        co_return;
    } catch (const CredentialStoreUnavailableException&) {
        throw;
    } catch (...) {
        deleting = std::current_exception();
    }
    try {
        co_await m_storage.write(QString());
    } catch (...) {
        std::rethrow_exception(deleting);
    }
    qCWarning(lcSession).noquote() << "AwsCredentialProvider: the stored session could not be deleted, so it was overwritten";
}

QCoro::Task<std::optional<AuthApiSession>> AwsCredentialProvider::readSaved()
{
    std::optional<QString> text;
    try {
        text = co_await m_storage.read();
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    co_return text && !text->isEmpty() ? decodeSession(*text) : std::nullopt;
}

QCoro::Task<void> AwsCredentialProvider::restore()
{
    std::optional<QString> text;
    try {
        text = co_await m_storage.read();
    } catch (const std::exception& error) {
        qCWarning(lcSession).noquote() << "AwsCredentialProvider: secure storage read failed:" << error.what();
        co_return;
    }
    if (!text || text->isEmpty())   // empty: a session overwritten when it could not be deleted
        co_return;
    std::optional<AuthApiSession> session = decodeSession(*text);
    if (!session) {
        co_await forget();
        co_return;
    }
    const bool missingSettings = !hasDataTable(*session);
    holdSession(std::move(session));
    if (missingSettings)
        fillMissingSettings();
}

QCoro::Task<AwsCredentials> AwsCredentialProvider::retrieve()
{
    if (m_session && hasHeadroom(m_session->credentials))
        co_return m_session->credentials.toAwsCredentials();
    if (!m_session)
        throw InvalidCredentialsException(QStringLiteral("AwsCredentialProvider: not signed in"));
    const AuthApiSession session = co_await refreshSingleFlight(false, std::nullopt);
    if (isExpired(session.credentials))
        throw SignInServiceUnreachableException();
    co_return session.credentials.toAwsCredentials();
}

QCoro::Task<void> AwsCredentialProvider::seed(AuthApiSession session)
{
    holdSession(session);
    co_await persist(session);
}

QCoro::Task<void> AwsCredentialProvider::clear()
{
    holdSession(std::nullopt);
    try {
        co_await forget();
    } catch (const std::exception& error) {
        // The session has ended here; why it was cleared is what the caller goes on with.
        qCWarning(lcSession).noquote() << "AwsCredentialProvider: the stored session could not be forgotten:"
                                       << error.what();
    }
}

QCoro::Task<void> AwsCredentialProvider::endRefusedSession(std::optional<QString> reason)
{
    co_await clear();
    emit onSessionInvalid(reason);
}

QCoro::Task<LogoutOutcome> AwsCredentialProvider::logout()
{
    const std::optional<AuthApiSession> held = m_session;
    LogoutOutcome outcome;
    // The service is told even when the store could not be emptied: the session ends there too.
    holdSession(std::nullopt);
    try {
        co_await forget();
    } catch (...) {
        outcome.forgetting = std::current_exception();
    }
    if (!held)
        co_return outcome;
    auto answer = std::make_shared<SharedResult<bool>>();
    outcome.notice = answer;
    m_tasks.start([answer, told = m_client.logout(held->refreshToken, m_tasks.token())]() mutable -> QCoro::Task<void> {
        try {
            const AuthApiOutcome<AuthApiClient::None> heard = co_await std::move(told);
            // An invalid session has ended at the service already.
            if (heard.isFailure())
                throw AppException(heard.failure().message);
            answer->setValue(true);
        } catch (...) {
            answer->setError(std::current_exception());
        }
    });
    co_return outcome;
}

QCoro::Task<void> AwsCredentialProvider::forceRefresh()
{
    if (m_session)
        co_await refreshSingleFlight(true, std::nullopt);
}

QCoro::Task<void> AwsCredentialProvider::refreshIfStale()
{
    if (!m_session || hasHeadroom(m_session->credentials))
        co_return;
    try {
        co_await refreshSingleFlight(false, std::nullopt);
    } catch (const SessionInvalidException&) {
        // already announced on the session-invalid channel
    }
}

QCoro::Task<void> AwsCredentialProvider::rescopeToSite(QString siteId)
{
    // Owed from the start, so nothing is sent for the site under the credentials held now.
    if (m_session)
        m_rescopeOwed = siteId;
    // A running renewal would be shared without the site; let it end first.
    if (const auto running = m_inFlight) {
        try {
            co_await *running;
        } catch (...) {
        }
    }
    if (!m_session)
        co_return;
    if (m_session->credentials.scopedToSiteId == siteId) {
        if (m_rescopeOwed == siteId)
            m_rescopeOwed.reset();
        co_return;
    }
    try {
        co_await refreshSingleFlight(true, siteId);
    } catch (const SessionInvalidException&) {
    } catch (const InvalidCredentialsException&) {
    }
}

void AwsCredentialProvider::fillMissingSettings()
{
    if (!m_session)
        return;
    const QDateTime now = m_clock.nowUtc();
    if (m_lastSettingsRequest && m_lastSettingsRequest->secsTo(now) < settingsRequestPause.count())
        return;
    m_lastSettingsRequest = now;
    m_tasks.start(refreshSingleFlight(false, std::nullopt));
}

QCoro::Task<AuthApiSession> AwsCredentialProvider::refreshSingleFlight(bool force, std::optional<QString> siteId)
{
    if (const auto running = m_inFlight)
        co_return co_await *running;
    if (!force && m_lastFailedRefresh && m_session
        && m_lastFailedRefresh->msecsTo(m_clock.nowUtc()) < std::chrono::milliseconds(failedRefreshPause).count())
        co_return AuthApiSession(*m_session);

    const auto flight = std::make_shared<SharedResult<AuthApiSession>>();
    m_inFlight = flight;
    std::optional<AuthApiSession> result;
    std::exception_ptr error;
    try {
        result = co_await doRefresh(std::move(siteId));
    } catch (...) {
        error = std::current_exception();
    }
    if (m_inFlight == flight)
        m_inFlight.reset();
    if (error) {
        flight->setError(error);
        std::rethrow_exception(error);
    }
    flight->setValue(*result);
    co_return *result;
}

QCoro::Task<AuthApiSession> AwsCredentialProvider::doRefresh(std::optional<QString> siteId)
{
    if (!m_session)
        throw InvalidCredentialsException(QStringLiteral("AwsCredentialProvider: refresh called with no session"));
    const quint64 generation = m_generation;
    const QString refusedToken = m_session->refreshToken;

    std::optional<AuthApiOutcome<AuthApiLoginResult>> outcome;
    try {
        // Aborted when the provider goes, so the renewal ends while the provider is still whole.
        outcome.emplace(co_await m_client.refresh(refusedToken, siteId, m_tasks.token()));
    } catch (const std::exception& error) {
        if (generation != m_generation)
            co_return heldOrSignedOut();
        m_lastFailedRefresh = m_clock.nowUtc();
        qCDebug(lcSession).noquote() << "AwsCredentialProvider: refresh failed, keeping the cached credential:"
                                     << error.what();
        co_return AuthApiSession(*m_session);
    }
    // Signed out, signed in again or seeded while the answer was on its way: the answer belongs
    // to a session that is no longer held and must neither come back nor overwrite the new one.
    if (generation != m_generation)
        co_return heldOrSignedOut();

    if (outcome->isOk()) {
        m_lastFailedRefresh.reset();
        m_lastRefresh = m_clock.nowUtc();
        const AuthApiSession renewed = outcome->value().session;
        m_session = renewed;
        if (siteId && m_rescopeOwed == siteId)
            m_rescopeOwed.reset();
        co_await persist(renewed);
        if (generation != m_generation)
            co_return heldOrSignedOut();
        qCDebug(lcSession).noquote() << "AwsCredentialProvider: refreshed, credential expires"
                                     << authjson::isoInstant(renewed.credentials.expiresAt);
        co_return renewed;
    }
    if (outcome->isFailure()) {
        m_lastFailedRefresh = m_clock.nowUtc();
        co_return AuthApiSession(*m_session);
    }

    const std::optional<QString> reason = outcome->sessionInvalid().reason;
    std::optional<AuthApiSession> stored = co_await readSaved();
    if (generation != m_generation)
        co_return heldOrSignedOut();
    // The store was written meanwhile (a new sign-in, or another copy of the app): adopt it.
    if (stored && stored->refreshToken != refusedToken) {
        holdSession(stored);
        if (hasHeadroom(stored->credentials))
            co_return *stored;
        co_return co_await doRefresh(std::move(siteId));
    }
    co_await endRefusedSession(reason);
    throw SessionInvalidException(reason);
}

}  // namespace brelvo
