/*
 * Reads and changes a site's card payment settings, and links or unlinks its Stripe account
 * through the pay service. Changes to the settings all pass through updateSettings, which writes
 * only to an item that exists already. Connecting and disconnecting both store a nonce item first:
 * connecting returns an address that carries the nonce in its state, disconnecting posts it to the
 * pay service. Neither of them writes the settings item here, so the new state shows only when it
 * is fetched again.
 */
#include "features/online/data/pay_config_repository.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "core/session/app_config.h"
#include "features/online/data/pay_config_providers.h"
#include "utils/double_extensions.h"
#include "utils/http_client.h"
#include "utils/ordered_json.h"

#include <QJsonArray>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

constexpr std::chrono::seconds kNonceLifetime{900};
constexpr std::chrono::seconds kDisconnectTimeout{20};

// The kinds a save may store. knownKindsSorted drops all others without an error, so a new kind
// has to be added here or its setting is lost on saving.
const QStringList& fulfilmentKinds()
{
    static const QStringList kinds{QStringLiteral("pickup"), QStringLiteral("delivery"), QStringLiteral("dineIn")};
    return kinds;
}

// A QSet has no fixed order; sorting makes equal sets store equal lists. The set {pickup, other,
// dineIn} gives dineIn, pickup.
QStringList knownKindsSorted(const QSet<QString>& kinds)
{
    QStringList kept;
    for (const QString& kind : kinds)
        if (fulfilmentKinds().contains(kind))
            kept.append(kind);
    std::sort(kept.begin(), kept.end());
    return kept;
}

// A list and not a string set, because DynamoDB refuses an empty set while an empty list is valid,
// and "no kinds" is a normal choice here.
QJsonObject textListValue(const QStringList& texts)
{
    QJsonArray list;
    for (const QString& text : texts)
        list.append(QJsonObject{{"S", text}});
    return QJsonObject{{"L", list}};
}

QJsonObject payKey(const QString& siteId, const QString& sk)
{
    return QJsonObject{{"pk", QJsonObject{{"S", QStringLiteral("SITE#") + siteId}}}, {"sk", QJsonObject{{"S", sk}}}};
}

}  // namespace

// The clock and the random source are held by reference and must outlive the repository. The
// settings come as a function, called anew for each connect or disconnect. A null `http` gets a
// client of its own.
PayConfigRepository::PayConfigRepository(DynamoService table, std::function<PaySettings()> settings, Clock& clock,
                                         RandomSource& random, std::shared_ptr<HttpClient> http)
    : m_table(std::move(table)),
      m_settings(std::move(settings)),
      m_clock(clock),
      m_random(random),
      m_http(http ? std::move(http) : std::make_shared<HttpClient>())
{
}

// Takes off one trailing slash, since the paths appended to the base begin with one.
QString PayConfigRepository::payApiBase(const PaySettings& settings)
{
    QString base = settings.payApiUrl;
    if (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

// Turns DynamoDB's typed attributes into plain values. Types not handled below, such as maps, are
// left out of the result.
QJsonObject PayConfigRepository::flatten(const QJsonObject& item)
{
    QJsonObject flat;
    for (auto it = item.begin(); it != item.end(); ++it) {
        const QJsonObject value = it.value().toObject();
        // A list is kept even when empty, so an emptied choice stays distinct from one never
        // stored. Members that are not text are skipped.
        if (value.contains("L")) {
            QJsonArray texts;
            for (const QJsonValue& member : value.value("L").toArray())
                if (member.toObject().value("S").isString())
                    texts.append(member.toObject().value("S"));
            flat.insert(it.key(), texts);
        } else if (value.value("S").isString()) {
            flat.insert(it.key(), value.value("S"));
        } else if (value.value("N").isString()) {
            // Numbers travel as text and stay so: {"N": "1.5"} becomes the string "1.5", not a
            // JSON number.
            flat.insert(it.key(), value.value("N"));
        } else if (value.value("BOOL").isBool()) {
            flat.insert(it.key(), value.value("BOOL"));
        }
    }
    return flat;
}

QCoro::Task<std::optional<PayConfig>> PayConfigRepository::fetch(QString siteId)
{
    const std::optional<QJsonObject> item =
        co_await m_table.fetchItem(QStringLiteral("SITE#") + siteId, QStringLiteral("PAYCFG"), true);
    if (!item)
        co_return std::nullopt;
    co_return PayConfig::fromMap(flatten(*item));
}

// The expression names just the attributes to set, so the rest of the item stays as the table has
// it.
QCoro::Task<void> PayConfigRepository::updateSettings(QString siteId, QString expression, QJsonObject values)
{
    // Only ever an update of the item the pay service made: a shop that never connected gets
    // the table's condition failure and no half-made item.
    const QJsonObject request{{"TableName", m_table.tableName()},
                              {"Key", payKey(siteId, QStringLiteral("PAYCFG"))},
                              {"UpdateExpression", expression},
                              {"ConditionExpression", QStringLiteral("attribute_exists(sk)")},
                              {"ExpressionAttributeValues", values}};
    co_await m_table.sendOnce(QStringLiteral("UpdateItem"), request);
}

// Replaces the whole list, dineIn included: a caller that changes only pickup or delivery must
// pass dineIn along, or it undoes what updateTablePay stored.
QCoro::Task<void> PayConfigRepository::updatePrepayFor(QString siteId, QSet<QString> kinds)
{
    co_await updateSettings(siteId, QStringLiteral("SET prepayFor = :p"),
                            QJsonObject{{":p", textListValue(knownKindsSorted(kinds))}});
}

// Sets both lists in one write, so dineIn never ends up in both. From {pickup, dineIn}, counter
// stores prepay [pickup] and counter-only [dineIn]; whenOrdering stores [dineIn, pickup] and an
// empty list; any other choice stores [pickup] and an empty list. The kinds other than dineIn are
// written back as passed in, so `currentPrepayFor` must be what the item holds now.
QCoro::Task<void> PayConfigRepository::updateTablePay(QString siteId, TablePay choice, QSet<QString> currentPrepayFor)
{
    QSet<QString> prepay = currentPrepayFor;
    prepay.remove(QStringLiteral("dineIn"));
    if (choice == TablePay::whenOrdering)
        prepay.insert(QStringLiteral("dineIn"));
    const QStringList counter = choice == TablePay::counter ? QStringList{QStringLiteral("dineIn")} : QStringList{};
    co_await updateSettings(siteId, QStringLiteral("SET prepayFor = :p, counterOnlyFor = :c"),
                            QJsonObject{{":p", textListValue(knownKindsSorted(prepay))}, {":c", textListValue(counter)}});
}

QCoro::Task<void> PayConfigRepository::updateCardFee(QString siteId, bool on, double pct)
{
    // The limit itself is accepted and 0 is not. With the fee off the range is not checked, yet
    // the percentage is still written.
    if (on && !(std::isfinite(pct) && pct > 0 && pct <= kMaxFeePct))
        throw PayConnectException(QStringLiteral("Enter a card fee between 0 and %1%.").arg(kMaxFeePct, 0, 'f', 0));
    co_await updateSettings(siteId, QStringLiteral("SET feeOn = :on, feePct = :pct"),
                            QJsonObject{{":on", QJsonObject{{"BOOL", on}}}, {":pct", QJsonObject{{"N", plainDecimal(pct)}}}});
}

QCoro::Task<QString> PayConfigRepository::mintNonce(QString op, QString siteId, std::optional<QString> userId)
{
    // 12 bytes make exactly 16 characters. The URL alphabet adds only '-' and '_' to letters and
    // digits, so a nonce never contains the '.' that joins it to the site id in the state.
    const QString nonce =
        QString::fromLatin1(m_random.bytes(12).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    // In seconds, the unit DynamoDB's time to live works with: at 1700000000000 ms the value is
    // 1700000900, 15 minutes ahead.
    const qint64 ttl = m_clock.nowUtc().addSecs(kNonceLifetime.count()).toMSecsSinceEpoch() / 1000;
    QJsonObject item = payKey(siteId, QStringLiteral("CONNECT_STATE#") + nonce);
    item.insert("used", QJsonObject{{"BOOL", false}});
    // Records which of the two actions the nonce was made for.
    item.insert("op", QJsonObject{{"S", op}});
    item.insert("userId", QJsonObject{{"S", userId && !userId->isEmpty() ? *userId : QStringLiteral("unknown")}});
    item.insert("ttl", QJsonObject{{"N", QString::number(ttl)}});
    // A fresh nonce never meets an item; the condition keeps a repeat from ever resetting a
    // state value the pay service already used.
    co_await m_table.putItemIf(item, QStringLiteral("attribute_not_exists(sk)"), QJsonObject{});
    co_return nonce;
}

QCoro::Task<QString> PayConfigRepository::buildConnectUrl(QString siteId, std::optional<QString> userId)
{
    // One copy serves the whole call, so the values checked here are the ones that end up in the
    // address.
    const PaySettings settings = m_settings();
    if (!isConfigured(settings))
        throw PayConnectException(QStringLiteral("Online payments are not configured for this build."));
    // Awaited before the address is put together, so the caller never holds a state whose item is
    // not stored yet.
    const QString nonce = co_await mintNonce(QStringLiteral("connect"), siteId, userId);
    const QList<QPair<QString, QString>> query{
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("client_id"), settings.stripeClientId},
        {QStringLiteral("scope"), QStringLiteral("read_write")},
        {QStringLiteral("state"), siteId + u'.' + nonce},
        {QStringLiteral("redirect_uri"), payApiBase(settings) + QStringLiteral("/connect/callback")},
    };
    // Each value is escaped down to letters, digits and "-._~", so the ':' and '/' of the redirect
    // address cannot break up the query. The names are plain and need no escaping.
    QStringList pairs;
    for (const auto& [name, value] : query)
        pairs.append(name + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    co_return QString::fromLatin1(connectAuthorizeUrl) + u'?' + pairs.join(u'&');
}

QCoro::Task<void> PayConfigRepository::disconnect(QString siteId, std::optional<QString> userId)
{
    const PaySettings settings = m_settings();
    if (!isConfigured(settings))
        throw PayConnectException(QStringLiteral("Online payments are not configured."));
    const QString nonce = co_await mintNonce(QStringLiteral("disconnect"), siteId, userId);
    const QUrl address(payApiBase(settings) + QStringLiteral("/connect/disconnect"));
    const QString unreachable =
        QStringLiteral("Could not reach Brelvo to disconnect. Check your connection and try again.");
    if (!address.isValid() || address.scheme().isEmpty())
        throw PayConnectException(unreachable);
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QByteArray body = OrderedJsonObject().insert(QStringLiteral("siteId"), siteId).insert(QStringLiteral("nonce"), nonce).toJson();
    std::optional<HttpResponse> response;
    // A transport failure leaves `response` empty and becomes the shop's message below; other
    // exceptions pass through.
    try {
        response = co_await m_http->send(request, QByteArrayLiteral("POST"), body, kDisconnectTimeout, m_clock);
    } catch (const TransportException&) {
    }
    if (!response)
        throw PayConnectException(unreachable);
    // Only 200 counts as done; another success status such as 204 is reported as a failure too.
    if (response->status != 200)
        throw PayConnectException(QStringLiteral("Could not disconnect Stripe. Please try again."));
}

const Provider<PayConfigRepository> payConfigRepositoryProvider{[](Ref& ref) {
    AwsCredentialProvider* credentials = boundCredentialProvider(ref);
    // The lambda keeps the bare credentials pointer, which must stay valid as long as the
    // repository. AppConfig is built inside it, at each call, and not once with the repository.
    return std::make_unique<PayConfigRepository>(
        ref.watch(dynamoServiceProvider),
        [credentials] {
            const AppConfig config(credentials);
            return PaySettings{config.payApiUrl(), config.stripeClientId()};
        },
        ref.read(clockProvider));
}};

const FutureProviderFamily<std::optional<PayConfig>, QString> sitePayConfigProvider{
    AutoDispose, [](Ref& ref, const QString& siteId) -> QCoro::Task<std::optional<PayConfig>> {
        // Answered before the repository is asked for: an empty id would otherwise read the key
        // "SITE#", which belongs to no site.
        if (siteId.isEmpty())
            co_return std::nullopt;
        PayConfigRepository& repository = ref.watch(payConfigRepositoryProvider);
        co_return co_await repository.fetch(siteId);
    }};

}  // namespace brelvo
