#pragma once

#include "core/session/auth_api_outcome.h"
#include "core/session/auth_api_session.h"
#include "utils/connectivity_reporter.h"
#include "utils/http_client.h"

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace brelvo {

class OrderedJsonObject;

// The only code that talks to the sign-in service. A refusal is an outcome, never an
// exception; a transport failure, the time-out, or a reply it cannot read is thrown.
class AuthApiClient {
public:
    using None = std::monostate;

    // BRELVO_AUTH_ENDPOINT when set (the local stack), else the address fixed by the build
    // (BRELVO_AUTH_BASE_URL); ending in "/".
    static QString defaultBaseUrl();

    // `http` is borrowed when given; otherwise the client keeps one of its own.
    explicit AuthApiClient(QString baseUrl = defaultBaseUrl(),
                           std::chrono::milliseconds timeout = std::chrono::seconds(12), HttpClient* http = nullptr);
    ~AuthApiClient();
    AuthApiClient(const AuthApiClient&) = delete;
    AuthApiClient& operator=(const AuthApiClient&) = delete;

    const QString& baseUrl() const { return m_baseUrl; }
    // The client is made before the container that holds the online state; start-up hands it
    // the container's reporter once cloud calls are to count.
    void reportTo(ConnectivityReporter reporter) { m_reporter = std::move(reporter); }

    QCoro::Task<AuthApiOutcome<AuthApiLoginResult>> login(QString identifier, QString password, bool remembered);
    // A cancelled `cancel` aborts the request (RequestCancelledException): the asker went.
    QCoro::Task<AuthApiOutcome<AuthApiLoginResult>> refresh(QString refreshToken,
                                                            std::optional<QString> siteId = std::nullopt,
                                                            CancellationToken cancel = {});
    QCoro::Task<AuthApiOutcome<None>> logout(QString refreshToken, CancellationToken cancel = {});
    QCoro::Task<AuthApiOutcome<AuthApiSignupResult>> signup(QString identifier, QString code, QString siteName,
                                                            std::optional<QString> password, QString firstName,
                                                            QString lastName, std::optional<QJsonObject> source,
                                                            bool remembered);
    QCoro::Task<AuthApiOutcome<SigninMethod>> signinMethod(QString identifier);
    QCoro::Task<AuthApiOutcome<None>> otpSend(QString identifier, QString purpose);
    QCoro::Task<AuthApiOutcome<None>> otpVerify(QString identifier, QString purpose, QString code);
    QCoro::Task<AuthApiOutcome<SigninCodeResult>> verifySigninCode(QString identifier, QString code, bool remembered);
    QCoro::Task<AuthApiOutcome<None>> changePassword(QString refreshToken, std::optional<QString> currentPassword,
                                                     QString newPassword);
    QCoro::Task<AuthApiOutcome<None>> resetPassword(QString identifier, QString code, QString newPassword);
    QCoro::Task<AuthApiOutcome<None>> adminSetPassword(QString refreshToken, QString userId, QString newPassword);
    QCoro::Task<AuthApiOutcome<IdentityChangeResult>> identity(QString refreshToken, QString identifier);
    QCoro::Task<AuthApiOutcome<std::pair<AuthApiLoginResult, QString>>> signInWithLink(QString token);
    QCoro::Task<AuthApiOutcome<None>> slug(QString refreshToken, QString action, QString siteId, QString slug);
    QCoro::Task<AuthApiOutcome<PaymentConfigResult>> paymentConfig(QString refreshToken, QString action, QString siteId,
                                                                   std::optional<QString> accountId, QString registerId,
                                                                   std::optional<QString> apiType,
                                                                   std::optional<QJsonObject> config);

    // The "client" object sent with every sign-in and renewal.
    static OrderedJsonObject clientFacts();

private:
    template <typename T>
    QCoro::Task<AuthApiOutcome<T>> post(QString path, QByteArray body, std::function<T(const QJsonObject&)> parse,
                                        CancellationToken cancel = {});
    QCoro::Task<AuthApiOutcome<QJsonObject>> postRaw(QString path, QByteArray body, CancellationToken cancel = {});

    std::unique_ptr<HttpClient> m_ownHttp;
    HttpClient* m_http;
    QString m_baseUrl;
    std::chrono::milliseconds m_timeout;
    ConnectivityReporter m_reporter;
};

}  // namespace brelvo
