/*
 * Plays the sign-in API against users, sessions and links held in memory. Each POST enters through
 * serve, which notes the secrets in it and then picks a scripted reply, a set misbehaviour or the
 * real logic in answer. Successful sign-ins go through issue, which creates the refresh token and
 * temporary credentials and remembers both, so later requests and issued() can look them up.
 * Expiry times come from the clock passed in, so a test that moves its clock controls them.
 */
#include "fake_sign_in_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace brelvo::test {

namespace {

// The constructor registers a route for each of these, and answer needs a branch for each: a path
// added here alone ends in its final 404.
const QStringList kPaths = {
    QStringLiteral("/auth/login"),          QStringLiteral("/auth/refresh"),      QStringLiteral("/auth/logout"),
    QStringLiteral("/auth/signup"),         QStringLiteral("/auth/signin-method"), QStringLiteral("/auth/otp/send"),
    QStringLiteral("/auth/otp/verify"),     QStringLiteral("/auth/password"),     QStringLiteral("/auth/admin/password"),
    QStringLiteral("/auth/identity"),       QStringLiteral("/auth/link"),         QStringLiteral("/auth/slug"),
    QStringLiteral("/auth/payment-config"),
};


// The flag is inserted last, so it wins over an "ok" already in the body.
QHttpServerResponse ok(QJsonObject body = {})
{
    body.insert(QStringLiteral("ok"), true);
    return QHttpServerResponse(body);
}

// A refusal travels with HTTP status 200 and is told apart by "ok" and "code". Only an invalid
// session is answered with 401.
QHttpServerResponse refused(const QString& code, const QString& message)
{
    return QHttpServerResponse(QJsonObject{{"ok", false}, {"code", code}, {"message", message}});
}

}  // namespace

// A finished reply waiting to be sent. Its response was worked out when the request came in, so
// releasing it only writes.
struct FakeSignInService::Held {
    QHttpServerResponder responder;
    QHttpServerResponse response;
};

FakeSignInService::FakeSignInService(Clock& clock) : m_clock(clock)
{
    // Exact paths only: a client that doubled a slash ("//auth/login") gets no answer.
    for (const QString& path : kPaths)
        handleLater(QHttpServerRequest::Method::Post, path,
                    [this, path](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                        serve(path, request, std::move(responder));
                    });
}

// Defined here, after Held is complete, because destroying the unique_ptrs to Held needs the full
// type.
FakeSignInService::~FakeSignInService() = default;

// Keyed by refresh token, in the shape keepSessions reads, so one fake's sessions can be carried
// over to another.
QJsonObject FakeSignInService::sessions() const
{
    QJsonObject kept;
    for (auto it = m_sessions.constBegin(); it != m_sessions.constEnd(); ++it)
        kept.insert(it.key(),
                    QJsonObject{{"userId", it->userId}, {"sessionId", it->sessionId}, {"remembered", it->remembered}});
    return kept;
}

// Adds to the sessions already there and replaces those with the same token. A session works only
// if a user with its userId exists, and ids follow the order of addUser calls, so the users must
// be added in the same order as before.
void FakeSignInService::keepSessions(const QJsonObject& sessions)
{
    for (auto it = sessions.constBegin(); it != sessions.constEnd(); ++it) {
        const QJsonObject session = it->toObject();
        m_sessions.insert(it.key(), {session.value("userId").toString(), session.value("sessionId").toString(),
                                     session.value("remembered").toBool()});
        m_secrets << it.key();
    }
    sessionsChanged();
}

// Ends in a slash, so a client has to join "auth/login" without a leading one; "//auth/login"
// matches no route.
QString FakeSignInService::baseAddress() const
{
    return baseUrl().toString() + QLatin1Char('/');
}

QJsonObject FakeSignInService::fullSettings()
{
    return {{"region", "ap-southeast-2"},
            {"dataTable", "brelvo-data"},
            {"auditTable", "brelvo-audit"},
            {"productMediaBucket", "brelvo-product-media"},
            {"foodSafetyMediaBucket", "brelvo-food-safety-media"},
            {"siteBackupsBucket", "brelvo-site-backups"},
            {"voiceSamplesBucket", "brelvo-voice-samples"},
            {"mailFrom", "receipts@brelvo.invalid"},
            {"partnerApiUrl", "https://partner.brelvo.invalid"}};
}

// Ids count up from the number of users: the first is user-1, the second user-2. An empty password
// marks an account that signs in by code, and is kept out of the secrets.
QString FakeSignInService::addUser(const QString& identifier, const QString& password, bool admin)
{
    const QString id = QStringLiteral("user-%1").arg(m_users.size() + 1);
    m_users.push_back({id, identifier, password, admin});
    if (!password.isEmpty())
        m_secrets << password;
    return id;
}

// Sessions already open feel this at once, since answer reads the flag from the user on each
// request. Replies sent earlier keep the old value.
void FakeSignInService::setAdmin(const QString& identifier, bool admin)
{
    for (User& user : m_users)
        if (user.identifier == identifier)
            user.admin = admin;
}

// Only the identifier is stored and it is looked up when the link is used, so the user may be
// added afterwards.
QString FakeSignInService::addLinkToken(const QString& identifier, const QString& siteId)
{
    const QString link = token(QStringLiteral("link"), 24);
    m_linkTokens.insert(link, {identifier, siteId});
    return link;
}

void FakeSignInService::setPaymentConfig(const QString& siteId, const QString& registerId, const QString& apiType,
                                         const QJsonObject& config)
{
    // The key, such as "site-1/reg-2", must be built the same way as in answer's payment-config
    // branch, or lookups would miss.
    m_paymentConfigs.insert(siteId + QLatin1Char('/') + registerId, QJsonObject{{"apiType", apiType}, {"config", config}});
}

// An empty path sets the behaviour for all paths and drops the per-path ones. Set the general
// behaviour first, then the exceptions, or the exceptions are lost.
void FakeSignInService::setBehaviour(Behaviour behaviour, const QString& path)
{
    if (path.isEmpty()) {
        m_behaviour = behaviour;
        m_pathBehaviour.clear();
    } else {
        m_pathBehaviour.insert(path, behaviour);
    }
}

void FakeSignInService::setRefusal(const QString& code, const QString& message)
{
    m_refusalCode = code;
    m_refusalMessage = message;
}

// Replies queue up per path and are used once each, ahead of any set behaviour. When the queue is
// empty the path goes back to that behaviour.
void FakeSignInService::answerNext(const QString& path, int status, const QByteArray& body)
{
    m_scripted[path].push_back({status, body});
}

void FakeSignInService::releaseHeld()
{
    // The list is moved out and cleared first, so m_held is empty and ready for new entries before
    // any reply is written. Replies go out in the order they were held.
    auto held = std::move(m_held);
    m_held.clear();
    for (auto& reply : held)
        reply->response.write(std::move(reply->responder));
}

// Gives none for an id that issue never handed out. Expiry is not considered here; the caller gets
// expiresAt with the credentials.
std::optional<FakeSignInService::Issued> FakeSignInService::issued(const QString& accessKeyId) const
{
    const auto found = m_issued.constFind(accessKeyId);
    return found == m_issued.constEnd() ? std::nullopt : std::optional(*found);
}

int FakeSignInService::callsTo(const QString& path) const
{
    return static_cast<int>(callsOf(path).size());
}

QList<RecordedRequest> FakeSignInService::callsOf(const QString& path) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest& request : requests())
        if (request.path == path)
            matching.push_back(request);
    return matching;
}

// Builds prefix, running number, then random characters up to the length: prefix "rt" with counter
// 3 and length 40 gives "rt3" plus 37 more. The length is a minimum, since a longer start is not
// cut.
QString FakeSignInService::token(const QString& prefix, int length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString text = prefix + QString::number(++m_counter);
    // The subtraction leaves out the string's closing zero byte, so the index runs from 0 to 61
    // over 62 characters.
    while (text.size() < length)
        text += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof(alphabet) - 1))]);
    return text;
}

// The pointer leads into m_users, so do not keep it across a call to addUser, which may move the
// elements.
const FakeSignInService::User* FakeSignInService::userByIdentifier(const QString& identifier) const
{
    for (const User& user : m_users)
        if (user.identifier == identifier)
            return &user;
    return nullptr;
}

// Null means either an unknown token or a session whose user does not exist; callers treat both as
// an invalid session.
const FakeSignInService::User* FakeSignInService::userOfToken(const QString& refreshToken) const
{
    const auto session = m_sessions.constFind(refreshToken);
    if (session == m_sessions.constEnd())
        return nullptr;
    for (const User& user : m_users)
        if (user.id == session->userId)
            return &user;
    return nullptr;
}

// Each call makes a new refresh token and new credentials. An empty sessionId starts a new
// session, while a refresh passes the current id so that the session keeps its identity under the
// new token. Callers remove an old token themselves, before calling.
QJsonObject FakeSignInService::issue(const User& user, bool remembered, const std::optional<QString>& siteId,
                                     const QString& sessionId)
{
    const QString refreshToken = token(QStringLiteral("rt"), 40);
    const QString secret = token(QStringLiteral("secret"), 40);
    const QString sessionToken = token(QStringLiteral("st"), 64);
    m_secrets << refreshToken << secret << sessionToken;
    const QString id = sessionId.isEmpty() ? token(QStringLiteral("session-"), 20) : sessionId;
    m_sessions.insert(refreshToken, {user.id, id, remembered});
    sessionsChanged();

    const QDateTime now = m_clock.nowUtc();
    const QString accessKeyId = token(QStringLiteral("ASIA"), 20).toUpper();
    const QDateTime expiresAt = now.addSecs(m_credentialLifetime.count());
    // Records which sites these credentials may read. A refresh for site-2 gives site-2 alone;
    // with no site asked for it is site-1, the one site in the user block below.
    m_issued.insert(accessKeyId, {{accessKeyId, secret, sessionToken, expiresAt},
                                  siteId ? QStringList{*siteId} : QStringList{QStringLiteral("site-1")}});
    QJsonObject credentials{{"accessKeyId", accessKeyId},
                            {"secretAccessKey", secret},
                            {"sessionToken", sessionToken},
                            {"expiresAt", expiresAt.toString(Qt::ISODateWithMs)}};
    if (siteId)
        credentials.insert(QStringLiteral("scopedToSiteId"), *siteId);
    // Two lifetimes are reported: the session's is 30 days from now, the credentials' is
    // m_credentialLifetime.
    QJsonObject reply{
        {"session", QJsonObject{{"sessionId", id},
                                {"expiresAt", now.addDays(30).toString(Qt::ISODateWithMs)},
                                {"remembered", remembered}}},
        {"refreshToken", refreshToken},
        {"credentials", credentials},
        {"user", QJsonObject{{"id", user.id},
                             {"email", user.identifier},
                             {"firstName", QStringLiteral("Sam")},
                             {"lastName", QStringLiteral("Carter")},
                             {"sites", QJsonArray{QJsonObject{{"id", "site-1"}, {"name", "Harbour Cafe"}, {"accountId", "account-1"}}}}}},
        {"admin", user.admin},
    };
    // Without settings the key is left out altogether rather than sent as null.
    if (m_settings)
        reply.insert(QStringLiteral("settings"), *m_settings);
    return reply;
}

void FakeSignInService::serve(const QString& path, const QHttpServerRequest& request,
                              QHttpServerResponder&& responder)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body()).object();
    // Done before any reply is chosen, so passwords and tokens from refused, scripted or
    // unanswered requests are listed too. The contains check keeps repeats out.
    for (const QString& key : {QStringLiteral("password"), QStringLiteral("newPassword"),
                               QStringLiteral("currentPassword"), QStringLiteral("refreshToken")})
        if (!body.value(key).toString().isEmpty() && !m_secrets.contains(body.value(key).toString()))
            m_secrets << body.value(key).toString();

    std::optional<QHttpServerResponse> response;
    auto scripted = m_scripted.find(path);
    // A scripted reply bypasses answer, so it changes no session, user or link.
    if (scripted != m_scripted.end() && !scripted->empty()) {
        const auto [status, text] = scripted->front();
        scripted->pop_front();
        response.emplace(QByteArrayLiteral("application/json"), text,
                         static_cast<QHttpServerResponse::StatusCode>(status));
    } else {
        // A behaviour set for this path wins over the general one.
        switch (m_pathBehaviour.value(path, m_behaviour)) {
        case Behaviour::Answer:
            response.emplace(answer(path, body));
            break;
        case Behaviour::Refuse:
            response.emplace(refused(m_refusalCode, m_refusalMessage));
            break;
        case Behaviour::TimeOut:
            // The responder is kept so the request stays open without a reply. It has been moved
            // from, so the method must return here and not reach the write below.
            m_silent.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
            return;
        case Behaviour::SessionInvalid: {
            QJsonObject invalid{{"ok", false}, {"code", "SESSION_INVALID"}};
            if (m_invalidReason)
                invalid.insert(QStringLiteral("reason"), *m_invalidReason);
            response.emplace(invalid, QHttpServerResponse::StatusCode::Unauthorized);
            break;
        }
        case Behaviour::Garble:
            // HTML with a 502 in place of JSON, to exercise a client's handling of a body it
            // cannot parse.
            response.emplace(QByteArrayLiteral("text/html"),
                             QByteArrayLiteral("<html><body><h1>502 Bad Gateway</h1></body></html>"),
                             QHttpServerResponse::StatusCode::BadGateway);
            break;
        }
    }
    // Holding happens after the reply is worked out: a held login has already created its session,
    // although the client has not heard yet.
    if (m_holdPaths.contains(path)) {
        m_held.push_back(std::unique_ptr<Held>(new Held{std::move(responder), std::move(*response)}));
        return;
    }
    response->write(std::move(responder));
}

// Goes through the paths that need no session first, then checks the refresh token once for all
// the rest. A new branch therefore has to sit on the right side of that check.
QHttpServerResponse FakeSignInService::answer(const QString& path, const QJsonObject& body)
{
    // A missing or non-text field reads as an empty string, so tests for presence use contains
    // instead.
    const auto text = [&body](const char* key) { return body.value(QLatin1String(key)).toString(); };
    const auto sessionInvalid = [this] {
        QJsonObject invalid{{"ok", false}, {"code", "SESSION_INVALID"}};
        if (m_invalidReason)
            invalid.insert(QStringLiteral("reason"), *m_invalidReason);
        return QHttpServerResponse(invalid, QHttpServerResponse::StatusCode::Unauthorized);
    };
    // Keeps a missing siteId apart from an empty one, since only a present one scopes the
    // credentials.
    const auto siteOf = [&body]() -> std::optional<QString> {
        if (!body.contains(QStringLiteral("siteId")))
            return std::nullopt;
        return body.value(QStringLiteral("siteId")).toString();
    };

    if (path == QLatin1String("/auth/login")) {
        const User* user = userByIdentifier(text("identifier"));
        // The isEmpty test matters: without it, an account that signs in by code would accept an
        // empty password as a match.
        if (!user || user->password.isEmpty() || user->password != text("password"))
            return refused(QStringLiteral("INVALID_CREDENTIALS"), QStringLiteral("Wrong e-mail or password"));
        return ok(issue(*user, body.value(QStringLiteral("remembered")).toBool(), std::nullopt));
    }
    if (path == QLatin1String("/auth/refresh")) {
        const User* user = userOfToken(text("refreshToken"));
        if (!user)
            return sessionInvalid();
        // Copied before the token is removed, because remembered and sessionId are still needed
        // for the new one. Without rotation the old token stays valid beside the new.
        const Session session = m_sessions.value(text("refreshToken"));
        if (m_rotate)
            m_sessions.remove(text("refreshToken"));  // the new one's issue reports the change
        return ok(issue(*user, session.remembered, siteOf(), session.sessionId));
    }
    if (path == QLatin1String("/auth/logout")) {
        m_sessions.remove(text("refreshToken"));
        sessionsChanged();
        return ok();
    }
    if (path == QLatin1String("/auth/signin-method")) {
        // An unknown address has no way in yet; an account without a password signs in by code.
        const User* user = userByIdentifier(text("identifier"));
        return ok({{"method", !user ? "none" : user->password.isEmpty() ? "code" : "password"}});
    }
    if (path == QLatin1String("/auth/otp/send"))
        return ok();
    if (path == QLatin1String("/auth/otp/verify")) {
        const bool verifying = text("purpose") == QLatin1String("verify");
        // The purpose "verify" expects verifyCode(); any other purpose expects otpCode().
        if (text("code") != (verifying ? verifyCode() : otpCode()))
            return refused(QStringLiteral("CODE_INVALID"), QStringLiteral("That code is not right"));
        // Only a sign-in that names a client gets a session. For other requests a right code earns
        // a bare ok.
        if (text("purpose") != QLatin1String("signin") || !body.contains(QStringLiteral("client")))
            return ok();
        const User* user = userByIdentifier(text("identifier"));
        if (!user)
            return ok({{"exists", false}});
        QJsonObject reply = issue(*user, body.value(QStringLiteral("remembered")).toBool(), std::nullopt);
        reply.insert(QStringLiteral("exists"), true);
        return ok(reply);
    }
    if (path == QLatin1String("/auth/signup")) {
        if (text("code") != otpCode())
            return refused(QStringLiteral("CODE_INVALID"), QStringLiteral("That code is not right"));
        if (userByIdentifier(text("identifier")))
            return refused(QStringLiteral("USER_EXISTS"), QStringLiteral("That e-mail address already has an account"));
        addUser(text("identifier"), text("password"));
        // addUser appends, so back() is the account just made. The ids below use the count after
        // adding: with one user before, they are account-2 and site-2.
        QJsonObject reply = issue(m_users.back(), body.value(QStringLiteral("remembered")).toBool(), std::nullopt);
        reply.insert(QStringLiteral("accountId"), QStringLiteral("account-%1").arg(m_users.size()));
        reply.insert(QStringLiteral("siteId"), QStringLiteral("site-%1").arg(m_users.size()));
        return ok(reply);
    }
    if (path == QLatin1String("/auth/link")) {
        const auto link = m_linkTokens.constFind(text("token"));
        // An unknown token and a link whose user does not exist get the same refusal. Sessions
        // opened by a link are always remembered.
        const User* user = link == m_linkTokens.constEnd() ? nullptr : userByIdentifier(link->first);
        if (!user)
            return refused(QStringLiteral("LINK_INVALID"), QStringLiteral("This sign-in link has expired"));
        QJsonObject reply = issue(*user, true, std::nullopt);
        reply.insert(QStringLiteral("siteId"), link->second);
        return ok(reply);
    }
    // Without a refresh token this is a reset proved by the code. With one, the request falls
    // through to the signed-in change further down, so this branch must come before the session
    // check.
    if (path == QLatin1String("/auth/password") && !body.contains(QStringLiteral("refreshToken"))) {
        if (text("code") != otpCode())
            return refused(QStringLiteral("CODE_INVALID"), QStringLiteral("That code is not right"));
        for (User& user : m_users)
            if (user.identifier == text("identifier"))
                user.password = text("newPassword");
        return ok();
    }

    // Everything else acts for the signed-in user.
    const User* user = userOfToken(text("refreshToken"));
    if (!user)
        return sessionInvalid();
    if (path == QLatin1String("/auth/password")) {
        // The current password is compared only when the body carries it.
        if (body.contains(QStringLiteral("currentPassword")) && text("currentPassword") != user->password)
            return refused(QStringLiteral("PASSWORD_INVALID"), QStringLiteral("The current password is not right"));
        // The user found is an element of m_users, which this non-const method may change, so
        // casting away const is well defined.
        const_cast<User*>(user)->password = text("newPassword");
        return ok();
    }
    if (path == QLatin1String("/auth/admin/password")) {
        if (!user->admin)
            return refused(QStringLiteral("FORBIDDEN"), QStringLiteral("Only operators may do that"));
        for (User& other : m_users)
            if (other.id == text("userId"))
                other.password = text("newPassword");
        return ok();
    }
    if (path == QLatin1String("/auth/identity")) {
        // Sessions refer to the user's id, so existing tokens go on working after the identifier
        // changes.
        const_cast<User*>(user)->identifier = text("identifier");
        return ok({{"refreshRequired", true}});
    }
    if (path == QLatin1String("/auth/slug")) {
        // An empty owner means the slug is free. The site that holds it may claim it again, and a
        // release by another site reports ok but leaves the slug with its owner.
        const QString owner = m_slugs.value(text("slug"));
        if (text("action") == QLatin1String("release")) {
            if (owner == text("siteId"))
                m_slugs.remove(text("slug"));
            return ok();
        }
        if (!owner.isEmpty() && owner != text("siteId"))
            return refused(QStringLiteral("SLUG_TAKEN"), QStringLiteral("That address belongs to another shop"));
        m_slugs.insert(text("slug"), text("siteId"));
        return ok();
    }
    if (path == QLatin1String("/auth/payment-config")) {
        const QString key = text("siteId") + QLatin1Char('/') + text("registerId");
        if (text("action") == QLatin1String("set")) {
            setPaymentConfig(text("siteId"), text("registerId"), text("apiType"),
                             body.value(QStringLiteral("config")).toObject());
            return ok({{"saved", true}});
        }
        if (!m_paymentConfigs.contains(key))
            return refused(QStringLiteral("REGISTER_NOT_FOUND"), QStringLiteral("No terminal is set up for this register"));
        // The stored apiType and config go out at the top level of the reply, with "ok" added
        // beside them.
        return ok(m_paymentConfigs.value(key));
    }
    return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
}

}  // namespace brelvo::test
