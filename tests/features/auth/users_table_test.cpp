/*
 * Runs the user repository and the lookup service against a table in DynamoDB Local and checks
 * which rows they leave behind. Tests seed rows straight into the table, await the code under test
 * with runTask, then read the rows back by key. The code under test talks to the table through an
 * HTTP relay, while seeding and checking go past it, so the recorded requests are those of the
 * code under test. Two tests use the relay's hook to make a rival write at the moment a request
 * passes. The clock is fixed, which lets timestamps be compared as exact strings.
 */
#include "dynamo_table.h"
#include "fake_clock.h"
#include "http_relay.h"
#include "local_cloud.h"
#include "run_task.h"

#include "exceptions/account_exceptions.h"
#include "features/auth/data/user_lookup_service.h"
#include "features/auth/data/users_repository.h"
#include "utils/decimal_document_client.h"
#include "utils/dynamo_attributes.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace brelvo;

namespace {

// One entry of a user's sites list as it is stored. The act value is fixed at "a1", so the tests
// pass "a1" to addSiteToUser and can then compare whole arrays with entries built here.
QJsonObject siteMap(const char* id, const char* name)
{
    return {{"id", id}, {"name", name}, {"act", "a1"}};
}

QJsonObject identity(const QString& pk, const QString& userId, const QString& created)
{
    // Takes the text before the first '#', so PHONE#6421555012 gives PHONE.
    const QString kind = pk.section(QLatin1Char('#'), 0, 0);
    return {{"pk", pk}, {"sk", "USER#" + userId}, {"gsi1_pk", kind}, {"gsi1_sk", "USER#" + userId},
            {"created", created}, {"verified", true}};
}

// DynamoDB's JSON protocol names the operation in the X-Amz-Target header, such as
// DynamoDB_20120810.PutItem. The whole value is compared, so an operation whose name merely
// contains the given one does not match.
bool isCall(const test::RecordedRequest& request, const char* operation)
{
    return request.header("X-Amz-Target") == QByteArray("DynamoDB_20120810.") + operation;
}

// Our users' reads and writes through a relay in front of DynamoDB Local, so a test can see
// what was sent and slip another writer's call in before ours is forwarded.
class UsersTableTest : public ::testing::Test {
protected:
    // Replaces the whole row if the key exists. It bypasses the relay, so seeding does not show up
    // in writesSent, and a relay hook can call it without triggering itself.
    void put(const QJsonObject& item)
    {
        test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", documentToDdb(item)}});
    }
    // The read is strongly consistent, so a write that has just been acknowledged is seen.
    std::optional<QJsonObject> stored(const QString& pk, const QString& sk)
    {
        const QJsonObject answer = test::dynamoCall(
            "GetItem", {{"TableName", table.name()}, {"Key", documentToDdb({{"pk", pk}, {"sk", sk}})}, {"ConsistentRead", true}});
        // DynamoDB answers a missing key with success and no Item, not with an error; that becomes
        // an empty optional.
        if (!answer.contains("Item"))
            return std::nullopt;
        return decimalMap(ddbToDocument(answer.value("Item").toObject()));
    }
    // Counts requests, not rows: a TransactWriteItems adds one however many rows it carries.
    // Operations outside these four, such as BatchWriteItem, add nothing.
    int writesSent() const
    {
        int writes = 0;
        for (const auto& request : relay.requests())
            writes += isCall(request, "PutItem") || isCall(request, "UpdateItem") || isCall(request, "DeleteItem")
                      || isCall(request, "TransactWriteItems");
        return writes;
    }
    // Sam (u1), known by an address and a password, with one site.
    void seedSam()
    {
        // The hash is there so that later checks can tell a write of single attributes from one
        // that replaces the row and drops it.
        put({{"pk", "USER#u1"}, {"sk", "USER#u1"}, {"fName", "Sam"}, {"created", "2026-01-05T08:00:00.000"},
             {"sites", QJsonArray{siteMap("s1", "Harbour Cafe")}}, {"hash", "$2b$10$kept"}});
        put(identity("EMAIL#sam@harbourcafe.nz", "u1", "2026-01-05T08:00:00.000"));
    }

    // Members are built in this order and destroyed in reverse: the relay needs the table's
    // endpoint, the client needs the relay's URL, and the repository and service take the client
    // and the clock.
    test::TestTable table;
    test::HttpRelay relay{table.endpoint()};
    DecimalDocumentClient documents{test::localDynamoClient(relay.url())};
    // Expected timestamps are Auckland wall time without an offset: 2026-03-05T14:30:00.000. In
    // UTC the same moment would be 01:30, so a conversion slip shows up.
    test::FakeClock clock{QDateTime(QDate(2026, 3, 5), QTime(14, 30), QTimeZone("Pacific/Auckland"))};
    UsersRepository users{documents, [this] { return table.name(); }, clock};
    UserLookupService lookup{documents, [this] { return table.name(); }, clock};
};

TEST_F(UsersTableTest, TheSignedInUserHasTheNewestAddressAndThePasswordIsOnlySeenToExist)
{
    seedSam();
    // Sam now has two addresses, created on 5 January and 1 February. The later created value
    // decides which one the user is given.
    put(identity("EMAIL#sam.new@harbourcafe.nz", "u1", "2026-02-01T09:00:00.000"));
    put(identity("PHONE#6421555012", "u1", "2026-01-05T08:00:00.000"));

    const std::optional<AppUser> user = test::runTask(users.getUserById(QStringLiteral("u1")));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->email, QStringLiteral("sam.new@harbourcafe.nz"));
    EXPECT_EQ(user->phone, QStringLiteral("6421555012"));
    EXPECT_EQ(user->name, QStringLiteral("Sam"));
    EXPECT_EQ(user->sites.size(), 1);
    EXPECT_EQ(test::runTask(users.getPasswordHash(QStringLiteral("u1"))), QStringLiteral("$2b$10$kept"));
    // No row exists for u9; both reads answer with an empty optional and do not throw.
    EXPECT_FALSE(test::runTask(users.getUserById(QStringLiteral("u9"))));
    EXPECT_FALSE(test::runTask(users.getPasswordHash(QStringLiteral("u9"))));
}

TEST_F(UsersTableTest, LookupsFindIdentitiesLowerCasedOrStoredInTheCaseTyped)
{
    seedSam();
    put(identity("EMAIL#Kim@Bakery.nz", "u2", "2025-11-01T08:00:00.000"));
    // The id lookups need just the identity row; findUserByEmailOrPhone returns the user, so it
    // has to have a user row to load.
    put({{"pk", "USER#u2"}, {"sk", "USER#u2"}, {"fName", "Kim"}});
    put(identity("PHONE#6421555012", "u1", "2026-01-05T08:00:00.000"));

    EXPECT_EQ(test::runTask(lookup.findUserIdByEmailOrPhone(QStringLiteral(" SAM@HarbourCafe.nz "))), QStringLiteral("u1"));
    EXPECT_EQ(test::runTask(lookup.findUserIdByEmailOrPhone(QStringLiteral("Kim@Bakery.nz"))), QStringLiteral("u2"));
    EXPECT_FALSE(test::runTask(lookup.findUserIdByEmailOrPhone(QStringLiteral("kim@bakery.nz"))));
    // Phone identities are stored without the plus, so it has to be dropped before the key is
    // built.
    EXPECT_EQ(test::runTask(lookup.findUserIdByEmailOrPhone(QStringLiteral("+6421555012"))), QStringLiteral("u1"));
    const std::optional<AppUser> kim = test::runTask(lookup.findUserByEmailOrPhone(QStringLiteral("Kim@Bakery.nz")));
    ASSERT_TRUE(kim);
    EXPECT_EQ(kim->email, QStringLiteral("Kim@Bakery.nz"));
    EXPECT_FALSE(test::runTask(lookup.findUserByEmailOrPhone(QStringLiteral("nobody@x.nz"))));
}

TEST_F(UsersTableTest, AddEmailReplacesTheUsersAddressAndRefusesOneThatIsTaken)
{
    seedSam();
    put(identity("EMAIL#sam.old@harbourcafe.nz", "u1", "2025-06-01T08:00:00.000"));
    put(identity("EMAIL#kim@bakery.nz", "u2", "2025-11-01T08:00:00.000"));

    // The inner catch checks the message and rethrows, so EXPECT_THROW still sees the type.
    // Without the rethrow the outer check would fail.
    EXPECT_THROW(
        {
            try {
                test::runTask(users.addEmail(QStringLiteral("u1"), QStringLiteral(" Kim@Bakery.nz")));
            } catch (const EmailInUseException& refused) {
                EXPECT_EQ(refused.userMessage(), QStringLiteral("Email already in use"));
                throw;
            }
        },
        EmailInUseException);
    // The refusal comes from a check made before writing, so nothing has to be undone.
    EXPECT_EQ(writesSent(), 0);
    try {
        test::runTask(users.addEmail(QStringLiteral("u9"), QStringLiteral("x@y.nz")));
        ADD_FAILURE() << "no user, yet the address was added";
    } catch (const UserNotFoundException& missing) {
        EXPECT_EQ(missing.userMessage(), QStringLiteral("User not found: u9"));
    }

    // The present address again, in other capitals: refreshed, and only the other one goes.
    test::runTask(users.addEmail(QStringLiteral("u1"), QStringLiteral("Sam@HarbourCafe.NZ")));
    // The input is lower-cased into the key of the row that already exists, so created moves from
    // 5 January to the clock's time in place. Removing the user's other addresses has to spare
    // this key, or the refresh would delete its own result.
    const auto refreshed = stored(QStringLiteral("EMAIL#sam@harbourcafe.nz"), QStringLiteral("USER#u1"));
    ASSERT_TRUE(refreshed);
    EXPECT_EQ(refreshed->value("created").toString(), QStringLiteral("2026-03-05T14:30:00.000"));
    EXPECT_EQ(refreshed->value("verified"), QJsonValue(true));
    EXPECT_FALSE(stored(QStringLiteral("EMAIL#sam.old@harbourcafe.nz"), QStringLiteral("USER#u1")));

    // A different address this time: the former one goes, and Kim's row shows that the removal is
    // limited to u1.
    test::runTask(users.addEmail(QStringLiteral("u1"), QStringLiteral("sam@harbour.nz")));
    EXPECT_TRUE(stored(QStringLiteral("EMAIL#sam@harbour.nz"), QStringLiteral("USER#u1")));
    EXPECT_FALSE(stored(QStringLiteral("EMAIL#sam@harbourcafe.nz"), QStringLiteral("USER#u1")));
    EXPECT_TRUE(stored(QStringLiteral("EMAIL#kim@bakery.nz"), QStringLiteral("USER#u2")));
}

TEST_F(UsersTableTest, AnAddressTakenWhileAddEmailWritesItIsGivenBack)
{
    seedSam();
    // The hook runs for each request that reaches the relay. The flag limits the rival write to
    // one, and the check after the call proves that the race took place.
    bool raced = false;
    relay.answerWith([&](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (!raced && isCall(request, "PutItem")) {
            raced = true;   // Kim claims the address between our check and our put
            put(identity("EMAIL#shared@harbourcafe.nz", "u2", "2026-03-05T14:29:59.000"));
        }
        // An empty answer lets the request go on to DynamoDB.
        return std::nullopt;
    });

    // Both puts succeed because their sort keys differ, so the clash can be noticed only after our
    // row is written. Our row must then be withdrawn.
    EXPECT_THROW(test::runTask(users.addEmail(QStringLiteral("u1"), QStringLiteral("shared@harbourcafe.nz"))),
                 EmailInUseException);
    EXPECT_TRUE(raced);
    EXPECT_FALSE(stored(QStringLiteral("EMAIL#shared@harbourcafe.nz"), QStringLiteral("USER#u1")));
    EXPECT_TRUE(stored(QStringLiteral("EMAIL#shared@harbourcafe.nz"), QStringLiteral("USER#u2")));
    // Sam's former address is still there, so it may be removed only once the new one is known to
    // be held.
    EXPECT_TRUE(stored(QStringLiteral("EMAIL#sam@harbourcafe.nz"), QStringLiteral("USER#u1")));
    EXPECT_EQ(test::runTask(lookup.findUserIdByEmailOrPhone(QStringLiteral("shared@harbourcafe.nz"))), QStringLiteral("u2"));
}

TEST_F(UsersTableTest, ProfileWritesSetOnlyWhatIsGiven)
{
    seedSam();
    // With nothing but an id set there is nothing to change, and no write is sent at all.
    AppUser blank;
    blank.id = QStringLiteral("u1");
    test::runTask(users.updateUser(blank));
    EXPECT_EQ(writesSent(), 0);

    // The first name is left empty here. It must be skipped, not written as an empty string, or
    // "Sam" would be lost.
    AppUser renamed = blank;
    renamed.lastName = QStringLiteral("Rua");
    renamed.country = QStringLiteral("NZ");
    test::runTask(users.updateUser(renamed));
    const auto item = stored(QStringLiteral("USER#u1"), QStringLiteral("USER#u1"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->value("fName").toString(), QStringLiteral("Sam"));
    EXPECT_EQ(item->value("lName").toString(), QStringLiteral("Rua"));
    EXPECT_EQ(item->value("hash").toString(), QStringLiteral("$2b$10$kept"));
    EXPECT_EQ(item->value("sites").toArray().size(), 1);
}

TEST_F(UsersTableTest, SitesAddedToOneUserAtOnceAllLandAndThePasswordStays)
{
    seedSam();
    bool raced = false;
    relay.answerWith([&](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        // Our call has read a list holding s1 by now. Writing back s1 and s3 from that read would
        // drop the s2 added here, so the write must notice the change and start again. The
        // repeated update passes the hook untouched because the flag is set.
        if (!raced && isCall(request, "UpdateItem")) {
            raced = true;   // the other call's write, made from the same read as ours
            test::dynamoCall("UpdateItem",
                             {{"TableName", table.name()},
                              {"Key", documentToDdb({{"pk", "USER#u1"}, {"sk", "USER#u1"}})},
                              {"UpdateExpression", "SET sites = :sites"},
                              {"ExpressionAttributeValues",
                               documentToDdb({{":sites", QJsonArray{siteMap("s1", "Harbour Cafe"), siteMap("s2", "Bakery")}}})}});
        }
        return std::nullopt;
    });
    test::runTask(lookup.addSiteToUser(QStringLiteral("u1"), QStringLiteral("s3"), QStringLiteral("Deli"), QStringLiteral("a1")));
    EXPECT_TRUE(raced);
    const auto item = stored(QStringLiteral("USER#u1"), QStringLiteral("USER#u1"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->value("sites").toArray(),
              (QJsonArray{siteMap("s1", "Harbour Cafe"), siteMap("s2", "Bakery"), siteMap("s3", "Deli")}));
    EXPECT_EQ(item->value("hash").toString(), QStringLiteral("$2b$10$kept"));

    // Once only, however often it is asked.
    test::runTask(lookup.addSiteToUser(QStringLiteral("u1"), QStringLiteral("s3"), QStringLiteral("Deli"), QStringLiteral("a1")));
    EXPECT_EQ(stored(QStringLiteral("USER#u1"), QStringLiteral("USER#u1"))->value("sites").toArray().size(), 3);
    // UpdateItem creates a row when the key is missing, so an unknown user has to be refused
    // explicitly or a stray u9 row would appear.
    EXPECT_THROW(test::runTask(lookup.addSiteToUser(QStringLiteral("u9"), QStringLiteral("s1"), QStringLiteral("x"),
                                                    QStringLiteral("a1"))),
                 UserNotFoundException);
}

TEST_F(UsersTableTest, TwoSitesAddedToAUserWithoutSitesBothLand)
{
    // This user has no sites attribute at all, so the first addition must create the list, and the
    // second must not create it afresh over the first.
    put({{"pk", "USER#u3"}, {"sk", "USER#u3"}, {"fName", "Ana"}, {"hash", "h"}});
    // Both tasks are made before either is awaited, so neither may rely on the other having
    // finished.
    auto first = lookup.addSiteToUser(QStringLiteral("u3"), QStringLiteral("s1"), QStringLiteral("Cafe"), QStringLiteral("a1"));
    auto second = lookup.addSiteToUser(QStringLiteral("u3"), QStringLiteral("s2"), QStringLiteral("Bakery"), QStringLiteral("a1"));
    test::runTask(std::move(first));
    test::runTask(std::move(second));
    const auto item = stored(QStringLiteral("USER#u3"), QStringLiteral("USER#u3"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->value("sites").toArray().size(), 2);
    EXPECT_EQ(item->value("hash").toString(), QStringLiteral("h"));
}

TEST_F(UsersTableTest, AVerifiedUserIsCreatedWithItsAddressOrNotAtAll)
{
    const AppUser user = test::runTask(lookup.createVerifiedUser(QStringLiteral(" Ana@Deli.nz "), QStringLiteral("Ana"),
                                                                 QStringLiteral("Ngata"), QStringLiteral(" +6422")));
    EXPECT_EQ(user.email, QStringLiteral("ana@deli.nz"));
    EXPECT_EQ(user.phone, QStringLiteral("6422"));
    // The id is generated, so the test checks its length and builds the row keys from it.
    EXPECT_EQ(user.id.size(), 14);
    EXPECT_EQ(user.createdOn, QStringLiteral("2026-03-05T14:30:00.000"));
    const auto item = stored("USER#" + user.id, "USER#" + user.id);
    ASSERT_TRUE(item);
    // On the user's own row gsi1_sk holds the date part of created, unlike identity rows, where it
    // holds the user.
    EXPECT_EQ(item->value("gsi1_sk").toString(), QStringLiteral("2026-03-05"));
    EXPECT_FALSE(item->contains("phone"));
    EXPECT_TRUE(stored(QStringLiteral("EMAIL#ana@deli.nz"), "USER#" + user.id));
    EXPECT_EQ(test::runTask(lookup.fetchUserById(user.id))->email, QStringLiteral("ana@deli.nz"));

    // The successful creation above has already sent writes, so the refusal is measured against
    // that count. A phone number in place of the email is rejected before a write goes out.
    const int before = writesSent();
    EXPECT_THROW(test::runTask(lookup.createVerifiedUser(QStringLiteral("+6422"), QStringLiteral("A"), QStringLiteral("B"))),
                 std::invalid_argument);
    EXPECT_EQ(writesSent(), before);
}

}  // namespace
