/*
 * Checks the public profile of a site from its map form up to the service that edits it: which
 * changes are refused, how a web address is claimed and released around a write, and what happens
 * when another writer gets in between. The service writes through a relay that records requests
 * and can interfere with them, while the tests seed and read the same table directly, so their own
 * traffic is neither counted nor disturbed. The sign-in service is a fake that keeps the slugs,
 * and logos live in a moto_server bucket.
 */
#include "dynamo_table.h"
#include "http_relay.h"
#include "local_cloud.h"
#include "peers.h"
#include "run_task.h"
#include "session/session_fixture.h"
#include "signed_in_session.h"

#include "core/session/auth_providers.h"
#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "core/session/current_user.h"
#include "base/di/provider_container.h"
#include "exceptions/format_exception.h"
#include "exceptions/session_exceptions.h"
#include "features/settings/data/pub_remote_repository.h"
#include "features/settings/services/pub_media_service.h"
#include "features/settings/services/pub_profile_provider.h"
#include "features/settings/services/pub_service.h"
#include "utils/decimal_document_client.h"

#include <QJsonArray>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

TEST(PubProfileTest, KeepsWhatItDoesNotNameAndReadsTheStoredForms)
{
    // One item with the awkward forms together: a numeric postcode, a way of fulfilment that is
    // not offered, an hoursCfg of the wrong type and a "theme" the profile has no field for.
    const QJsonObject stored{{"pk", "SITE#s1"},
                             {"sk", "PUB"},
                             {"tagline", "Flat whites by the water"},
                             {"addr", QJsonObject{{"line1", "1 Quay St"}, {"postcode", 1010}}},
                             {"listed", true},
                             {"fulfilment", QJsonArray{"delivery", "dine-in"}},
                             {"hoursCfg", "not a map"},
                             {"theme", QJsonObject{{"font", "serif"}}},
                             {"updAt", "2026-03-02T09:00:00.000+13:00"}};
    const PubProfile profile = PubProfile::fromMap(stored);
    EXPECT_EQ(profile.addr->postcode, "1010");
    EXPECT_FALSE(profile.hoursCfg);
    EXPECT_EQ(profile.offeredFulfilment(), QSet<QString>{"delivery"});
    EXPECT_EQ(profile.extra, (QJsonObject{{"theme", QJsonObject{{"font", "serif"}}}}));
    // Writing back gives the stored map with four differences: the two table keys are gone, the
    // unreadable hoursCfg is dropped, and the postcode is now text. "dine-in" stays in the list
    // although offeredFulfilment leaves it out, and theme comes back from extra.
    QJsonObject written = stored;
    written.remove("pk");
    written.remove("sk");
    written.remove("hoursCfg");
    written.insert("addr", QJsonObject{{"line1", "1 Quay St"}, {"postcode", "1010"}});
    EXPECT_EQ(profile.toMap(), written);
    EXPECT_TRUE(profile.toString().startsWith("PubProfile(tagline: Flat whites by the water, blurb: null,"));

    EXPECT_EQ(PubProfile{}.toMap(), (QJsonObject{{"listed", false}}));
    // When no known way is left, whether the list is empty or holds only "dine-in", both pickup
    // and delivery count as offered.
    for (const QJsonArray& ways : {QJsonArray{"dine-in"}, QJsonArray{}})
        EXPECT_EQ(PubProfile::fromMap({{"fulfilment", ways}}).offeredFulfilment(),
                  (QSet<QString>{"pickup", "delivery"}));
    // A wrong type in these three fields throws, whereas the hoursCfg above was read as missing.
    EXPECT_THROW(PubProfile::fromMap({{"addr", "1 Quay St"}}), FormatException);
    EXPECT_THROW(PubProfile::fromMap({{"listed", "yes"}}), FormatException);
    EXPECT_THROW(PubProfile::fromMap({{"fulfilment", "pickup"}}), FormatException);
}

// The profile item of site "s1" on DynamoDB Local behind a relay, the fake sign-in service
// holding the slugs, and a signed-in user.
class PubServiceTest : public ::testing::Test {
protected:
    PubServiceTest()
    {
        // In March this zone is at +13:00, which is the offset the expected "updAt" stamps carry.
        session.clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        session.signIn();
        // The id and name reappear in the item's "updBy" as "u1#Sam".
        AppUser user;
        user.id = "u1";
        user.name = "Sam";
        container = std::make_unique<ProviderContainer>(
            std::vector<Override>{clockProvider.overrideWithValue(test::lent(static_cast<Clock*>(&session.clock))),
                                  awsCredentialProviderProvider.overrideWithValue(test::lent(&session.provider)),
                                  authApiClientProvider.overrideWithValue(test::lent(&session.api)),
                                  currentUserProvider.overrideWithValue(std::optional<AppUser>(user)),
                                  pubMediaServiceProvider.overrideWith([this](Ref&) {
                                      return std::make_unique<PubMediaService>([this] { return imageClient(); },
                                                                               [this] { return bucket; },
                                                                               session.clock);
                                  }),
                                  pubRemoteRepositoryProvider.overrideWith([this](Ref& ref) {
                                      // The repository's client goes to the relay, not to the
                                      // table's own endpoint. That is what lets puts() count its
                                      // writes and the handlers below step in front of them.
                                      return std::make_unique<PubRemoteRepository>(
                                          DecimalDocumentClient(test::localDynamoClient(relay.url())),
                                          [this] { return table.name(); }, ref.watch(currentSiteIdProvider));
                                  })});
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        // Held for the fixture's life, with a wait until the user can be read, because the changes
        // are stamped with that user.
        userKept = container->listen(currentUserProvider, [](const auto&) {});
        test::waitUntil([&] { return container->read(currentUserProvider).hasValue(); });
    }

    PubService& pub() { return container->read(pubServiceProvider); }
    // Replaces the whole item, since a PutItem drops attributes it does not carry. It goes past
    // the relay and so does not add to puts().
    void seed(QJsonObject item)
    {
        item.insert("pk", "SITE#s1");
        item.insert("sk", "PUB");
        test::runTask(direct.put({{"TableName", table.name()}, {"Item", item}}));
    }
    QJsonObject stored() { return test::runTask(direct.get({{"pk", "SITE#s1"}, {"sk", "PUB"}}, table.name())).item; }
    // Counts the attempts that reached the relay, including those the table then turned down, so
    // one conflict followed by a success makes 2.
    int puts() const
    {
        int count = 0;
        for (const test::RecordedRequest& request : relay.requests())
            count += request.header("X-Amz-Target").endsWith(".PutItem") ? 1 : 0;
        return count;
    }
    // What the sign-in service was asked, as "claim new-cafe".
    QStringList slugCalls() const
    {
        QStringList calls;
        for (const test::RecordedRequest& request : session.service.callsOf("/auth/slug"))
            calls.append(request.json().value("action").toString() + " " + request.json().value("slug").toString());
        return calls;
    }
    // Asks by really claiming: on success the slug now belongs to siteId, and the request joins
    // those slugCalls() lists. Compare slugCalls() first, and call this only while a session
    // exists, as it reads the refresh token.
    bool slugFreeFor(const QString& siteId, const QString& slug)
    {
        return test::runTask(session.api.slug(session.provider.session()->refreshToken, "claim", siteId, slug)).isOk();
    }
    // Before each of our first `times` puts reaches the table, another device stores `change`.
    void anotherWriterBeforePuts(int times, std::function<void(QJsonObject&)> change)
    {
        relay.answerWith([this, times,
                          change](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
            // Steps aside for reads and once `times` writes have been made. The count is a member,
            // so a second use in one test has to set it back to 0.
            if (!request.header("X-Amz-Target").endsWith(".PutItem") || otherWrites >= times)
                return std::nullopt;
            QJsonObject item = stored();
            change(item);
            // Each foreign write gets its own stamp, 08:59:01, then 08:59:02 and so on, so the
            // "updAt" our side has just read no longer matches. The put goes straight to the table
            // and does not trigger this handler again.
            item.insert("updAt",
                        QStringLiteral("2026-03-02T08:59:%1.000+13:00").arg(++otherWrites, 2, 10, QLatin1Char('0')));
            test::runTask(direct.put({{"TableName", table.name()}, {"Item", item}}));
            return std::nullopt;
        });
    }
    void failEveryPut()
    {
        // Only PutItem is answered here. Reads still reach the table, so a change fails at its
        // write and not earlier.
        relay.answerWith([](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
            if (!request.header("X-Amz-Target").endsWith(".PutItem"))
                return std::nullopt;
            return test::HttpRelay::Answer{
                400, R"({"__type":"com.amazonaws.dynamodb.v20120810#ValidationException","message":"Item too large"})",
                "application/x-amz-json-1.0", false};
        });
    }
    // An empty path addresses the bucket itself. One such as "/site/s1/logo-2.jpg" addresses an
    // object in it.
    QNetworkRequest bucketRequest(const QString& path) const
    {
        QUrl url = test::motoEndpoint();
        url.setPath("/" + bucket + path);
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", test::unsignedAuthorization("BRELVOTEST", "s3", "us-east-1"));
        request.setRawHeader("X-Amz-Date", "20260101T000000Z");
        request.setRawHeader("X-Amz-Content-Sha256", "UNSIGNED-PAYLOAD");
        return request;
    }
    std::unique_ptr<S3Client> imageClient()
    {
        return std::make_unique<S3Client>(
            "us-east-1",
            []() -> QCoro::Task<AwsCredentials> {
                co_return AwsCredentials{"BRELVOTEST", "secret", {}, {}};
            },
            test::motoEndpoint(), nullptr, session.clock);
    }

    // relay and direct both take their address from table, and the container borrows from the
    // members above it, so this order also settles that the container goes before them.
    test::TestTable table;
    test::HttpRelay relay{table.endpoint()};
    DecimalDocumentClient direct{test::localDynamoClient(table.endpoint())};
    test::SignedInSession session;
    // Eight random hex digits keep runs on the same server apart. Just the logo test creates this
    // bucket.
    QString bucket =
        QStringLiteral("brelvo-pub-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    int otherWrites = 0;
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription userKept;
};

TEST_F(PubServiceTest, TheFirstChangeCreatesTheItemStampedAndLaterOnesKeepWhatTheProfileDoesNotName)
{
    // "collect" is dropped because it is no known way, and the rest is stored in a fixed order,
    // pickup before delivery, whatever order the caller used.
    test::runTask(pub().setFulfilment({"delivery", "pickup", "collect"}));
    EXPECT_EQ(stored(), (QJsonObject{{"pk", "SITE#s1"},
                                     {"sk", "PUB"},
                                     {"listed", false},
                                     {"fulfilment", QJsonArray{"pickup", "delivery"}},
                                     {"updAt", "2026-03-02T09:00:00.000+13:00"},
                                     {"updBy", "u1#Sam"}}));

    // Adds an attribute the profile has no field for. Both changes below rewrite the item, so
    // theme survives only if it is carried through the read and the write.
    QJsonObject withTheme = stored();
    withTheme.insert("theme", QJsonObject{{"font", "serif"}, {"size", 14}});
    seed(withTheme);
    test::runTask(pub().setAccent(QStringLiteral("#1A73E8")));
    test::runTask(pub().setServiceHours(ServiceHours{}));  // no schedules: nothing stored
    EXPECT_EQ(stored().value("theme"), withTheme.value("theme"));
    EXPECT_EQ(stored().value("accent"), "#1A73E8");
    EXPECT_FALSE(stored().contains("hoursCfg"));
    // The provider is listened to while the test waits, then has to show the accent that was just
    // stored.
    const ProviderSubscription shown = container->listen(pubProfileFutureProvider, [](const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return container->read(pubProfileFutureProvider).hasValue(); }));
    EXPECT_EQ((*container->read(pubProfileFutureProvider).valueOrNull())->accent, "#1A73E8");
}

TEST_F(PubServiceTest, RefusalsWriteNothing)
{
    // Nothing is left once the unknown way is dropped, so this throws where the mixed set in the
    // test above was accepted.
    EXPECT_THROW(test::runTask(pub().setFulfilment({"collect"})), PubArgumentException);
    // Five hex digits are refused, while eight without a hash are accepted just below. The single
    // put belongs to that accepted one.
    EXPECT_THROW(test::runTask(pub().setAccent(QStringLiteral("#ABCDE"))), PubArgumentException);
    test::runTask(pub().setAccent(QStringLiteral("80ABCDEF")));
    EXPECT_EQ(puts(), 1);

    // Takes the address for another site, so the claim made for s1 below is turned down.
    slugFreeFor("s2", "harbour");
    try {
        test::runTask(pub().updateProfile({.tagline = "Ours", .slug = "harbour"}));
        ADD_FAILURE() << "a taken address was accepted";
    } catch (const PubServiceException& refused) {
        EXPECT_EQ(refused.userMessage(), "That web address is already taken");
    }
    EXPECT_EQ(puts(), 1);
    // The tagline came in the same call as the taken slug and must not be stored without it.
    EXPECT_FALSE(stored().contains("tagline"));
}

TEST_F(PubServiceTest, ANewSlugIsClaimedFirstAndTheOldOneReleasedOnlyWhenItChanged)
{
    test::runTask(pub().updateProfile({.slug = "old-cafe"}));
    test::runTask(pub().updateProfile({.slug = "new-cafe"}));
    test::runTask(pub().updateProfile({.slug = "new-cafe"}));
    test::runTask(pub().updateProfile({.tagline = "Same address"}));
    // The first call has no old address to release, and the second claims before it releases. The
    // third claims the address it already has and releases nothing, and the fourth, without a
    // slug, asks nothing.
    EXPECT_EQ(slugCalls(), (QStringList{"claim old-cafe", "claim new-cafe", "release old-cafe", "claim new-cafe"}));
    EXPECT_EQ(stored().value("slug"), "new-cafe");
    EXPECT_TRUE(slugFreeFor("s2", "old-cafe"));

    test::runTask(pub().updateProfile({.slug = ""}));  // clears the address
    EXPECT_EQ(slugCalls().last(), "release new-cafe");
    // Clearing stores an empty string. A removed attribute would read as undefined and fail this
    // comparison.
    EXPECT_EQ(stored().value("slug"), "");
}

TEST_F(PubServiceTest, AFailedWriteReleasesTheNewSlugButNeverTheOneTheProfileHolds)
{
    test::runTask(pub().updateProfile({.slug = "old-cafe"}));
    failEveryPut();
    EXPECT_THROW(test::runTask(pub().updateProfile({.slug = "new-cafe"})), DynamoException);
    // mid(1) skips the claim of the setup. The new slug was claimed before the write, so the
    // failed write has to give it back, or it would stay taken with no profile showing it.
    EXPECT_EQ(slugCalls().mid(1), (QStringList{"claim new-cafe", "release new-cafe"}));
    EXPECT_THROW(test::runTask(pub().updateProfile({.tagline = "x", .slug = "old-cafe"})), DynamoException);
    // Here the claimed slug is the one the stored profile still holds. Releasing it after the
    // failure would open the site's live address to others, so the claim stands alone.
    EXPECT_EQ(slugCalls().mid(3), (QStringList{"claim old-cafe"}));
    EXPECT_EQ(stored().value("slug"), "old-cafe");
    EXPECT_TRUE(slugFreeFor("s2", "new-cafe"));
    // s2 is turned down because s1 still holds the address, which confirms in the service what the
    // call list suggests.
    EXPECT_FALSE(slugFreeFor("s2", "old-cafe"));
}

TEST_F(PubServiceTest, AChangeStoredByAnotherWriterBetweenReadAndPutIsKeptAndOursLandsOnTop)
{
    // The first read finds no stamp, and the other writer then adds one, so the missing stamp has
    // to count as something that can change.
    seed({{"listed", false}});  // an item without "updAt"
    anotherWriterBeforePuts(1, [](QJsonObject& item) { item.insert("tagline", "Theirs"); });
    test::runTask(pub().updateProfile({.blurb = "Ours"}));
    // The first put is refused because the item moved. The change is then applied to a fresh read
    // and put again, which is why both the tagline and the blurb are there.
    EXPECT_EQ(puts(), 2);
    EXPECT_EQ(stored().value("tagline"), "Theirs");
    EXPECT_EQ(stored().value("blurb"), "Ours");

    anotherWriterBeforePuts(3, [](QJsonObject& item) { item.insert("tagline", "Theirs again"); });
    otherWrites = 0;
    // Three foreign writes spoil three attempts, and the service then gives up with the table's
    // error: 2 puts from before plus 3 make 5. The stored "listed" stays false.
    EXPECT_THROW(test::runTask(pub().setListed(true)), DynamoException);
    EXPECT_EQ(puts(), 5);
    EXPECT_EQ(stored().value("listed"), false);
}

TEST_F(PubServiceTest, SetLogoKeyDeletesTheKeyTheSuccessfulAttemptRead)
{
    if (test::sendBlocking(bucketRequest(""), "PUT").status != 200)
        FAIL() << "moto_server did not make the bucket";
    for (const char* key : {"site/s1/logo-1.jpg", "site/s1/logo-2.jpg"})
        test::runTask(imageClient()->putObject(bucket, key, "jpeg", "image/jpeg"));
    seed({{"listed", true}, {"logoKey", "site/s1/logo-1.jpg"}, {"updAt", "2026-03-02T08:00:00.000+13:00"}});
    // The first attempt reads logo-1, but logo-2 is stored before its put arrives. The put is
    // refused, and the second attempt reads logo-2 and replaces it with logo-3.
    anotherWriterBeforePuts(1, [](QJsonObject& item) { item.insert("logoKey", "site/s1/logo-2.jpg"); });

    test::runTask(pub().setLogoKey("site/s1/logo-3.jpg"));
    EXPECT_EQ(stored().value("logoKey"), "site/s1/logo-3.jpg");
    // The key to delete must come from the read behind the write that succeeded. Taken from the
    // first read, it would remove logo-1 and leave logo-2 with nothing pointing at it.
    EXPECT_EQ(test::sendBlocking(bucketRequest("/site/s1/logo-2.jpg"), "HEAD").status, 404);
    EXPECT_EQ(test::sendBlocking(bucketRequest("/site/s1/logo-1.jpg"), "HEAD").status,
              200);  // the other writer's to drop
}

TEST_F(PubServiceTest, AnInvalidSessionIsClearedAndReported)
{
    session.service.setBehaviour(test::FakeSignInService::Behaviour::SessionInvalid, "/auth/slug");
    // The refused claim does two things: it reaches the caller as SessionInvalidException and it
    // clears the stored session, so the next call finds none and is refused as "Not signed in".
    EXPECT_THROW(test::runTask(pub().updateProfile({.slug = "new-cafe"})), SessionInvalidException);
    EXPECT_FALSE(session.provider.session());
    try {
        test::runTask(pub().updateProfile({.slug = "new-cafe"}));
        ADD_FAILURE() << "claimed without a session";
    } catch (const PubServiceException& refused) {
        EXPECT_EQ(refused.userMessage(), "Not signed in");
    }
    // The slug is claimed before the profile is written, so neither call got as far as the table.
    EXPECT_EQ(puts(), 0);
}

}  // namespace
