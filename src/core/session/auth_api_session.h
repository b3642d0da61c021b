#pragma once

#include "exceptions/format_exception.h"
#include "utils/aws_credentials.h"
#include "utils/json_fields.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace brelvo {

// A reply of the sign-in service that cannot be read: not JSON, not an object, or a required key
// missing or of the wrong kind. Never shows what the reply held.
class AuthApiFormatException : public FormatException {
public:
    using FormatException::FormatException;
};

// Temporary cloud credentials as the sign-in service hands them out.
struct AwsVendedCredentials {
    QString accessKeyId;
    QString secretAccessKey;
    QString sessionToken;
    QDateTime expiresAt;
    std::optional<QString> scopedToSiteId;   // the site they are limited to, when the service scoped them

    AwsCredentials toAwsCredentials() const;
    bool operator==(const AwsVendedCredentials&) const = default;
};

// The signed-in session that the credential provider holds and stores.
struct AuthApiSession {
    QString refreshToken;
    QString sessionId;
    QDateTime sessionExpiresAt;
    bool remembered = false;
    AwsVendedCredentials credentials;
    std::optional<QJsonObject> user;
    std::optional<QJsonObject> settings;
    // The operator flag as the service last stated it. Only the session carries it, so the
    // flag cannot be granted by editing a device preference.
    bool admin = false;

    // The stored form: keys in a fixed order, "admin" last.
    QByteArray toJson() const;
    // Throws AuthApiFormatException for a missing or mistyped required key; a missing "admin"
    // reads as false, so sessions stored before it existed still load.
    static AuthApiSession fromJson(const QJsonObject& json);
    // From a login-type reply of the service.
    static AuthApiSession fromAuthResponse(const QJsonObject& reply);

    bool operator==(const AuthApiSession&) const = default;
};

struct AuthApiLoginResult {
    AuthApiSession session;
    bool admin = false;
    std::optional<QJsonObject> user;

    static AuthApiLoginResult fromReply(const QJsonObject& reply);
};

struct AuthApiSignupResult {
    AuthApiLoginResult login;
    QString accountId;
    QString siteId;
};

struct SigninCodeResult {
    bool exists = false;
    std::optional<AuthApiLoginResult> login;   // only when exists
};

enum class SigninMethod { password, none, code };

struct IdentityChangeResult {
    bool refreshRequired = false;
};

struct PaymentConfigResult {
    std::optional<QString> apiType;
    std::optional<QJsonObject> config;
};

namespace authjson {
// The fields of the service's replies and of the stored form; a failure is an
// AuthApiFormatException naming the key, never its value.
JsonFields authFields(const QJsonObject& json);
QString isoInstant(const QDateTime& at);
}  // namespace authjson

}  // namespace brelvo
