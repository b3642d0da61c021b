#pragma once

// The sign-in service as the application sees it over the wire: sessions with temporary cloud
// credentials and the settings map, renewals, sign-out and the account operations. It can be
// told to refuse, to stay silent, to declare sessions invalid, to garble its replies or to hold
// them until the test releases them. Every test that needs a signed-in session uses it.

#include "http_fake.h"

#include "base/clock.h"
#include "utils/aws_credentials.h"

#include <QHash>
#include <QJsonObject>
#include <QStringList>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brelvo::test {

class FakeSignInService : public HttpFake {
public:
    enum class Behaviour {
        Answer,           // the service's own answer
        Refuse,           // "ok" false with the refusal code and message
        TimeOut,          // never answers
        SessionInvalid,   // status 401, code "SESSION_INVALID"
        Garble,           // an HTML error page
    };

    // Credential expiry is counted on `clock`, the same clock the code under test reads.
    explicit FakeSignInService(Clock& clock = Clock::system());
    ~FakeSignInService() override;

    // The base address to give the client: it ends in "/".
    QString baseAddress() const;

    // Returns the new user's id.
    QString addUser(const QString& identifier, const QString& password, bool admin = false);
    void setAdmin(const QString& identifier, bool admin);
    void setSettings(std::optional<QJsonObject> settings) { m_settings = std::move(settings); }
    static QJsonObject fullSettings();   // every required key present
    void setCredentialLifetime(std::chrono::seconds lifetime) { m_credentialLifetime = lifetime; }
    void setRotateRefreshTokens(bool rotate) { m_rotate = rotate; }
    // The code of the purposes "signin" and "reset"; "verify" (an e-mail change) takes the
    // 4-digit one and refuses this.
    QString otpCode() const { return QStringLiteral("246810"); }
    QString verifyCode() const { return QStringLiteral("4826"); }
    QString addLinkToken(const QString& identifier, const QString& siteId);
    // What "/auth/payment-config" answers for the register, as a "set" from a till would leave it.
    void setPaymentConfig(const QString& siteId, const QString& registerId, const QString& apiType,
                          const QJsonObject& config);

    // `path` as the operation names it ("/auth/refresh"); an empty path means every operation.
    void setBehaviour(Behaviour behaviour, const QString& path = {});
    void setRefusal(const QString& code, const QString& message);
    void setInvalidReason(std::optional<QString> reason) { m_invalidReason = std::move(reason); }
    // The next request to `path` gets exactly this answer, whatever the behaviour.
    void answerNext(const QString& path, int status, const QByteArray& body);

    // Replies to `path` are worked out at once but sent only when released.
    void holdReplies(const QString& path) { m_holdPaths.insert(path); }
    int heldReplies() const { return static_cast<int>(m_held.size()); }
    void releaseHeld();

    // The session stops being valid, as when it is signed out on another device.
    void revoke(const QString& refreshToken)
    {
        m_sessions.remove(refreshToken);
        sessionsChanged();
    }
    // The live sessions (by refresh token: the user's id, the session's id, whether it is
    // remembered), so that a service standing in for the next run knows what this one handed out,
    // as a real sign-in service keeps its sessions across a restart. `onSessionsChanged` runs
    // after each change.
    QJsonObject sessions() const;
    void keepSessions(const QJsonObject& sessions);
    void onSessionsChanged(std::function<void()> changed) { m_sessionsChanged = std::move(changed); }
    bool isLive(const QString& refreshToken) const { return m_sessions.contains(refreshToken); }

    // The temporary credentials it handed out under `accessKeyId` and the sites their session
    // may reach (the one it is scoped to, else the user's), for a signed service to check against.
    struct Issued {
        AwsCredentials credentials;
        QStringList sites;
    };
    std::optional<Issued> issued(const QString& accessKeyId) const;

    int callsTo(const QString& path) const;
    QList<RecordedRequest> callsOf(const QString& path) const;
    // Every password, refresh token, secret key and session token it has seen or handed out.
    QStringList secrets() const { return m_secrets; }

private:
    struct User {
        QString id;
        QString identifier;
        QString password;
        bool admin = false;
    };
    struct Session {
        QString userId;
        QString sessionId;
        bool remembered = false;
    };
    struct Held;

    void serve(const QString& path, const QHttpServerRequest& request, QHttpServerResponder&& responder);
    QHttpServerResponse answer(const QString& path, const QJsonObject& body);
    QJsonObject issue(const User& user, bool remembered, const std::optional<QString>& siteId,
                      const QString& sessionId = {});
    const User* userByIdentifier(const QString& identifier) const;
    const User* userOfToken(const QString& refreshToken) const;
    QString token(const QString& prefix, int length);
    void sessionsChanged() const
    {
        if (m_sessionsChanged)
            m_sessionsChanged();
    }

    Clock& m_clock;
    QList<User> m_users;
    QHash<QString, Session> m_sessions;                        // by refresh token
    std::function<void()> m_sessionsChanged;
    QHash<QString, std::pair<QString, QString>> m_linkTokens;  // token → identifier, site
    QHash<QString, QString> m_slugs;                            // slug → site
    QHash<QString, QJsonObject> m_paymentConfigs;               // site/register → config
    std::optional<QJsonObject> m_settings = fullSettings();
    std::chrono::seconds m_credentialLifetime{3600};
    bool m_rotate = true;
    Behaviour m_behaviour = Behaviour::Answer;
    QHash<QString, Behaviour> m_pathBehaviour;
    QString m_refusalCode = QStringLiteral("REFUSED");
    QString m_refusalMessage = QStringLiteral("The service refused");
    std::optional<QString> m_invalidReason = QStringLiteral("revoked");
    QHash<QString, std::deque<std::pair<int, QByteArray>>> m_scripted;
    QSet<QString> m_holdPaths;
    std::vector<std::unique_ptr<Held>> m_held;
    std::vector<std::unique_ptr<QHttpServerResponder>> m_silent;
    QStringList m_secrets;
    QHash<QString, Issued> m_issued;  // by access key id
    quint64 m_counter = 0;
};

}  // namespace brelvo::test
