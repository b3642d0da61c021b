#include "auth_api_session.h"

#include "utils/ordered_json.h"

namespace brelvo {

namespace authjson {

namespace {
[[noreturn]] void failAuthField(const QString& key, const QString& wanted)
{
    throw AuthApiFormatException(QStringLiteral("FormatException: \"%1\" must be %2").arg(key, wanted));
}
}  // namespace

JsonFields authFields(const QJsonObject& json)
{
    return JsonFields(json, {.fail = failAuthField});
}

QString isoInstant(const QDateTime& at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

}  // namespace authjson

using namespace authjson;

namespace {

AwsVendedCredentials credentialsFrom(const QJsonObject& json)
{
    const JsonFields fields = authFields(json);
    return {fields.required<QString>(QStringLiteral("accessKeyId")),
            fields.required<QString>(QStringLiteral("secretAccessKey")),
            fields.required<QString>(QStringLiteral("sessionToken")), fields.requiredInstant(QStringLiteral("expiresAt")),
            fields.optional<QString>(QStringLiteral("scopedToSiteId"))};
}

// The members the stored form and the service's replies spell alike, read last in both.
void readSharedMembers(const JsonFields& fields, AuthApiSession& session)
{
    session.credentials = credentialsFrom(fields.required<QJsonObject>(QStringLiteral("credentials")));
    session.user = fields.optional<QJsonObject>(QStringLiteral("user"));
    session.settings = fields.optional<QJsonObject>(QStringLiteral("settings"));
    session.admin = fields.valueOr(QStringLiteral("admin"), false);
}

}  // namespace

AwsCredentials AwsVendedCredentials::toAwsCredentials() const
{
    return {accessKeyId, secretAccessKey, sessionToken, expiresAt};
}

QByteArray AuthApiSession::toJson() const
{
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

AuthApiSession AuthApiSession::fromJson(const QJsonObject& json)
{
    const JsonFields fields = authFields(json);
    AuthApiSession session;
    session.refreshToken = fields.required<QString>(QStringLiteral("refreshToken"));
    session.sessionId = fields.required<QString>(QStringLiteral("sessionId"));
    session.sessionExpiresAt = fields.requiredInstant(QStringLiteral("sessionExpiresAt"));
    session.remembered = fields.required<bool>(QStringLiteral("remembered"));
    readSharedMembers(fields, session);
    return session;
}

AuthApiSession AuthApiSession::fromAuthResponse(const QJsonObject& reply)
{
    const JsonFields fields = authFields(reply);
    const JsonFields about = authFields(fields.required<QJsonObject>(QStringLiteral("session")));
    AuthApiSession session;
    session.sessionId = about.required<QString>(QStringLiteral("sessionId"));
    session.sessionExpiresAt = about.requiredInstant(QStringLiteral("expiresAt"));
    session.remembered = about.valueOr(QStringLiteral("remembered"), false);
    session.refreshToken = fields.required<QString>(QStringLiteral("refreshToken"));
    readSharedMembers(fields, session);
    return session;
}

AuthApiLoginResult AuthApiLoginResult::fromReply(const QJsonObject& reply)
{
    AuthApiSession session = AuthApiSession::fromAuthResponse(reply);
    return {session, session.admin, session.user};
}

}  // namespace brelvo
