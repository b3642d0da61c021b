#pragma once

// What the online screens' cloud tests share: a signed-in manager "Sam" of site "s1" (account
// "a1"). The site item is in a table of DynamoDB Local of its own, the storefront profile in
// another behind a relay the test can script, and the site's data items (delivery and payment
// settings) in a third; the fake sign-in service holds the web addresses.

#include "dynamo_table.h"
#include "features/settings/site_cloud.h"
#include "http_relay.h"
#include "local_cloud.h"
#include "session/session_fixture.h"
#include "signed_in_session.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "core/clients/cloud_table.h"
#include "core/session/auth_providers.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_user.h"
#include "features/settings/data/pub_remote_repository.h"
#include "utils/decimal_document_client.h"
#include "utils/dynamo_attributes.h"

#include <QTimeZone>

namespace brelvo::test {

class OnlineShop {
protected:
    explicit OnlineShop(std::vector<Override> more = {})
    {
        session.clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        session.signIn();
        AppUser user;
        user.id = "u1";
        user.name = "Sam";
        std::vector<Override> overrides{
            clockProvider.overrideWithValue(lent(static_cast<Clock*>(&session.clock))),
            awsCredentialProviderProvider.overrideWithValue(lent(&session.provider)),
            authApiClientProvider.overrideWithValue(lent(&session.api)),
            currentUserProvider.overrideWithValue(std::optional<AppUser>(user)),
            devicePreferencesProvider.overrideWithValue(lent(&device.preferences)),
            siteRemoteRepositoryProvider.overrideWithValue(sites.sites),
            // Read through the application's repository: a blocking read would run other work
            // while the provider is still being built.
            currentSiteStreamProvider.overrideWith([this](Ref&, StreamSink<std::optional<Site>> sink) -> QCoro::Task<void> {
                sink.add(co_await sites.sites->fetchSite("a1", "s1"));
            }),
            currentSiteProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<std::optional<Site>> { co_return co_await sites.sites->fetchSite("a1", "s1"); }),
            pubRemoteRepositoryProvider.overrideWith([this](Ref& ref) {
                return std::make_unique<PubRemoteRepository>(DecimalDocumentClient(localDynamoClient(relay.url())),
                                                             [this] { return pubTable.name(); },
                                                             ref.watch(currentSiteIdProvider));
            }),
            dynamoServiceProvider.overrideWith([this](Ref&) {
                return DynamoService(localDynamoClient(dataTable.endpoint()), [name = dataTable.name()] { return name; },
                                     session.clock);
            })};
        for (Override& extra : more)
            overrides.push_back(std::move(extra));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        userKept = container->listen(currentUserProvider, [](const auto&) {});
        streamKept = container->listen(currentSiteStreamProvider, [](const auto&) {});
        waitUntil([&] { return container->read(currentUserProvider).hasValue(); });
    }

    // "Harbour Cafe", taking no online orders unless `features` says so.
    void seedSite(QList<SiteFeature> features, QList<Category> categories = {})
    {
        Site site;
        site.accountId = "a1";
        site.id = "s1";
        site.name = "Harbour Cafe";
        site.created = "2026-01-05T08:00:00";
        site.ver = 3;
        site.enabledFeatures.removeAll(SiteFeature::onlineCheckout);
        for (const SiteFeature feature : features)
            if (!site.enabledFeatures.contains(feature))
                site.enabledFeatures.append(feature);
        site.categories = std::move(categories);
        sites.seed(SiteRemoteRepository::toDdb(site));
    }
    std::optional<Site> storedSite() const { return sites.stored("a1", "s1"); }
    // The storefront profile straight from its table, in plain form; empty when there is none.
    QJsonObject storedPub() const
    {
        const std::optional<QJsonObject> item = pubTable.item("SITE#s1", "PUB");
        return item ? ddbToJson(*item) : QJsonObject();
    }
    void seedPub(const QJsonObject& plain) const
    {
        QJsonObject item = plain;
        item.insert("pk", "SITE#s1");
        item.insert("sk", "PUB");
        dynamoCall("PutItem", {{"TableName", pubTable.name()}, {"Item", jsonToDdb(item)}});
    }

    SignedInSession session;
    SessionDevice device{&session.clock};
    SiteCloud sites;
    TestTable pubTable;
    HttpRelay relay{pubTable.endpoint()};
    TestTable dataTable;
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription userKept;
    ProviderSubscription streamKept;
};

}  // namespace brelvo::test
