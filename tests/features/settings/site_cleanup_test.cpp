/*
 * Runs the reset, backup and complete delete of a site against real tables and checks what is
 * left. The fixture seeds one site in full, plus neighbours that must survive. The repository's
 * DynamoDB client talks to a relay in front of the table, which records requests and can answer in
 * the table's place, so tests can refuse a call or leave deletes unprocessed. Most tests take a
 * snapshot with items(), run one operation and compare. A timer moves the fake clock on, without
 * which a back-off wait would not end.
 */
#include "dynamo_table.h"
#include "fake_clock.h"
#include "http_relay.h"
#include "local_cloud.h"
#include "moto_bucket.h"
#include "run_task.h"
#include "session/session_fixture.h"
#include "signed_in_session.h"

#include "core/session/auth_providers.h"
#include "base/di/provider_container.h"
#include "features/settings/data/site_cleanup_repository.h"
#include "features/settings/services/pub_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

QJsonObject attrS(const QString& value)
{
    return {{"S", value}};
}

// The value at `path` inside `value`: undefined where a step is missing.
QJsonValue dig(QJsonValue value, std::initializer_list<const char*> path)
{
    // A value that is no object turns into an empty one here, so a wrong step gives undefined at
    // the end and the caller needs no checks between.
    for (const char* step : path)
        value = value.toObject().value(QLatin1String(step));
    return value;
}

TEST(SiteBackupValueTest, WritesEachStoredKindAsItsJsonValue)
{
    // Numbers arrive from DynamoDB as text and become JSON numbers, but text that does not parse
    // is kept as it is, also inside a number set. Lists and maps are converted member by member.
    // Binary data has no JSON form and is written as null.
    const struct {
        QJsonObject attribute;
        QJsonValue json;
    } cases[] = {
        {{{"S", "flat white"}}, "flat white"},
        {{{"N", "12.50"}}, 12.5},
        {{{"N", "40"}}, 40},
        {{{"N", "-3"}}, -3},
        {{{"N", "not a number"}}, "not a number"},
        {{{"BOOL", true}}, true},
        {{{"BOOL", false}}, false},
        {{{"SS", QJsonArray{"a", "b"}}}, QJsonArray{"a", "b"}},
        {{{"NS", QJsonArray{"1", "2.5", "x"}}}, QJsonArray{1, 2.5, "x"}},
        {{{"L", QJsonArray{QJsonObject{{"N", "1"}}, QJsonObject{{"NULL", true}}}}}, QJsonArray{1, QJsonValue::Null}},
        {{{"M", QJsonObject{{"id", QJsonObject{{"S", "s1"}}}, {"on", QJsonObject{{"BOOL", true}}}}}},
         QJsonObject{{"id", "s1"}, {"on", true}}},
        {{{"NULL", true}}, QJsonValue::Null},
        {{{"B", "AAE="}}, QJsonValue::Null},
    };
    for (const auto& c : cases)
        EXPECT_EQ(backupJsonValue(c.attribute), c.json)
            << QJsonDocument(c.attribute).toJson(QJsonDocument::Compact).constData();
}

TEST(SiteBackupValueTest, FormatsTheSizeInBytesKilobytesOrMegabytes)
{
    // The unit is chosen from the exact byte count before rounding, so 1048575 is still shown in
    // kilobytes, as 1024.0 KB, and one byte more makes it 1.0 MB.
    const std::pair<qint64, QString> cases[] = {
        {0, "0 B"}, {1023, "1023 B"}, {1024, "1.0 KB"}, {1536, "1.5 KB"}, {1048575, "1024.0 KB"}, {1048576, "1.0 MB"},
    };
    for (const auto& [size, text] : cases) {
        BackupResult result;
        result.size = size;
        EXPECT_EQ(result.formattedSize(), text) << size;
    }
}

// Site "s1" of account "a1" on DynamoDB Local behind a relay, with its records, another site's
// and another subsystem's; backups go to a bucket of moto_server, the web address is held by the
// fake sign-in service.
class SiteCleanupTest : public ::testing::Test {
protected:
    SiteCleanupTest()
    {
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        // QTime holds milliseconds at most, so the 456 microseconds are added by advancing the
        // clock. Together they give the 123456 at the end of the backup's name.
        clock.setNow(QDateTime(QDate(2026, 3, 4), QTime(21, 5, 9, 123), QTimeZone("Pacific/Auckland")));
        clock.advance(std::chrono::microseconds(456));
        // Has to come before the claim below, which sends the session's refresh token.
        session.signIn();
        container = std::make_unique<ProviderContainer>(
            std::vector<Override>{awsCredentialProviderProvider.overrideWithValue(test::lent(&session.provider)),
                                  authApiClientProvider.overrideWithValue(test::lent(&session.api))});
        // The address is claimed for real, so that the complete delete has something to release.
        // EXPECT is used because an ASSERT cannot return from a constructor.
        EXPECT_TRUE(slugClaim("s1", "harbour-cafe"));
        // Only the back-off waits run on the fake clock: move it on whenever one is waiting.
        ticker.callOnTimeout([this] {
            // Jumps straight to the next time something is due, so a retry delay of several
            // seconds passes within a few ticks. The timer needs a running event loop.
            if (const auto due = clock.nextDueIn())
                clock.advance(*due);
        });
        ticker.start(1);
        seedSite();
    }

    // Built on first use and then kept for the test. Its client is given the address of the relay
    // and not of the table, which lets the tests count and replace its requests. Table and bucket
    // are handed over as functions that the repository calls when it needs them.
    SiteCleanupRepository& repository()
    {
        if (!m_repository) {
            m_repository = std::make_unique<SiteCleanupRepository>(
                DynamoService(test::localDynamoClient(relay.url()), [this] { return table.name(); }),
                SiteCleanupRepository::Storage{[this] { return bucket.client(); }, [this] { return bucket.name(); }},
                [this](QString siteId, QString slug) {
                    return container->read(pubServiceProvider).releaseSlugQuietly(siteId, slug);
                },
                clock);
        }
        return *m_repository;
    }
    // Both choices of createBackup work on the same site, and the progress texts are collected in
    // order, as the tests compare the sequence too.
    SiteCleanupArgs args(bool createBackup)
    {
        return {.accountId = "a1",
                .createBackup = createBackup,
                .onProgress = [this](const QString& text) { progress.append(text); },
                .siteId = "s1"};
    }

    // Takes attributes in DynamoDB's typed form and adds the two keys itself. Writing to a key
    // that exists replaces the whole item.
    void put(const QString& pk, const QString& sk, QJsonObject attributes = {})
    {
        attributes.insert("pk", attrS(pk));
        attributes.insert("sk", attrS(sk));
        test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", attributes}});
    }
    // The expected totals rest on this data. The partition SITE#s1 gets 74 items, the staff
    // partitions 3 time records, and the account holds the site's own item and two shared products
    // that carry it. A record added here changes the counts in several tests.
    void seedSite()
    {
        put("ACCOUNT#a1", "SITE#s1", {{"name", attrS("Harbour Cafe")}, {"ver", QJsonObject{{"N", "3"}}}});
        put("ACCOUNT#a1", "SITE#s2", {{"name", attrS("Quay Kiosk")}});
        put("SITE#s1", "PRODUCT#p1", {{"price", QJsonObject{{"N", "12.50"}}}, {"gst", QJsonObject{{"BOOL", true}}}});
        // Builds a shared product whose shops map has one entry per site id, which is how the
        // product tells which sites carry it.
        const auto shops = [](QStringList sites) {
            QJsonObject map;
            for (const QString& site : sites)
                map.insert(site, QJsonObject{{"M", QJsonObject{{"price", QJsonObject{{"N", "4"}}}}}});
            return QJsonObject{{"shops", QJsonObject{{"M", map}}}};
        };
        // Three situations for a delete of s1: a product that another site still carries, one that
        // only s1 carries, and one that s1 does not carry at all.
        put("ACCOUNT#a1", "PRODUCT#both", shops({"s1", "s2"}));
        put("ACCOUNT#a1", "PRODUCT#only", shops({"s1"}));
        put("ACCOUNT#a1", "PRODUCT#other", shops({"s2"}));
        put("SITE#s1", "CUST#c1");
        put("SITE#s1", "STAFF#st1");
        put("SITE#s1", "STAFF#st2");
        put("SITE#s1", "LAYOUT#l1");
        // More than two full batches, because DynamoDB takes at most 25 writes in one. The padded
        // numbers, 000 to 059, make the order of the keys the same as the order of the numbers.
        for (int i = 0; i < 60; ++i)
            put("SITE#s1", QStringLiteral("ORDER#%1").arg(i, 3, 10, QLatin1Char('0')));
        put("SITE#s1", "PAYMENT#pay1");
        put("SITE#s1", "CASHUP#cu1");
        put("SITE#s1", "ACCOUNT_TX#tx1");
        put("SITE#s1", "TRX#old1");
        // Time records lie in a partition for each staff member, so they are not found by reading
        // SITE#s1 alone.
        put("SITE#s1#STAFF#st1", "TIME#2026-03-01T09:00:00.000+13:00");
        put("SITE#s1#STAFF#st1", "TIME#2026-03-02T09:00:00.000+13:00");
        put("SITE#s1#STAFF#st2", "TIME#2026-03-02T10:00:00.000+13:00");
        // The slug is the one claimed in the constructor; the release is checked against it.
        put("SITE#s1", "PUB", {{"slug", attrS("harbour-cafe")}, {"listed", QJsonObject{{"BOOL", true}}}});
        put("SITE#s1", "STAFF_PAY#st1", {{"rate", QJsonObject{{"N", "25.5"}}}, {"unit", attrS("hour")}});
        // Kinds no operation here names, and another site's record.
        put("SITE#s1", "FORM_ENTRY#e1");
        put("SITE#s1", "FSFORM#f1");
        put("SITE#s1", "SCHEDULED_TASK#t1");
        put("SITE#s2", "ORDER#001");
        // The last character of the id completes the date in gsi1_sk, so ids have to end in a
        // digit from 1 to 9.
        const auto user = [&](const QString& id, QStringList sites) {
            QJsonArray entries;
            for (const QString& site : sites)
                entries.append(QJsonObject{{"M", QJsonObject{{"id", attrS(site)}, {"account", attrS("a1")}}}});
            put("USER#" + id, "USER#" + id,
                {{"gsi1_pk", attrS("USER")},
                 {"gsi1_sk", attrS("2026-01-0" + id.right(1))},
                 {"sites", QJsonObject{{"L", entries}}}});
        };
        user("u1", {"s1"});
        user("u2", {"s1", "s2"});
        user("u3", {"s2"});
    }

    // Every item of the table by "pk|sk".
    QHash<QString, QJsonObject> items() const
    {
        QHash<QString, QJsonObject> all;
        // A consistent read, so that the snapshot includes writes finished just before it.
        QJsonObject request{{"TableName", table.name()}, {"ConsistentRead", true}};
        for (;;) {
            const QJsonObject page = test::dynamoCall("Scan", request);
            for (const QJsonValue& value : page.value("Items").toArray()) {
                const QJsonObject item = value.toObject();
                all.insert(item["pk"].toObject()["S"].toString() + "|" + item["sk"].toObject()["S"].toString(), item);
            }
            // A scan returns its result in pages, and only a page without this key is the last
            // one. Stopping earlier could make records look deleted.
            if (!page.contains("LastEvaluatedKey"))
                return all;
            request.insert("ExclusiveStartKey", page.value("LastEvaluatedKey"));
        }
    }
    QSet<QString> keysUnder(const QString& pk) const
    {
        QSet<QString> keys;
        // The separator belongs to the comparison: without it SITE#s1 would also match the
        // partition SITE#s1#STAFF#st1.
        for (const QString& key : items().keys())
            if (key.startsWith(pk + "|"))
                keys.insert(key.mid(pk.size() + 1));
        return keys;
    }
    // The sizes of the batches sent, in order.
    QList<int> batchSizes() const
    {
        // Counts what was sent, not what was deleted, so a batch that is sent again appears twice.
        QList<int> sizes;
        for (const test::RecordedRequest& request : relay.requests())
            if (request.header("X-Amz-Target").endsWith(".BatchWriteItem"))
                sizes.append(request.json()["RequestItems"].toObject()[table.name()].toArray().size());
        return sizes;
    }
    bool slugClaim(const QString& siteId, const QString& slug)
    {
        return test::runTask(session.api.slug(session.provider.session()->refreshToken, "claim", siteId, slug)).isOk();
    }
    // Answers every batch with all of its deletes unprocessed, `times` times (unlimited when -1).
    void leaveBatchesUnprocessed(int times)
    {
        relay.answerWith([this, times](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
            // The counter is kept in the fixture and not reset. Once it reaches the limit, batches
            // go through to the table again; a negative limit is never reached.
            if (!request.header("X-Amz-Target").endsWith(".BatchWriteItem")
                || (times >= 0 && unprocessedAnswers >= times))
                return std::nullopt;
            ++unprocessedAnswers;
            // The request's own items can be returned unchanged, because DynamoDB lists
            // unprocessed items in the same form as it takes them. The final false keeps the batch
            // from the table, so nothing is deleted behind the answer.
            const QJsonObject answer{{"UnprocessedItems", request.json()["RequestItems"]}};
            return test::HttpRelay::Answer{200, QJsonDocument(answer).toJson(QJsonDocument::Compact),
                                           "application/x-amz-json-1.0", false};
        });
    }
    QJsonObject backupDocument(const QString& key) const
    {
        const HttpResponse object = bucket.get(key);
        EXPECT_EQ(object.status, 200);
        return QJsonDocument::fromJson(object.body).object();
    }

    test::SignedInSession session;
    test::TestTable table;
    // Declared after the table, because it is built from the table's endpoint and members are
    // built in the order they are declared.
    test::HttpRelay relay{table.endpoint()};
    test::MotoBucket bucket{"brelvo-backups"};
    test::FakeClock clock;
    QTimer ticker;
    std::unique_ptr<ProviderContainer> container;
    QStringList progress;
    int unprocessedAnswers = 0;

private:
    // Declared last and so destroyed first, while the relay, bucket, clock and container that its
    // callbacks reach still exist.
    std::unique_ptr<SiteCleanupRepository> m_repository;
};

TEST_F(SiteCleanupTest, ResetDeletesSalesAndTimeRecordsInBatchesAndKeepsTheSetUp)
{
    const auto before = items();
    const ResetSiteResult result = test::runTask(repository().resetSiteData(args(false)));

    // The 60 orders take batches of 25, 25 and 10, followed by one each for the four kinds with a
    // single record. Time records are deleted per staff member, two for st1 and one for st2, so
    // they are not joined into one batch of three. The sizes add up to the 67 deleted records.
    EXPECT_EQ(batchSizes(), (QList<int>{25, 25, 10, 1, 1, 1, 1, 2, 1}));
    RecordCounts expected;
    for (const auto& [group, count] :
         {std::pair{"ORDER", 60}, {"PAYMENT", 1}, {"CASHUP", 1}, {"ACCOUNT_TX", 1}, {"TRX", 1}, {"TIME", 3}})
        expected.add(group, count);
    EXPECT_EQ(result.deletedCounts, expected);
    EXPECT_EQ(result.totalDeleted(), 67);
    EXPECT_FALSE(result.backupKey);
    EXPECT_EQ(progress,
              (QStringList{"Resetting site data...", "Deleting ORDER records...", "Deleting PAYMENT records...",
                           "Deleting CASHUP records...", "Deleting ACCOUNT_TX records...",
                           "Deleting legacy TRX records...", "Deleting TIME records..."}));

    // What stays is the set-up and also the kinds that a reset does not name, such as form entries
    // and scheduled tasks.
    EXPECT_EQ(keysUnder("SITE#s1"), (QSet<QString>{"PRODUCT#p1", "CUST#c1", "STAFF#st1", "STAFF#st2", "LAYOUT#l1",
                                                   "PUB", "STAFF_PAY#st1", "FORM_ENTRY#e1", "FSFORM#f1",
                                                   "SCHEDULED_TASK#t1"}));
    EXPECT_TRUE(keysUnder("SITE#s1#STAFF#st1").isEmpty());
    EXPECT_TRUE(keysUnder("SITE#s1#STAFF#st2").isEmpty());
    // The site's item, a shared product, another site's order and a user must be equal to the
    // snapshot, not merely present.
    const auto after = items();
    for (const QString& kept :
         {"ACCOUNT#a1|SITE#s1", "ACCOUNT#a1|PRODUCT#only", "SITE#s2|ORDER#001", "USER#u1|USER#u1"})
        EXPECT_EQ(after.value(kept), before.value(kept)) << kept.toStdString();
    EXPECT_EQ(session.service.callsTo("/auth/slug"), 1);  // the fixture's own claim
}

TEST_F(SiteCleanupTest, TheBackupHoldsEveryGroupWithTheSiteIdAndRecordCount)
{
    const BackupResult result = test::runTask(repository().backupSiteToS3(args(false)));

    // The name is the clock's local time with the colons and the point turned into hyphens:
    // 21:05:09.123456 becomes 21-05-09-123456. The same text is stored as the backupdate header,
    // while the document keeps the usual form.
    EXPECT_EQ(result.key, "site-backups/s1/backup-2026-03-04T21-05-09-123456.json");
    EXPECT_EQ(result.siteName, "Harbour Cafe");
    const QStringList groups{"SITE",    "PRODUCT", "PRODUCT_SHARED", "CUST", "STAFF", "LAYOUT",
                             "ORDER",   "PAYMENT", "CASHUP",         "ACCOUNT_TX", "TRX", "TIME",
                             "PUB",     "STAFF_PAY", "FORM_ENTRY",   "FSFORM", "SCHEDULED_TASK"};
    // Matched to the groups by position, so both lists have to change together. The sum is 80: 74
    // items of the site's partition, 3 time records, the site's item and 2 shared products.
    const QList<int> counts{1, 1, 2, 1, 2, 1, 60, 1, 1, 1, 1, 3, 1, 1, 1, 1, 1};
    RecordCounts expected;
    for (int i = 0; i < groups.size(); ++i)
        expected.add(groups[i], counts[i]);
    EXPECT_EQ(result.recordCounts, expected);
    EXPECT_EQ(result.totalRecords(), 80);
    EXPECT_EQ(progress.first(), "Querying site data...");
    EXPECT_EQ(progress.mid(1, 3), (QStringList{"Querying SITE record...", "Querying PRODUCT records...",
                                               "Querying shared PRODUCT records..."}));
    // Entry 0 is the opening text and entries 1 to 17 are the groups in order, so the legacy TRX
    // group, the eleventh, is at index 11.
    EXPECT_EQ(progress.mid(11),
              (QStringList{"Querying legacy TRX records...", "Querying TIME records...", "Querying PUB record...",
                           "Querying STAFF_PAY records...", "Querying FORM_ENTRY records...",
                           "Querying FSFORM records...", "Querying SCHEDULED_TASK records...", "Creating backup JSON...", "Encoding JSON...",
                           "Uploading to S3...", "Backup complete!"}));

    const HttpResponse object = bucket.get(result.key);
    ASSERT_EQ(object.status, 200);
    EXPECT_EQ(object.header("Content-Type"), "application/json");
    EXPECT_EQ(object.header("x-amz-meta-siteid"), "s1");
    EXPECT_EQ(object.header("x-amz-meta-accountid"), "a1");
    EXPECT_EQ(object.header("x-amz-meta-sitename"), "Harbour Cafe");
    EXPECT_EQ(object.header("x-amz-meta-backupdate"), "2026-03-04T21-05-09-123456");
    EXPECT_EQ(object.header("x-amz-meta-recordcount"), "80");
    EXPECT_EQ(result.size, object.body.size());
    // Compared as text, because the order of the keys matters here and QJsonObject sorts its keys,
    // so parsing would lose it.
    EXPECT_TRUE(
        object.body.startsWith(R"({"version":"1.0","backupDate":"2026-03-04T21:05:09.123456","siteId":"s1",)"
                               R"("accountId":"a1","metadata":{"siteName":"Harbour Cafe","recordCounts":{"SITE":1,)"
                               R"("PRODUCT":1,"PRODUCT_SHARED":2,"CUST":1,"STAFF":2,"LAYOUT":1,"ORDER":60,)"
                               R"("PAYMENT":1,"CASHUP":1,"ACCOUNT_TX":1,"TRX":1,"TIME":3,"PUB":1,"STAFF_PAY":1,)"
                               R"("FORM_ENTRY":1,"FSFORM":1,"SCHEDULED_TASK":1},)"
                               R"("backupSize":0,"compressionUsed":false},"entities":{"SITE":[)"))
        << object.body.left(400).constData();

    const QJsonObject entities = QJsonDocument::fromJson(object.body).object()["entities"].toObject();
    EXPECT_EQ(entities.keys().size(), groups.size());
    EXPECT_EQ(entities["PRODUCT"].toArray().first(),
              (QJsonObject{{"pk", "SITE#s1"}, {"sk", "PRODUCT#p1"}, {"price", 12.5}, {"gst", true}}));
    EXPECT_EQ(entities["PUB"].toArray().first()["slug"], "harbour-cafe");
    EXPECT_EQ(entities["STAFF_PAY"].toArray().first()["rate"], 25.5);
    // Collected into a set, so the order of the products does not matter. The product carried only
    // by s2 must not be among them.
    QSet<QString> shared;
    for (const QJsonValue& product : entities["PRODUCT_SHARED"].toArray())
        shared.insert(product["sk"].toString());
    EXPECT_EQ(shared, (QSet<QString>{"PRODUCT#both", "PRODUCT#only"}));
}

TEST_F(SiteCleanupTest, ASiteWithoutItsItemBacksUpAsUnknown)
{
    // Removes only the site's own item; its other records stay and are still backed up.
    test::dynamoCall("DeleteItem", {{"TableName", table.name()},
                                    {"Key", QJsonObject{{"pk", attrS("ACCOUNT#a1")}, {"sk", attrS("SITE#s1")}}}});
    const BackupResult result = test::runTask(repository().backupSiteToS3(args(false)));
    EXPECT_EQ(result.siteName, "Unknown");
    EXPECT_EQ(result.recordCounts.value("SITE"), 0);
    const QJsonObject document = backupDocument(result.key);
    EXPECT_EQ(document["metadata"]["siteName"], "Unknown");
    // A group without records is still written, as an empty array, so a reader finds the same
    // groups in each of these documents.
    EXPECT_EQ(document["entities"]["SITE"], QJsonArray{});
}

TEST_F(SiteCleanupTest, AFailedSiteQueryEndsTheOperationBeforeAnythingIsDeleted)
{
    // Picks out the one query that asks for the site's item by its sort key value; other queries
    // are not refused. With a backup requested, this query comes before the deletes.
    relay.answerWith([](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (!request.header("X-Amz-Target").endsWith(".Query")
            || dig(request.json(), {"ExpressionAttributeValues", ":sk", "S"}) != QJsonValue("SITE#s1"))
            return std::nullopt;
        return test::HttpRelay::Answer{
            400, R"({"__type":"com.amazonaws.dynamodb.v20120810#ValidationException","message":"Throttled"})",
            "application/x-amz-json-1.0", false};
    });
    const auto before = items();
    EXPECT_THROW(test::runTask(repository().resetSiteData(args(true))), DynamoException);
    EXPECT_THROW(test::runTask(repository().deleteSiteCompletely(args(true))), DynamoException);
    EXPECT_EQ(items(), before);
    EXPECT_TRUE(batchSizes().isEmpty());
    // An empty key lists the bucket, and a listing names each object in a Key element, so a count
    // of zero means no backup was stored.
    EXPECT_EQ(bucket.get("").body.count("<Key>"), 0);
}

TEST_F(SiteCleanupTest, UnprocessedDeletesAreSentAgainAndCountedOnce)
{
    leaveBatchesUnprocessed(1);
    const ResetSiteResult result = test::runTask(repository().resetSiteData(args(false)));
    // The first 25 orders are answered as unprocessed and sent again, then come the next 25 and
    // the last 10. The count below must be 60 and not 85, the number of deletes sent for orders.
    EXPECT_EQ(batchSizes().mid(0, 4), (QList<int>{25, 25, 25, 10}));
    EXPECT_EQ(result.deletedCounts.value("ORDER"), 60);
    // Samples the first and the last order of the batch that was repeated, and the very last
    // order.
    EXPECT_TRUE(keysUnder("SITE#s1").intersect({"ORDER#000", "ORDER#024", "ORDER#059"}).isEmpty());
}

TEST_F(SiteCleanupTest, DeletesStillUnprocessedAfterFiveTriesFailTheOperation)
{
    leaveBatchesUnprocessed(-1);
    EXPECT_THROW(test::runTask(repository().resetSiteData(args(false))), BatchUnprocessedException);
    // The same 25 deletes go out five times, and then the operation gives up without trying the
    // next batch. The waits between the tries pass quickly because the ticker moves the clock.
    EXPECT_EQ(batchSizes(), (QList<int>{25, 25, 25, 25, 25}));
    EXPECT_EQ(keysUnder("SITE#s1").size(), 74);  // every order still stored
}

TEST_F(SiteCleanupTest, ACompleteDeleteLeavesNoRecordOfTheSiteThatItsBackupDoesNotHold)
{
    const auto before = items();
    const DeleteSiteResult result = test::runTask(repository().deleteSiteCompletely(args(true)));
    const auto after = items();

    EXPECT_TRUE(keysUnder("SITE#s1").isEmpty());
    EXPECT_TRUE(keysUnder("SITE#s1#STAFF#st1").isEmpty());
    EXPECT_TRUE(keysUnder("SITE#s1#STAFF#st2").isEmpty());
    EXPECT_FALSE(after.contains("ACCOUNT#a1|SITE#s1"));
    EXPECT_EQ(after.value("ACCOUNT#a1|SITE#s2"), before.value("ACCOUNT#a1|SITE#s2"));
    EXPECT_EQ(after.value("SITE#s2|ORDER#001"), before.value("SITE#s2|ORDER#001"));

    // Shared products: the site's entry gone, a product only it carried moved aside.
    EXPECT_EQ(dig(after.value("ACCOUNT#a1|PRODUCT#both"), {"shops", "M"}).toObject().keys(), QStringList{"s2"});
    EXPECT_FALSE(after.contains("ACCOUNT#a1|PRODUCT#only"));
    // The moved product must equal the old item in everything but its sort key, so its shops entry
    // for s1 is kept. The loop below does not trip over that, because it looks only at keys that
    // begin with PRODUCT#.
    QJsonObject archived = before.value("ACCOUNT#a1|PRODUCT#only");
    archived.insert("sk", attrS("DEL#PRODUCT#only"));
    EXPECT_EQ(after.value("ACCOUNT#a1|DEL#PRODUCT#only"), archived);
    EXPECT_EQ(after.value("ACCOUNT#a1|PRODUCT#other"), before.value("ACCOUNT#a1|PRODUCT#other"));
    for (auto it = after.constBegin(); it != after.constEnd(); ++it)
        if (it.key().startsWith("ACCOUNT#a1|PRODUCT#"))
            EXPECT_FALSE(dig(it.value(), {"shops", "M"}).toObject().contains("s1")) << it.key().toStdString();

    // Users: the only site's entry removes the list; another site stays.
    EXPECT_FALSE(after.value("USER#u1|USER#u1").contains("sites"));
    EXPECT_EQ(dig(after.value("USER#u2|USER#u2"), {"sites", "L"}).toArray(),
              (QJsonArray{QJsonObject{{"M", QJsonObject{{"id", attrS("s2")}, {"account", attrS("a1")}}}}}));
    EXPECT_EQ(after.value("USER#u3|USER#u3"), before.value("USER#u3|USER#u3"));

    // The address went back to the sign-in service, free for another shop.
    const QList<test::RecordedRequest> slugCalls = session.service.callsOf("/auth/slug");
    // One call is the claim made by the fixture, the other the release made by the delete.
    ASSERT_EQ(slugCalls.size(), 2);
    EXPECT_EQ(slugCalls.last().json()["action"], "release");
    EXPECT_EQ(slugCalls.last().json()["siteId"], "s1");
    EXPECT_EQ(slugCalls.last().json()["slug"], "harbour-cafe");
    // Another site can claim the address only if it was really given up, so this tests the effect
    // of the release and not just the request.
    EXPECT_TRUE(slugClaim("s9", "harbour-cafe"));

    EXPECT_EQ(result.deletedCounts.value("ORDER"), 60);
    EXPECT_EQ(result.deletedCounts.value("TIME"), 3);
    EXPECT_EQ(result.deletedCounts.value("PRODUCT_SHARED"), 2);
    EXPECT_EQ(result.deletedCounts.value("PUB"), 1);
    EXPECT_EQ(result.deletedCounts.value("STAFF_PAY"), 1);
    EXPECT_EQ(result.deletedCounts.value("FORM_ENTRY"), 1);
    EXPECT_EQ(result.deletedCounts.value("SCHEDULED_TASK"), 1);
    EXPECT_EQ(result.deletedCounts.value("SITE"), 1);
    EXPECT_EQ(result.userUpdates(), 2);
    EXPECT_EQ(result.totalDeleted(), 82);  // 77 records, 2 shared products, the site item, 2 users
    EXPECT_EQ(result.deletedCounts.entries().last().first, "USER_UPDATES");
    // Stops the test here if there is no key, since the key is dereferenced further down.
    ASSERT_TRUE(result.backupKey);
    // Starts at this text because the messages of the backup come before it and are covered by
    // their own test. The site's item goes after its records, and the users are updated last.
    EXPECT_EQ(progress.mid(progress.indexOf("Deleting site data...")),
              (QStringList{"Deleting site data...", "Deleting ORDER records...", "Deleting PAYMENT records...",
                           "Deleting CASHUP records...", "Deleting ACCOUNT_TX records...",
                           "Deleting legacy TRX records...", "Deleting TIME records...", "Deleting PRODUCT records...",
                           "Removing the site from shared products...", "Deleting CUST records...",
                           "Deleting STAFF records...", "Deleting LAYOUT records...", "Deleting PUB record...",
                           "Deleting STAFF_PAY records...", "Deleting FORM_ENTRY records...",
                           "Deleting FSFORM records...", "Deleting SCHEDULED_TASK records...", "Deleting SITE record...",
                           "Updating user associations..."}));
    EXPECT_EQ(progress.first(), "Creating backup...");

    // Every record deleted or moved is in the backup taken first, as it was stored.
    const QJsonObject entities = backupDocument(*result.backupKey)["entities"].toObject();
    // Puts the groups together under the same pk|sk form that items() uses, so a stored record can
    // be looked up whatever group it was saved in.
    QHash<QString, QJsonObject> backedUp;
    for (const QString& group : entities.keys())
        for (const QJsonValue& record : entities[group].toArray())
            backedUp.insert(record["pk"].toString() + "|" + record["sk"].toString(), record.toObject());
    int deleted = 0;
    // Goes through the old snapshot and takes each key that is now missing as deleted, so this
    // finds lost records without relying on the counts the operation reports.
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        if (after.contains(it.key()))
            continue;
        ++deleted;
        ASSERT_TRUE(backedUp.contains(it.key())) << it.key().toStdString();
        QJsonObject asBackedUp;
        // The snapshot holds typed attributes and the backup plain JSON, so the stored form is
        // converted by the same function before the two are compared.
        for (auto attribute = it.value().constBegin(); attribute != it.value().constEnd(); ++attribute)
            asBackedUp.insert(attribute.key(), backupJsonValue(attribute.value()));
        EXPECT_EQ(backedUp.value(it.key()), asBackedUp) << it.key().toStdString();
    }
    // Made up of the 77 records, the site's item and the product moved aside, whose old key is
    // gone. Users are changed in place, so they do not count here.
    EXPECT_EQ(deleted, 79);  // the product changed in place is not among them
}

TEST_F(SiteCleanupTest, ASharedProductThatCannotBeMovedAsideIsSkippedAndTheOthersGoOn)
{
    // Refuses only the transaction, which is used to move a product aside. Changing the shops map
    // of a product that stays is a different request and still works.
    relay.answerWith([](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (!request.header("X-Amz-Target").endsWith(".TransactWriteItems"))
            return std::nullopt;
        return test::HttpRelay::Answer{
            400, R"({"__type":"com.amazonaws.dynamodb.v20120810#ValidationException","message":"Refused"})",
            "application/x-amz-json-1.0", false};
    });
    const auto before = items();
    const DeleteSiteResult result = test::runTask(repository().deleteSiteCompletely(args(false)));
    const auto after = items();
    // Only the product that s2 also carries is counted. The other one keeps its old key and
    // content, its entry for s1 included, since a refused transaction changes nothing.
    EXPECT_EQ(result.deletedCounts.value("PRODUCT_SHARED"), 1);
    EXPECT_EQ(after.value("ACCOUNT#a1|PRODUCT#only"), before.value("ACCOUNT#a1|PRODUCT#only"));
    EXPECT_FALSE(after.contains("ACCOUNT#a1|DEL#PRODUCT#only"));
    EXPECT_EQ(dig(after.value("ACCOUNT#a1|PRODUCT#both"), {"shops", "M"}).toObject().keys(), QStringList{"s2"});
    // One failed product does not stop the rest: the site's item is deleted and both users of s1
    // are updated, although those steps come later.
    EXPECT_FALSE(after.contains("ACCOUNT#a1|SITE#s1"));
    EXPECT_EQ(result.userUpdates(), 2);
}

}  // namespace
