/*
 * Checks how payment settings are parsed, stored, linked to Stripe and disconnected, with the
 * repository talking to a local DynamoDB table and to a fake pay service over HTTP. The record
 * test needs neither and feeds attribute maps straight to the parser. The fixture's tests write
 * through the repository and then read the raw items back from the table, so they see what was
 * stored and not only what the repository reports. Repository and fake share one table and one
 * clock, which is why a state stored by the first can be accepted, used up or expired by the
 * second.
 */
#include "dynamo_table.h"
#include "fake_clock.h"
#include "pay_api_fake.h"
#include "local_cloud.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "core/clients/cloud_table.h"
#include "exceptions/format_exception.h"
#include "features/online/data/pay_config_providers.h"
#include "features/online/data/pay_config_repository.h"
#include "utils/dynamo_attributes.h"

#include <QJsonArray>
#include <QTimeZone>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brelvo {
namespace {

using test::FakePayApi;

TEST(PayConfigRecord, ReadsTheFlattenedItemAsThePayServiceStoredIt)
{
    // Plain values pass through DynamoDB's typed form and are flattened again, so the parser sees
    // the types a stored item would give it.
    const auto read = [](const QJsonObject& plain) { return PayConfig::fromMap(PayConfigRepository::flatten(jsonToDdb(plain))); };
    // Without an account there is no config at all; an empty account counts as none, even beside
    // an active status.
    EXPECT_FALSE(read({}));
    EXPECT_FALSE(read({{"acct", ""}, {"status", "active"}}));

    const std::optional<PayConfig> config =
        read({{"acct", "acct_1"}, {"status", "active"}, {"mode", "Live"}, {"feeOn", "true"}, {"feePct", 2.5},
              {"prepayFor", QJsonArray{"pickup", 3, "dineIn"}}, {"counterOnlyFor", "dineIn"}, {"descr", "Harbour"}});
    ASSERT_TRUE(config);
    EXPECT_EQ(config->status, PayConnectionStatus::active);
    EXPECT_EQ(config->mode, PayMode::test);   // exact comparison
    EXPECT_TRUE(config->isTestOnly());
    EXPECT_FALSE(config->feeOn);               // only the boolean true is on
    EXPECT_EQ(config->feePct, 2.5);
    // The number 3 is dropped from the list and the texts around it keep their order.
    EXPECT_EQ(config->prepayFor, QStringList({"pickup", "dineIn"}));
    EXPECT_TRUE(config->counterOnlyFor.isEmpty());   // a single text is no list
    // The table choice follows "dineIn" through the two lists: in counterOnlyFor it means counter,
    // in prepayFor whenOrdering, in neither either. Here counterOnlyFor came out empty, so
    // prepayFor decides. When both lists hold it, as further down, counter wins.
    EXPECT_EQ(config->tablePay(), TablePay::whenOrdering);
    // The item names no provider, so this is the default.
    EXPECT_EQ(config->provider, "stripe");
    EXPECT_EQ(config->toString(), "PayConfig(stripe, acct_1, PayConnectionStatus.active, PayMode.test)");

    // A fee stored as text is parsed, and text that is no number becomes 0 instead of an error.
    EXPECT_EQ(read({{"acct", "a"}, {"feePct", "2.5"}})->feePct, 2.5);
    EXPECT_EQ(read({{"acct", "a"}, {"feePct", "lots"}})->feePct, 0);
    // A status the parser does not know reads as revoked, so it can't pass for a working
    // connection.
    EXPECT_EQ(read({{"acct", "a"}, {"status", "pending"}})->status, PayConnectionStatus::revoked);
    EXPECT_EQ(read({{"acct", "a"}, {"prepayFor", QJsonArray{"dineIn"}}, {"counterOnlyFor", QJsonArray{"dineIn"}}})->tablePay(),
              TablePay::counter);
    EXPECT_EQ(read({{"acct", "a"}})->tablePay(), TablePay::either);
    // A string set is no list.
    const QJsonObject set{{"acct", QJsonObject{{"S", "a"}}}, {"prepayFor", QJsonObject{{"SS", QJsonArray{"pickup"}}}}};
    EXPECT_TRUE(PayConfig::fromMap(PayConfigRepository::flatten(set))->prepayFor.isEmpty());
    // Text fields are stricter than the lists and the fee: a value of another type throws instead
    // of falling back to a default.
    EXPECT_THROW(read({{"acct", "a"}, {"mode", true}}), FormatException);
    EXPECT_THROW(read({{"acct", "a"}, {"descr", QJsonArray{"x"}}}), FormatException);
}

// Site A's payment settings on DynamoDB Local, the pay service's fake beside it, now 16 December
// 2026 at noon in Auckland, and a random source scripted for the nonce.
class PayConfigRepositoryTest : public testing::Test {
protected:
    // The order of these members matters: the fake takes references to the table and the clock,
    // and the settings ask the fake for its address while they are being built.
    test::TestTable table;
    test::FakeClock clock;
    FakePayApi payApi{table, clock};
    SeededRandomSource random{7};
    // The extra slash at the end is deliberate: the addresses expected below have a single one
    // before "connect", so the repository must trim it.
    PaySettings settings{payApi.baseUrl().toString() + "/", "ca_test123"};

    PayConfigRepositoryTest()
    {
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        // Auckland is 13 hours ahead of UTC in December, so this is 23:00 UTC on the 15th and the
        // local and UTC dates differ.
        clock.setNow(QDateTime(QDate(2026, 12, 16), QTime(12, 0), QTimeZone("Pacific/Auckland")));
    }

    DynamoService service()
    {
        // The name is copied into the lambda, so the service does not reach back into the fixture
        // for it.
        const QString name = table.name();
        return DynamoService(test::localDynamoClient(table.endpoint()), [name] { return name; });
    }
    // The settings are handed over as a function that reads the fixture's member, so a test can
    // change them and then call this again.
    PayConfigRepository repository() { return PayConfigRepository(service(), [this] { return settings; }, clock, random); }
    void putPayConfig(const QJsonObject& plain)
    {
        // PutItem replaces the whole item, so attributes from an earlier call do not survive. The
        // keys are inserted last and win over any in the argument.
        QJsonObject item = plain;
        item.insert("pk", "SITE#A");
        item.insert("sk", "PAYCFG");
        test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", jsonToDdb(item)}});
    }
    QJsonObject stored(const QString& sk)
    {
        const std::optional<QJsonObject> item = table.item("SITE#A", sk);
        // A stored item has at least its two keys, so an empty object can only mean that there is
        // none.
        return item ? ddbToJson(*item) : QJsonObject();
    }
    QList<QJsonObject> stateItems()
    {
        // The site's settings share this partition, and the prefix on the sort key keeps them out
        // of the result.
        const QJsonObject answer = test::dynamoCall(
            "Query", {{"TableName", table.name()},
                      {"KeyConditionExpression", "pk = :pk AND begins_with(sk, :s)"},
                      {"ExpressionAttributeValues", jsonToDdb({{":pk", "SITE#A"}, {":s", "CONNECT_STATE#"}})}});
        QList<QJsonObject> items;
        for (const QJsonValue& item : answer.value("Items").toArray())
            items.append(ddbToJson(item.toObject()));
        return items;
    }
    // Runs the task and gives back the sentence the user would read. "(done)" stands for success,
    // so a call that should have been refused shows up as a plain mismatch. Other exceptions pass
    // through and fail the test.
    static QString refusal(QCoro::Task<void> task)
    {
        try {
            test::runTask(std::move(task));
        } catch (const PayConnectException& refused) {
            return refused.userMessage();
        }
        return QStringLiteral("(done)");
    }
};

TEST_F(PayConfigRepositoryTest, TheSettingsWritesTouchOnlyTheirOwnAttributesOfAnExistingItem)
{
    PayConfigRepository pay = repository();
    try {
        // UpdateItem creates a missing item by default, so the write must carry a condition.
        // Without it a shop that never connected would get a settings item with no account in it.
        test::runTask(pay.updatePrepayFor("A", {"pickup"}));
        ADD_FAILURE() << "made a settings item for a shop that never connected";
    } catch (const DynamoException& refused) {
        EXPECT_TRUE(refused.isConditionalCheckFailed());
    }
    EXPECT_TRUE(stored("PAYCFG").isEmpty());

    putPayConfig({{"acct", "acct_1"}, {"status", "active"}, {"mode", "live"}, {"counterOnlyFor", QJsonArray{"pickup"}}});
    test::runTask(pay.updatePrepayFor("A", {"pickup", "dineIn", "drone"}));
    // "drone" is no known order kind and is left out, and the kinds are stored in a fixed order,
    // not in the order given.
    EXPECT_EQ(stored("PAYCFG").value("prepayFor"), QJsonArray({"dineIn", "pickup"}));
    // Choosing the counter takes "dineIn" out of the prepay list passed in and makes it the whole
    // of counterOnlyFor, so the "pickup" seeded there goes.
    test::runTask(pay.updateTablePay("A", TablePay::counter, {"pickup", "dineIn"}));
    EXPECT_EQ(stored("PAYCFG").value("prepayFor"), QJsonArray({"pickup"}));
    EXPECT_EQ(stored("PAYCFG").value("counterOnlyFor"), QJsonArray({"dineIn"}));
    // The reverse move: "dineIn" joins the "delivery" passed in, and counterOnlyFor is written as
    // an empty list, not removed.
    test::runTask(pay.updateTablePay("A", TablePay::whenOrdering, {"delivery"}));
    EXPECT_EQ(stored("PAYCFG").value("prepayFor"), QJsonArray({"delivery", "dineIn"}));
    EXPECT_EQ(stored("PAYCFG").value("counterOnlyFor"), QJsonArray());

    // The upper limit is included: 5 is stored while 5.01 is refused. Zero, negative, infinite and
    // NaN fees are refused too while the fee is on.
    test::runTask(pay.updateCardFee("A", true, 5));
    EXPECT_EQ(stored("PAYCFG").value("feePct").toDouble(), 5);
    const QString range = QStringLiteral("Enter a card fee between 0 and 5%.");
    for (double pct : {5.01, 0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_EQ(refusal(pay.updateCardFee("A", true, pct)), range) << pct;
    // Turning the fee off skips the range check, so 9 is stored as given.
    test::runTask(pay.updateCardFee("A", false, 9));
    EXPECT_FALSE(stored("PAYCFG").value("feeOn").toBool());
    EXPECT_EQ(stored("PAYCFG").value("feePct").toDouble(), 9);
    EXPECT_EQ(stored("PAYCFG").value("acct").toString(), "acct_1");   // the pay service's own stay

    const std::optional<PayConfig> read = test::runTask(pay.fetch("A"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->mode, PayMode::live);
    EXPECT_EQ(read->tablePay(), TablePay::whenOrdering);
}

TEST_F(PayConfigRepositoryTest, TheConnectLinkCarriesItsParametersInOrderAndAStateThatWorksOnce)
{
    const QString link = test::runTask(repository().buildConnectUrl("A", QStringLiteral("u1")));
    const QList<QJsonObject> states = stateItems();
    ASSERT_EQ(states.size(), 1);
    // The nonce is kept only as the tail of the sort key, so it is cut out from behind the prefix.
    const QString nonce = states[0].value("sk").toString().mid(QStringLiteral("CONNECT_STATE#").size());
    EXPECT_EQ(nonce.size(), 16);
    // The link's state is the site, a dot and the nonce, so a dot inside the nonce would blur the
    // split. The other characters would need escaping in a URL or in its query.
    EXPECT_FALSE(nonce.contains(QRegularExpression("[=+/.]")));
    EXPECT_EQ(states[0].value("op"), "connect");
    EXPECT_EQ(states[0].value("used"), false);
    EXPECT_EQ(states[0].value("userId"), "u1");
    // The ttl is in whole seconds since the epoch, fifteen minutes after the fixture's clock and
    // not the machine's.
    EXPECT_EQ(states[0].value("ttl").toInteger(), clock.nowUtc().toSecsSinceEpoch() + 900);

    // The callback is encoded whole, with its colons and slashes, because it travels as a single
    // query value.
    const QString callback = QString::fromLatin1(QUrl::toPercentEncoding(payApi.baseUrl().toString() + "/connect/callback"));
    EXPECT_EQ(link, "https://connect.stripe.com/oauth/authorize?response_type=code&client_id=ca_test123"
                    "&scope=read_write&state=A." + nonce + "&redirect_uri=" + callback);
    EXPECT_TRUE(callback.startsWith("http%3A%2F%2F127.0.0.1"));

    test::runTask(repository().buildConnectUrl("A", std::nullopt));
    bool unknown = false;
    // Items come back sorted by key, so where the second state lands depends on its nonce; hence
    // the search.
    for (const QJsonObject& state : stateItems())
        unknown = unknown || state.value("userId") == "unknown";
    EXPECT_TRUE(unknown);
}

TEST_F(PayConfigRepositoryTest, ThePayServiceTakesADisconnectOnlyWithAFreshStateOfTheSite)
{
    putPayConfig({{"acct", "acct_1"}, {"status", "active"}, {"mode", "live"}});
    // A connect state is not a disconnect state: the fake refuses anything but the real thing.
    const QString connectLink = test::runTask(repository().buildConnectUrl("A", QStringLiteral("u1")));
    // The state reads "A.<nonce>", and everything behind the first dot is the nonce.
    const QString connectNonce = QUrlQuery(QUrl(connectLink)).queryItemValue("state").section('.', 1);
    HttpClient http;
    QNetworkRequest forged(QUrl(payApi.baseUrl().toString() + "/connect/disconnect"));
    forged.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    const HttpResponse refused = test::runTask(
        http.send(forged, "POST", QJsonDocument(QJsonObject{{"siteId", "A"}, {"nonce", connectNonce}}).toJson(),
                  std::chrono::seconds(5)));
    EXPECT_EQ(refused.status, 403);
    // The refusal must come before the delete, so the settings are still there.
    EXPECT_FALSE(stored("PAYCFG").isEmpty());

    test::runTask(repository().disconnect("A", QStringLiteral("u1")));
    EXPECT_TRUE(stored("PAYCFG").isEmpty());
    const QList<test::RecordedRequest> sent = payApi.requestsTo("/connect/disconnect");
    // The first request is the hand-made one above, the second is the repository's own.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].header("Content-Type"), "application/json");
    const QString nonce = sent[1].json().value("nonce").toString();
    // The raw bytes are compared, so key order counts. QJsonObject sorts its keys and would put
    // "nonce" first, so a body written from one would not match.
    EXPECT_EQ(sent[1].body, "{\"siteId\":\"A\",\"nonce\":\"" + nonce.toUtf8() + "\"}");
    EXPECT_EQ(stored("CONNECT_STATE#" + nonce).value("op"), "disconnect");

    // The same state again, or an expired one, is refused.
    const HttpResponse replay = test::runTask(http.send(forged, "POST", sent[1].body, std::chrono::seconds(5)));
    EXPECT_EQ(replay.status, 403);
    // The mark is taken back so that only the ttl is left to refuse the next post; otherwise its
    // 403 would say nothing about expiry.
    test::dynamoCall("UpdateItem", {{"TableName", table.name()},
                                    {"Key", jsonToDdb({{"pk", "SITE#A"}, {"sk", "CONNECT_STATE#" + nonce}})},
                                    {"UpdateExpression", "SET used = :f"},
                                    {"ExpressionAttributeValues", jsonToDdb({{":f", false}})}});
    // The state lives 900 seconds, so 901 puts the clock one second past its end.
    clock.advance(std::chrono::seconds(901));
    const HttpResponse late = test::runTask(http.send(forged, "POST", sent[1].body, std::chrono::seconds(5)));
    EXPECT_EQ(late.status, 403);
}

TEST_F(PayConfigRepositoryTest, DisconnectFailuresAreSaidInTheShopsWords)
{
    settings.payApiUrl.clear();
    EXPECT_EQ(refusal(repository().disconnect("A", std::nullopt)), "Online payments are not configured.");
    try {
        test::runTask(repository().buildConnectUrl("A", std::nullopt));
        ADD_FAILURE() << "built a link without settings";
    } catch (const PayConnectException& refused) {
        EXPECT_EQ(refused.userMessage(), "Online payments are not configured for this build.");
    }
    // Neither call left a state behind, so the settings are checked before anything is written.
    EXPECT_TRUE(stateItems().isEmpty());

    // The server answers here but has no such route, which is told apart from the next case, where
    // no connection can be made at all.
    settings.payApiUrl = payApi.baseUrl().toString() + "/nowhere";
    EXPECT_EQ(refusal(repository().disconnect("A", std::nullopt)), "Could not disconnect Stripe. Please try again.");
    settings.payApiUrl = "http://127.0.0.1:1";
    EXPECT_EQ(refusal(repository().disconnect("A", std::nullopt)),
              "Could not reach Brelvo to disconnect. Check your connection and try again.");
    // One slash is taken off the end, not all of them.
    EXPECT_EQ(PayConfigRepository::payApiBase({"https://pay.example//", ""}), "https://pay.example/");
}

TEST_F(PayConfigRepositoryTest, TheSitesSettingsAreReadThroughTheProvider)
{
    putPayConfig({{"acct", "acct_1"}, {"status", "active"}, {"mode", "live"}});
    // Only the database service is replaced, so the providers above it run as they are.
    ProviderContainer container({dynamoServiceProvider.overrideWith([this](Ref&) { return service(); })});
    for (const QString& site : {QStringLiteral("A"), QStringLiteral("B"), QString()}) {
        ProviderSubscription watching = container.listen(sitePayConfigProvider(site), [](const auto&) {});
        ASSERT_TRUE(test::waitUntil([&] { return !container.read(sitePayConfigProvider(site)).isLoading(); }));
        const std::optional<PayConfig> config = container.read(sitePayConfigProvider(site)).value();
        // A site without an item and an empty site id both finish loading with no config, and
        // neither is an error.
        EXPECT_EQ(config.has_value(), site == "A") << site.toStdString();
    }
}

}  // namespace
}  // namespace brelvo
