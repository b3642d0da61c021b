/*
 * Talks to the sign-in service: each endpoint method builds a JSON body, posts it to its path and
 * gives back an outcome, which is a parsed result, an invalid session or a failure with a code and
 * a message. postRaw() sends the request and sorts the reply, and post() turns a good reply into
 * the endpoint's own type through a parse function. A refusal by the service comes back as a
 * value, while a reply that is not a JSON object throws. No session is kept between calls, so the
 * refresh token is passed in wherever it is needed.
 */
#include "auth_api_client.h"

#include "core/build_stamp.h"
#include "core/connectivity/connectivity_notifier.h"
#include "utils/ordered_json.h"

#include "build_stamp_values.h"

#include <QJsonDocument>
#include <QNetworkRequest>
#include <QUrl>

namespace brelvo {

using namespace authjson;

namespace {

// The parse function for endpoints where success is all the caller learns.
AuthApiClient::None nothing(const QJsonObject&)
{
    return {};
}

AuthApiLoginResult loginResult(const QJsonObject& reply)
{
    return AuthApiLoginResult::fromReply(reply);
}

}  // namespace

// The environment variable wins over the address set at compile time, and is given a closing slash
// if it lacks one. An empty variable counts as unset.
QString AuthApiClient::defaultBaseUrl()
{
    // The local stack's sign-in service listens on a port chosen at run time.
    QString local = qEnvironmentVariable("BRELVO_AUTH_ENDPOINT");
    if (local.isEmpty())
        return QStringLiteral(BRELVO_AUTH_BASE_URL);
    if (!local.endsWith(QLatin1Char('/')))
        local += QLatin1Char('/');
    return local;
}

// Uses the client passed in, which stays the caller's and has to outlive this object, or makes its
// own. Members are initialised in the order of their declaration, so m_ownHttp must be declared
// before m_http, which takes its pointer.
AuthApiClient::AuthApiClient(QString baseUrl, std::chrono::milliseconds timeout, HttpClient* http)
    : m_ownHttp(http ? nullptr : std::make_unique<HttpClient>()),
      m_http(http ? http : m_ownHttp.get()),
      m_baseUrl(std::move(baseUrl)),
      m_timeout(timeout)
{
}

AuthApiClient::~AuthApiClient() = default;

// Goes out with the calls whose reply can carry a login: login, refresh, signup, verifySigninCode
// and signInWithLink.
OrderedJsonObject AuthApiClient::clientFacts()
{
    OrderedJsonObject facts;
    // The application runs on Linux; the service is told the truth.
    facts.insert(QStringLiteral("platform"), QStringLiteral("linux"))
        .insert(QStringLiteral("appVersion"), BuildStamp::appVersion())
        .insert(QStringLiteral("appRev"), BuildStamp::appRevision());
    return facts;
}

// Once a response is in, it is sorted in a fixed order: not a JSON object throws, then invalid
// session, then ok, and the rest is failure. The status is looked at for the session check alone,
// so a status 400 with {"ok":false,"code":"BUSY","message":"Try later"} gives a failure with those
// two texts, while an HTML error page throws whatever its status.
QCoro::Task<AuthApiOutcome<QJsonObject>> AuthApiClient::postRaw(QString path, QByteArray body, CancellationToken cancel)
{
    // The base ends in "/" and every path begins with one: join them on a single slash, so
    // "/auth/login" is asked for and not "//auth/login".
    const QString joined = m_baseUrl.endsWith(QLatin1Char('/')) && path.startsWith(QLatin1Char('/'))
                               ? m_baseUrl + path.mid(1)
                               : m_baseUrl + path;
    QNetworkRequest request{QUrl(joined)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const HttpResponse response = co_await sendReported(*m_http, m_reporter, request, "POST", body, m_timeout, cancel);

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError)
        throw AuthApiFormatException(
            QStringLiteral("FormatException: the reply to %1 is not JSON (%2)").arg(path, error.errorString()));
    if (!document.isObject())
        throw AuthApiFormatException(
            QStringLiteral("FormatException: the reply to %1 is not a JSON object").arg(path));
    const QJsonObject reply = document.object();

    const JsonFields fields = authFields(reply);
    // Both the status and the code must match. A 401 with another code falls through to a failure,
    // so a refusal of another kind is not taken for an ended session.
    if (response.status == 401 && reply.value(QStringLiteral("code")) == QStringLiteral("SESSION_INVALID"))
        co_return AuthApiSessionInvalid{fields.optional<QString>(QStringLiteral("reason"))};
    // Only the JSON value true counts: 1, "true" or a missing field gives a failure, even with
    // status 200.
    if (reply.value(QStringLiteral("ok")) == QJsonValue(true))
        co_return AuthApiOk<QJsonObject>{reply};
    // The default texts cover a reply that names no code or message, such as an empty object.
    co_return AuthApiFailure{fields.valueOr<QString>(QStringLiteral("code"), QStringLiteral("UNKNOWN")),
                             fields.valueOr<QString>(QStringLiteral("message"), QStringLiteral("Request failed"))};
}

// Each endpoint comes through here and supplies just its path, body and parse function, so the
// sorting of replies stays in postRaw() alone. The template's body is in this source file, so a
// method that needs a new result type belongs here too.
template <typename T>
QCoro::Task<AuthApiOutcome<T>> AuthApiClient::post(QString path, QByteArray body,
                                                   std::function<T(const QJsonObject&)> parse,
                                                   CancellationToken cancel)
{
    const AuthApiOutcome<QJsonObject> raw = co_await postRaw(std::move(path), std::move(body), std::move(cancel));
    co_return raw.template map<T>(parse);
}

// The remembered flag is passed on to the service. Nothing is stored here, so keeping the login
// that comes back is the caller's part.
QCoro::Task<AuthApiOutcome<AuthApiLoginResult>> AuthApiClient::login(QString identifier, QString password,
                                                                     bool remembered)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("identifier"), identifier)
        .insert(QStringLiteral("password"), password)
        .insert(QStringLiteral("remembered"), remembered)
        .insert(QStringLiteral("client"), clientFacts());
    co_return co_await post<AuthApiLoginResult>(QStringLiteral("/auth/login"), body.toJson(), loginResult);
}

// An unset siteId is left out of the body, not sent as null. The cancel token travels through
// post() and postRaw() to the request itself.
QCoro::Task<AuthApiOutcome<AuthApiLoginResult>> AuthApiClient::refresh(QString refreshToken,
                                                                       std::optional<QString> siteId,
                                                                       CancellationToken cancel)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("refreshToken"), refreshToken);
    if (siteId)
        body.insert(QStringLiteral("siteId"), *siteId);
    body.insert(QStringLiteral("client"), clientFacts());
    co_return co_await post<AuthApiLoginResult>(QStringLiteral("/auth/refresh"), body.toJson(), loginResult,
                                                std::move(cancel));
}

// Takes a cancel token as refresh() does; the other endpoints run with the default one.
QCoro::Task<AuthApiOutcome<AuthApiClient::None>> AuthApiClient::logout(QString refreshToken, CancellationToken cancel)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("refreshToken"), refreshToken);
    co_return co_await post<None>(QStringLiteral("/auth/logout"), body.toJson(), nothing, std::move(cancel));
}

// Opens the account and signs in with one call: the reply is read for a login as well as for
// accountId and siteId, both of which are required.
QCoro::Task<AuthApiOutcome<AuthApiSignupResult>> AuthApiClient::signup(QString identifier, QString code,
                                                                       QString siteName, std::optional<QString> password,
                                                                       QString firstName, QString lastName,
                                                                       std::optional<QJsonObject> source, bool remembered)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("identifier"), identifier)
        .insert(QStringLiteral("code"), code)
        .insert(QStringLiteral("siteName"), siteName);
    // An empty password counts as none given and the field is left out; an empty source is treated
    // the same way below.
    if (password && !password->isEmpty())
        body.insert(QStringLiteral("password"), *password);
    body.insert(QStringLiteral("firstName"), firstName).insert(QStringLiteral("lastName"), lastName);
    if (source && !source->isEmpty())
        body.insert(QStringLiteral("source"), *source);
    body.insert(QStringLiteral("remembered"), remembered).insert(QStringLiteral("client"), clientFacts());
    co_return co_await post<AuthApiSignupResult>(QStringLiteral("/auth/signup"), body.toJson(),
                                                 [](const QJsonObject& reply) {
                                                     const JsonFields fields = authFields(reply);
                                                     return AuthApiSignupResult{
                                                         AuthApiLoginResult::fromReply(reply),
                                                         fields.required<QString>(QStringLiteral("accountId")),
                                                         fields.required<QString>(QStringLiteral("siteId"))};
                                                 });
}

QCoro::Task<AuthApiOutcome<SigninMethod>> AuthApiClient::signinMethod(QString identifier)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("identifier"), identifier);
    co_return co_await post<SigninMethod>(QStringLiteral("/auth/signin-method"), body.toJson(),
                                          [](const QJsonObject& reply) {
                                              const QJsonValue method = reply.value(QStringLiteral("method"));
                                              if (method == QStringLiteral("password"))
                                                  return SigninMethod::password;
                                              if (method == QStringLiteral("none"))
                                                  return SigninMethod::none;
                                              // Any other answer, a missing or unknown method
                                              // included, is taken as sign-in by code.
                                              return SigninMethod::code;
                                          });
}

QCoro::Task<AuthApiOutcome<AuthApiClient::None>> AuthApiClient::otpSend(QString identifier, QString purpose)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("identifier"), identifier).insert(QStringLiteral("purpose"), purpose);
    co_return co_await post<None>(QStringLiteral("/auth/otp/send"), body.toJson(), nothing);
}

// Reports only whether the code was accepted. verifySigninCode() posts to the same path with the
// purpose "signin", and also reads a login from the reply.
QCoro::Task<AuthApiOutcome<AuthApiClient::None>> AuthApiClient::otpVerify(QString identifier, QString purpose,
                                                                          QString code)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("identifier"), identifier)
        .insert(QStringLiteral("purpose"), purpose)
        .insert(QStringLiteral("code"), code);
    co_return co_await post<None>(QStringLiteral("/auth/otp/verify"), body.toJson(), nothing);
}

QCoro::Task<AuthApiOutcome<SigninCodeResult>> AuthApiClient::verifySigninCode(QString identifier, QString code,
                                                                              bool remembered)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("identifier"), identifier)
        .insert(QStringLiteral("purpose"), QStringLiteral("signin"))
        .insert(QStringLiteral("code"), code)
        .insert(QStringLiteral("remembered"), remembered)
        .insert(QStringLiteral("client"), clientFacts());
    co_return co_await post<SigninCodeResult>(QStringLiteral("/auth/otp/verify"), body.toJson(),
                                              [](const QJsonObject& reply) {
                                                  // An ok reply without exists set to true is still a
                                                  // success, not a failure: it gives false and no
                                                  // login. The login fields are not read in that case,
                                                  // so the reply need not have them.
                                                  if (reply.value(QStringLiteral("exists")) != QJsonValue(true))
                                                      return SigninCodeResult{false, std::nullopt};
                                                  return SigninCodeResult{true, AuthApiLoginResult::fromReply(reply)};
                                              });
}

// Shares its path with resetPassword(); this body carries a refresh token, that one an identifier
// and a code. currentPassword is left out when the caller has none to give.
QCoro::Task<AuthApiOutcome<AuthApiClient::None>> AuthApiClient::changePassword(QString refreshToken,
                                                                               std::optional<QString> currentPassword,
                                                                               QString newPassword)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("refreshToken"), refreshToken);
    if (currentPassword)
        body.insert(QStringLiteral("currentPassword"), *currentPassword);
    body.insert(QStringLiteral("newPassword"), newPassword);
    co_return co_await post<None>(QStringLiteral("/auth/password"), body.toJson(), nothing);
}

// Needs no refresh token, so it works without a session: the identifier and the code take its
// place.
QCoro::Task<AuthApiOutcome<AuthApiClient::None>> AuthApiClient::resetPassword(QString identifier, QString code,
                                                                              QString newPassword)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("identifier"), identifier)
        .insert(QStringLiteral("code"), code)
        .insert(QStringLiteral("newPassword"), newPassword);
    co_return co_await post<None>(QStringLiteral("/auth/password"), body.toJson(), nothing);
}

// Unlike changePassword(), this names the user by userId and has a path of its own.
QCoro::Task<AuthApiOutcome<AuthApiClient::None>> AuthApiClient::adminSetPassword(QString refreshToken, QString userId,
                                                                                 QString newPassword)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("refreshToken"), refreshToken)
        .insert(QStringLiteral("userId"), userId)
        .insert(QStringLiteral("newPassword"), newPassword);
    co_return co_await post<None>(QStringLiteral("/auth/admin/password"), body.toJson(), nothing);
}

// The action is fixed to "set". A reply without refreshRequired reads as false, so the caller is
// told to refresh only when the service says so.
QCoro::Task<AuthApiOutcome<IdentityChangeResult>> AuthApiClient::identity(QString refreshToken, QString identifier)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("refreshToken"), refreshToken)
        .insert(QStringLiteral("action"), QStringLiteral("set"))
        .insert(QStringLiteral("identifier"), identifier);
    co_return co_await post<IdentityChangeResult>(
        QStringLiteral("/auth/identity"), body.toJson(), [](const QJsonObject& reply) {
            return IdentityChangeResult{authFields(reply).valueOr(QStringLiteral("refreshRequired"), false)};
        });
}

// Gives the login together with a site id. A reply that has no siteId gives an empty string, so
// callers have to test for that before they use it.
QCoro::Task<AuthApiOutcome<std::pair<AuthApiLoginResult, QString>>> AuthApiClient::signInWithLink(QString token)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("token"), token).insert(QStringLiteral("client"), clientFacts());
    co_return co_await post<std::pair<AuthApiLoginResult, QString>>(
        QStringLiteral("/auth/link"), body.toJson(), [](const QJsonObject& reply) {
            return std::pair{AuthApiLoginResult::fromReply(reply),
                             authFields(reply).valueOr<QString>(QStringLiteral("siteId"), QString())};
        });
}

// The action, siteId and slug go out as given, and the caller learns only whether the call
// succeeded.
QCoro::Task<AuthApiOutcome<AuthApiClient::None>> AuthApiClient::slug(QString refreshToken, QString action,
                                                                     QString siteId, QString slug)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("refreshToken"), refreshToken)
        .insert(QStringLiteral("action"), action)
        .insert(QStringLiteral("siteId"), siteId)
        .insert(QStringLiteral("slug"), slug);
    co_return co_await post<None>(QStringLiteral("/auth/slug"), body.toJson(), nothing);
}

// One endpoint for several actions, told apart by the action text. accountId, apiType and config
// are added only when set, so the service can tell a value not given from an empty one: an empty
// config is still sent, whereas signup() drops an empty source.
QCoro::Task<AuthApiOutcome<PaymentConfigResult>> AuthApiClient::paymentConfig(
    QString refreshToken, QString action, QString siteId, std::optional<QString> accountId, QString registerId,
    std::optional<QString> apiType, std::optional<QJsonObject> config)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("refreshToken"), refreshToken)
        .insert(QStringLiteral("action"), action)
        .insert(QStringLiteral("siteId"), siteId);
    if (accountId)
        body.insert(QStringLiteral("accountId"), *accountId);
    body.insert(QStringLiteral("registerId"), registerId);
    if (apiType)
        body.insert(QStringLiteral("apiType"), *apiType);
    if (config)
        body.insert(QStringLiteral("config"), *config);
    co_return co_await post<PaymentConfigResult>(
        QStringLiteral("/auth/payment-config"), body.toJson(), [](const QJsonObject& reply) {
            const JsonFields fields = authFields(reply);
            fields.optional<bool>(QStringLiteral("saved"));   // checked for its kind only
            // Both fields may be missing from the reply and then stay unset, so callers must check
            // each before use.
            return PaymentConfigResult{fields.optional<QString>(QStringLiteral("apiType")),
                                       fields.optional<QJsonObject>(QStringLiteral("config"))};
        });
}

}  // namespace brelvo
