/*
 * Turns a sign-in session into JSON and back, and builds one from the sign-in service's reply. The
 * readers in authjson check each field's type and throw AuthApiFormatException at the first bad
 * one, so a caller gets a whole session or none. The reply and the saved form share the
 * credentials layout but place the session's id and expiry differently, hence two separate
 * readers. Times are held and written in UTC.
 */
#include "auth_api_session.h"

#include "utils/ordered_json.h"

namespace brelvo {

namespace authjson {

namespace {
// The message names the key and the expected type but not the value found, which may be a token. A
// bad session id reads: FormatException: "sessionId" must be a text.
[[noreturn]] void fail(const QString& key, const char* wanted)
{
    throw AuthApiFormatException(QStringLiteral("FormatException: \"%1\" must be %2").arg(key, wanted).toStdString());
}
}  // namespace

QString requiredString(const QJsonObject& json, const QString& key)
{
    // A missing key yields an undefined value, so missing, null and wrongly typed all fail alike.
    // An empty text passes.
    const QJsonValue value = json.value(key);
    if (!value.isString())
        fail(key, "a text");
    return value.toString();
}

std::optional<QString> optionalString(const QJsonObject& json, const QString& key)
{
    // Missing and null mean the same here, but a value of another type still fails rather than
    // counting as absent.
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        fail(key, "a text when present");
    return value.toString();
}

// `absent` is the answer for a missing or null key.
bool optionalBool(const QJsonObject& json, const QString& key, bool absent)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return absent;
    if (!value.isBool())
        fail(key, "a boolean when present");
    return value.toBool();
}

bool requiredBool(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (!value.isBool())
        fail(key, "a boolean");
    return value.toBool();
}

QJsonObject requiredObject(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (!value.isObject())
        fail(key, "an object");
    return value.toObject();
}

std::optional<QJsonObject> optionalObject(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isObject())
        fail(key, "an object when present");
    return value.toObject();
}

QDateTime requiredInstant(const QJsonObject& json, const QString& key)
{
    // A missing key already fails inside requiredString; text that is no date gives an invalid
    // time and fails below. 2026-03-01T09:30:00+13:00 comes out as 2026-02-28T20:30:00 UTC.
    const QDateTime at = QDateTime::fromString(requiredString(json, key), Qt::ISODateWithMs);
    if (!at.isValid())
        fail(key, "an ISO-8601 date-time");
    return at.toUTC();
}

QString isoInstant(const QDateTime& at)
{
    // Writes milliseconds and a closing Z, as in 2026-02-28T20:30:00.000Z, which requiredInstant
    // reads back to the same instant.
    return at.toUTC().toString(Qt::ISODateWithMs);
}

}  // namespace authjson

using namespace authjson;

namespace {

AwsVendedCredentials credentialsFrom(const QJsonObject& json)
{
    // The values fill the struct by position, so their order must match its members. Braces
    // evaluate from left to right, so the first bad field is the one reported.
    return {requiredString(json, QStringLiteral("accessKeyId")), requiredString(json, QStringLiteral("secretAccessKey")),
            requiredString(json, QStringLiteral("sessionToken")), requiredInstant(json, QStringLiteral("expiresAt")),
            optionalString(json, QStringLiteral("scopedToSiteId"))};
}

}  // namespace

AwsCredentials AwsVendedCredentials::toAwsCredentials() const
{
    return {accessKeyId, secretAccessKey, sessionToken, expiresAt};
}

QByteArray AuthApiSession::toJson() const
{
    // A missing site scope is written as an explicit null, while a missing user or settings leaves
    // its key out. The optional readers turn both back into an empty value.
    OrderedJsonObject vended;
    vended.insert(QStringLiteral("accessKeyId"), credentials.accessKeyId)
        .insert(QStringLiteral("secretAccessKey"), credentials.secretAccessKey)
        .insert(QStringLiteral("sessionToken"), credentials.sessionToken)
        .insert(QStringLiteral("expiresAt"), isoInstant(credentials.expiresAt))
        .insert(QStringLiteral("scopedToSiteId"),
                credentials.scopedToSiteId ? QJsonValue(*credentials.scopedToSiteId) : QJsonValue(QJsonValue::Null));
    OrderedJsonObject json;
    json.insert(QStringLiteral("refreshToken"), refreshToken)
        .insert(QStringLiteral("sessionId"), sessionId)
        .insert(QStringLiteral("sessionExpiresAt"), isoInstant(sessionExpiresAt))
        .insert(QStringLiteral("remembered"), remembered)
        .insert(QStringLiteral("credentials"), vended);
    if (user)
        json.insert(QStringLiteral("user"), *user);
    if (settings)
        json.insert(QStringLiteral("settings"), *settings);
    json.insert(QStringLiteral("admin"), admin);
    return json.toJson();
}

// Reads what toJson writes, so a key renamed in one must be renamed in the other.
AuthApiSession AuthApiSession::fromJson(const QJsonObject& json)
{
    AuthApiSession session;
    session.refreshToken = requiredString(json, QStringLiteral("refreshToken"));
    session.sessionId = requiredString(json, QStringLiteral("sessionId"));
    session.sessionExpiresAt = requiredInstant(json, QStringLiteral("sessionExpiresAt"));
    // Required here because toJson writes it every time; a reply may leave it out, and then it
    // counts as false.
    session.remembered = requiredBool(json, QStringLiteral("remembered"));
    session.credentials = credentialsFrom(requiredObject(json, QStringLiteral("credentials")));
    session.user = optionalObject(json, QStringLiteral("user"));
    session.settings = optionalObject(json, QStringLiteral("settings"));
    // Saved text without this key still loads, and the session is then not an admin's.
    session.admin = optionalBool(json, QStringLiteral("admin"), false);
    return session;
}

AuthApiSession AuthApiSession::fromAuthResponse(const QJsonObject& reply)
{
    // The reply nests the id and expiry under "session" and calls the expiry "expiresAt", where
    // the saved form has a top-level "sessionExpiresAt".
    const QJsonObject about = requiredObject(reply, QStringLiteral("session"));
    AuthApiSession session;
    session.sessionId = requiredString(about, QStringLiteral("sessionId"));
    session.sessionExpiresAt = requiredInstant(about, QStringLiteral("expiresAt"));
    session.remembered = optionalBool(about, QStringLiteral("remembered"), false);
    session.refreshToken = requiredString(reply, QStringLiteral("refreshToken"));
    session.credentials = credentialsFrom(requiredObject(reply, QStringLiteral("credentials")));
    session.user = optionalObject(reply, QStringLiteral("user"));
    session.settings = optionalObject(reply, QStringLiteral("settings"));
    session.admin = optionalBool(reply, QStringLiteral("admin"), false);
    return session;
}

AuthApiLoginResult AuthApiLoginResult::fromReply(const QJsonObject& reply)
{
    AuthApiSession session = AuthApiSession::fromAuthResponse(reply);
    // The admin flag and user are copied from the session just read, so they agree with it.
    return {session, session.admin, session.user};
}

}  // namespace brelvo
