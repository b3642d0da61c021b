#pragma once

// The operator console against DynamoDB Local (behind a relay the tests script), moto_server for
// backups and the fake sign-in service, the operator signed in with the administrator flag.

#include "dynamo_table.h"
#include "fake_clock.h"
#include "http_relay.h"
#include "local_cloud.h"
#include "moto_bucket.h"
#include "recording_audit.h"
#include "run_task.h"
#include "signed_in_session.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "core/audit/audit_service.h"
#include "core/clients/cloud_table.h"
#include "core/session/auth_providers.h"
#include "core/session/current_session.h"
#include "core/session/current_user.h"
#include "features/admin/data/admin_users_repository.h"
#include "features/admin/data/site_activity_repository.h"
#include "features/auth/data/user_lookup_service.h"
#include "features/settings/data/site_cleanup_repository.h"
#include "features/settings/data/site_remote_repository.h"
#include "routing/app_route_table.h"
#include "routing/app_router_provider.h"
#include "routing/router.h"
#include "utils/decimal_document_client.h"
#include "utils/dynamo_attributes.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTest>

#include <memory>

namespace brelvo::test {

// Wraps a borrowed object in a shared_ptr whose deleter does nothing, for providers that want
// shared ownership of something the console holds by value. The pointer keeps nothing alive:
// whoever holds it must be gone before the object is.
template <typename T>
std::shared_ptr<T> lentToConsole(T* object)
{
    return std::shared_ptr<T>(object, [](T*) {});
}

// DynamoDB names the operation in this header, for example DynamoDB_20120810.PutItem. The whole
// value is compared, so "PutItem" does not also match a longer operation name.
inline bool isDynamoCall(const RecordedRequest& request, const char* operation)
{
    return request.header("X-Amz-Target") == QByteArray("DynamoDB_20120810.") + operation;
}

// Lambdas in open() and in siteTable capture `this`, so a console must stay where it was made and
// not be copied or moved.
struct AdminConsole {
    AdminConsole()
    {
        // The flag is set on the identifier before signIn, so that the session begins as an
        // administrator's.
        session.service.setAdmin(session.identifier, true);
        session.signIn();
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        // A fixed moment, so that texts and filters depending on today or this month give the same
        // result on any run.
        clock.setNow(QDateTime(QDate(2026, 1, 20), QTime(10, 0), QTimeZone("Pacific/Auckland")));
        operatorUser.id = QStringLiteral("op1");
        operatorUser.email = QStringLiteral("ops@brelvo.nz");
    }

    // Makes a fresh container on each call and destroys the one before, so a reference from an
    // earlier call no longer holds. Most overrides are factories that run when a service is first
    // wanted: they read relay, clock and pageCap at that time, not here.
    ProviderContainer& open()
    {
        // Captures only `this` and is copied into each factory, so it stays good after open() has
        // returned.
        const auto tableName = [this] { return table.name(); };
        std::vector<Override> overrides{
            authApiClientProvider.overrideWithValue(lentToConsole(&session.api)),
            awsCredentialProviderProvider.overrideWithValue(lentToConsole(&session.provider)),
            clockProvider.overrideWithValue(lentToConsole<Clock>(&clock)),
            auditServiceProvider.overrideWithValue(lentToConsole<AuditService>(&audit)),
            dynamoServiceProvider.overrideWith([this, tableName](Ref&) {
                return std::make_unique<DynamoService>(localDynamoClient(relay.url()), tableName, clock);
            }),
            documentClientProvider.overrideWith(
                [this](Ref&) { return std::make_unique<DecimalDocumentClient>(localDynamoClient(relay.url())); }),
            siteRemoteRepositoryProvider.overrideWithValue(sites),
            adminUsersRepositoryProvider.overrideWith([this, tableName](Ref&) {
                // pageCap is read as the repository is built; a test that lowers it must do so
                // before anything asks for the user directory.
                return std::make_unique<AdminUsersRepository>(DecimalDocumentClient(localDynamoClient(relay.url())),
                                                              tableName, session.api, &session.provider, clock,
                                                              pageCap);
            }),
            siteActivityRepositoryProvider.overrideWith([this, tableName](Ref&) {
                return std::make_unique<SiteActivityRepository>(DecimalDocumentClient(localDynamoClient(relay.url())),
                                                                tableName);
            }),
            userLookupServiceProvider.overrideWith(
                [this, tableName](Ref&) { return std::make_unique<UserLookupService>(documents, tableName, clock); }),
            siteCleanupRepositoryProvider.overrideWith([this, tableName](Ref&) {
                return std::make_unique<SiteCleanupRepository>(
                    DynamoService(localDynamoClient(relay.url()), tableName),
                    SiteCleanupRepository::Storage{[this] { return bucket.client(); }, [this] { return bucket.name(); }},
                    SiteCleanupRepository::SlugRelease{}, clock);
            }),
            appRouterProvider.overrideWithValue(lentToConsole(&router)),
            currentUserProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<std::optional<AppUser>> { co_return std::optional<AppUser>(operatorUser); }),
            currentUserIsAdminProvider.overrideWithValue(true),
        };
        // The overrides are moved in, and assigning here is what ends a previous container.
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        return *container;
    }

    void put(const QJsonObject& item) const
    {
        // documentToDdb turns plain JSON into DynamoDB's typed attributes, so tests can write
        // items as ordinary objects.
        dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", documentToDdb(item)}});
    }
    // Goes through the repository's own toDdb, so a seeded site has the same keys and attributes
    // as one the application saved.
    void putSite(const QString& accountId, const QString& siteId, const QString& name, const QString& created,
                 SiteFeature primary = SiteFeature::pos) const
    {
        Site site;
        site.accountId = accountId;
        site.id = siteId;
        site.name = name;
        site.created = created;
        // Seeded as a first version, the number that the creation test also expects of a newly
        // made site.
        site.ver = 1;
        site.primaryFeature = primary;
        dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", SiteRemoteRepository::toDdb(site)}});
    }
    // Writes the user's item and, if an email is given, a second item that leads from the address
    // to the user. Without the second, a lookup by email does not find the user.
    void putUser(const QString& id, const QString& first, const QString& created, const QJsonArray& sites = {},
                 const QString& email = {}) const
    {
        // gsi1_pk puts the user in the directory index, and gsi1_sk is the day alone:
        // "2026-01-05T08:30:00+13:00" gives "2026-01-05".
        QJsonObject user{{"pk", "USER#" + id}, {"sk", "USER#" + id}, {"fName", first}, {"created", created},
                         {"gsi1_pk", "USER"}, {"gsi1_sk", created.left(10)}};
        // An empty list is left out altogether, so a user without sites has no `sites` attribute.
        if (!sites.isEmpty())
            user.insert("sites", sites);
        put(user);
        if (!email.isEmpty())
            put({{"pk", "EMAIL#" + email}, {"sk", "USER#" + id}, {"gsi1_pk", "EMAIL"}, {"gsi1_sk", "USER#" + id}});
    }
    // The items under a partition whose sort key begins with `prefix`.
    QList<QJsonObject> itemsUnder(const QString& pk, const QString& prefix) const
    {
        // One Query call, read as one page; begins_with compares the sort key, so "PRODUCT#"
        // leaves the partition's other kinds of item out.
        const QJsonObject answer = dynamoCall(
            "Query", {{"TableName", table.name()},
                      {"KeyConditionExpression", "pk = :pk AND begins_with(sk, :sk)"},
                      {"ExpressionAttributeValues", documentToDdb({{":pk", pk}, {":sk", prefix}})}});
        QList<QJsonObject> items;
        for (const QJsonValue& item : answer.value("Items").toArray())
            items.append(decimalMap(ddbToDocument(item.toObject())));
        return items;
    }
    // Gives nullopt for an absent item, so the same call can show that something was written or
    // that it was removed.
    std::optional<QJsonObject> stored(const QString& pk, const QString& sk) const
    {
        const auto item = table.item(pk, sk);
        if (!item)
            return std::nullopt;
        return decimalMap(ddbToDocument(*item));
    }
    // Runs the event loop for the given time, so timers, queued signals and repaints happen, which
    // a plain sleep would hold up.
    static void settle(int ms = 30) { QTest::qWait(ms); }

    // Members are built from the top down and destroyed from the bottom up, so the order below
    // matters: the relay needs the table's endpoint, and the clients need the relay's address.
    SignedInSession session;
    TestTable table;
    HttpRelay relay{table.endpoint()};
    MotoBucket bucket{"brelvo-admin"};
    FakeClock clock;
    DecimalDocumentClient documents{localDynamoClient(relay.url())};
    DynamoService siteTable{localDynamoClient(relay.url()), [this] { return table.name(); }, clock};
    // Shared with the container as a value, so a test calling `sites` uses the very repository the
    // screens use.
    std::shared_ptr<SiteRemoteRepository> sites = std::make_shared<SiteRemoteRepository>(siteTable);
    RecordingAudit audit;
    Router router{appRouteTable(), RedirectFunction{}, notFoundScreen, QStringLiteral("/admin")};
    AppUser operatorUser;
    int pageCap = AdminUsersRepository::kDefaultPageCap;
    // Declared last so that it is destroyed first, while the session, clock, audit and router its
    // services point to still exist.
    std::unique_ptr<ProviderContainer> container;
};

}  // namespace brelvo::test
