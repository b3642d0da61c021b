#include "dynamo_table.h"
#include "fake_clock.h"
#include "http_relay.h"
#include "local_cloud.h"
#include "run_task.h"
#include "signed_in_session.h"

#include "exceptions/account_exceptions.h"
#include "features/admin/data/admin_users_repository.h"
#include "features/admin/data/site_activity_repository.h"
#include "utils/decimal_document_client.h"
#include "utils/dynamo_attributes.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

AdminUserSummary adminUser(QString id, QString first, QString last, QString email = {}, QList<UserSite> sites = {})
{
    AdminUserSummary user;
    user.userId = std::move(id);
    user.firstName = std::move(first);
    user.lastName = std::move(last);
    user.email = std::move(email);
    user.sites = std::move(sites);
    return user;
}

TEST(AdminSearch, ToleratesOneTypoInAFiveLetterWordButNotASwap)
{
    const AdminUserSummary mere = adminUser("u1", "Mere", "Tipok", "mere@harbourcafe.nz", {{"s1", "Harbour Cafe", "a1"}});
    const struct {
        const char* query;
        std::optional<SearchMatch> match;
    } cases[] = {
        {"mere tipok", SearchMatch::contains},
        {"Mere Tipak", SearchMatch::typo},       // one letter changed
        {"mere tpiok", std::nullopt},            // two neighbours swapped: two edits
        {"mer", SearchMatch::contains},
        {"mrx", std::nullopt},                   // three letters must occur
        {"harbour", SearchMatch::contains},      // a site's name
        {"harbuor", SearchMatch::typo},          // seven letters allow two edits
        {"   ", SearchMatch::contains},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchUser(mere, c.query), c.match) << c.query;

    Site site;
    site.id = "s1";
    site.accountId = "acct9";
    site.name = "Quay Kiosk";
    EXPECT_EQ(matchSite(site, "acct9"), SearchMatch::contains);
    EXPECT_EQ(matchSite(site, "kiosc"), SearchMatch::typo);
    EXPECT_EQ(matchSite(site, "bakery"), std::nullopt);
}

TEST(AdminSearch, RanksContainsBeforeTyposEachByName)
{
    const QList<AdminUserSummary> users{adminUser("u1", "Zoe", "Tipak"), adminUser("u2", "Ana", "Tipok"),
                                        adminUser("u3", "Bex", "Tipok"), adminUser("u4", "Cam", "Smith")};
    const QList<AdminUserSummary> ranked = rankMatches<AdminUserSummary>(users, "tipok", &matchUser, &compareUserNames);
    QStringList ids;
    for (const AdminUserSummary& user : ranked)
        ids.append(user.userId);
    EXPECT_EQ(ids, (QStringList{"u2", "u3", "u1"}));
    EXPECT_EQ(rankMatches<AdminUserSummary>(users, "", &matchUser, &compareUserNames).size(), 4);
}

TEST(AdminUserSummaryTest, NamesFallBackAndDatesReadInLocalTime)
{
    AdminUserSummary user = adminUser("u1", "  ", "Tipoki", "mere@x.nz");
    EXPECT_EQ(user.fullName(), "Tipoki");
    user.lastName.clear();
    EXPECT_EQ(user.displayName(), "mere@x.nz");
    user.email.clear();
    user.phone = "6421555012";
    EXPECT_EQ(user.displayName(), "6421555012");
    user.phone.clear();
    EXPECT_EQ(user.displayName(), "u1");

    const QTimeZone auckland("Pacific/Auckland");
    // 08:30 on 5 January in Auckland is 4 January in UTC: the operator reads the shop's own day.
    EXPECT_EQ(formatAdminDateString("2026-01-05T08:30:00+13:00", auckland), "5 Jan 2026");
    EXPECT_EQ(formatAdminDateString("2026-01-05T08:30:00.000", auckland), "5 Jan 2026");
    EXPECT_EQ(formatAdminDateString("", auckland), "-");
    EXPECT_EQ(formatAdminDateString("yesterday", auckland), "-");
    EXPECT_EQ(formatAdminDate(std::nullopt, auckland), "-");
}

TEST(AdminUserSummaryTest, JoinsIdentitiesSkipsBadSitesAndSortsNewestFirst)
{
    const QList<QJsonObject> users{
        {{"pk", "USER#u1"}, {"fName", "Mere"}, {"created", "2026-01-02T00:00:00.000"},
         {"sites", QJsonArray{QJsonObject{{"id", "s2"}, {"name", "quay"}, {"act", "a1"}},
                              QJsonObject{{"id", "s1"}, {"name", "Harbour"}, {"act", "a1"}},
                              QJsonObject{{"id", "s3"}, {"name", "No account"}}, 7}}},
        {{"pk", "USER#u2"}, {"fName", "Kim"}, {"sites", QJsonObject{{"id", "s1"}}}},
        {{"pk", "USER#u3"}, {"created", "2026-03-01T00:00:00.000"}, {"country", "NZ"}},
        {{"pk", "USER#"}},
    };
    const QList<QJsonObject> emails{{{"pk", "EMAIL#mere@x.nz"}, {"sk", "USER#u1"}},
                                    {{"pk", "EMAIL#mere.old@x.nz"}, {"sk", "USER#u1"}},
                                    {{"pk", "EMAIL#ghost@x.nz"}, {"sk", "USER#u9"}}};
    const QList<QJsonObject> phones{{{"pk", "PHONE#6421555012"}, {"sk", "USER#u3"}}};
    const QList<AdminUserSummary> joined = AdminUsersRepository::joinUserRecords(users, emails, phones);
    ASSERT_EQ(joined.size(), 3);
    EXPECT_EQ(joined[0].userId, "u3");
    EXPECT_EQ(joined[0].phone, "6421555012");
    EXPECT_EQ(joined[1].userId, "u1");
    EXPECT_EQ(joined[1].email, "mere@x.nz");
    ASSERT_EQ(joined[1].sites.size(), 2);
    EXPECT_EQ(joined[1].sites[0].id, "s1");
    EXPECT_EQ(joined[2].userId, "u2");   // no creation text: last
    EXPECT_TRUE(joined[2].sites.isEmpty());

    const QList<AdminUserSummary> all{joined[1], adminUser("u5", "Bex", "", "", {{"s2", "quay", "a1"}})};
    const QList<UserSite> orphaned = AdminUsersRepository::sitesOrphanedByDeleting(all, "u1");
    ASSERT_EQ(orphaned.size(), 1);
    EXPECT_EQ(orphaned[0].id, "s1");
    EXPECT_TRUE(AdminUsersRepository::sitesOrphanedByDeleting(all, "nobody").isEmpty());
    EXPECT_TRUE(AdminUsersRepository::isValidEmail(" a@b.co "));
    EXPECT_FALSE(AdminUsersRepository::isValidEmail("a@bco"));
}

bool isCall(const test::RecordedRequest& request, const char* operation)
{
    return request.header("X-Amz-Target") == QByteArray("DynamoDB_20120810.") + operation;
}

QJsonObject identityItem(const QString& pk, const QString& userId)
{
    return {{"pk", pk}, {"sk", "USER#" + userId}, {"gsi1_pk", pk.section('#', 0, 0)}, {"gsi1_sk", "USER#" + userId}};
}

// The directory on DynamoDB Local behind a relay, the operator signed in at the fake sign-in service.
class AdminDirectoryPeerTest : public ::testing::Test {
protected:
    AdminDirectoryPeerTest() { session.service.setAdmin(session.identifier, true); }

    void put(const QJsonObject& item)
    {
        test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", documentToDdb(item)}});
    }
    bool exists(const QString& pk, const QString& sk) const { return table.item(pk, sk).has_value(); }
    AdminUsersRepository repository(int pageCap = AdminUsersRepository::kDefaultPageCap)
    {
        return AdminUsersRepository(documents, [this] { return table.name(); }, session.api, &session.provider,
                                    clock, pageCap);
    }
    void seedMere()
    {
        put({{"pk", "USER#u1"}, {"sk", "USER#u1"}, {"fName", "Mere"}, {"created", "2026-01-05T08:30:00+13:00"},
             {"gsi1_pk", "USER"}, {"gsi1_sk", "2026-01-05"}});
        put(identityItem("EMAIL#mere@harbourcafe.nz", "u1"));
        put(identityItem("PHONE#6421555012", "u1"));
    }

    test::TestTable table;
    test::HttpRelay relay{table.endpoint()};
    DecimalDocumentClient documents{test::localDynamoClient(relay.url())};
    test::FakeClock clock{QDateTime(QDate(2026, 3, 5), QTime(14, 30), QTimeZone("Pacific/Auckland"))};
    test::SignedInSession session;
};

TEST_F(AdminDirectoryPeerTest, ListsJoinedUsersAndSaysWhenThePageCapCutTheList)
{
    seedMere();
    put({{"pk", "USER#u2"}, {"sk", "USER#u2"}, {"fName", "Kim"}});   // no index keys: not listed
    const AdminUserDirectory directory = test::runTask(repository().fetchAllUsers());
    ASSERT_EQ(directory.users.size(), 1);
    EXPECT_EQ(directory.users[0].email, "mere@harbourcafe.nz");
    EXPECT_EQ(directory.users[0].phone, "6421555012");
    EXPECT_FALSE(directory.truncated);

    // An index that always has a further page.
    relay.answerWith([](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (!isCall(request, "Query") || !request.body.contains("\"USER\""))
            return std::nullopt;
        const QJsonObject page{
            {"Items", QJsonArray{documentToDdb({{"pk", "USER#u1"}, {"sk", "USER#u1"}})}},
            {"Count", 1},
            {"LastEvaluatedKey", documentToDdb({{"pk", "USER#u1"}, {"sk", "USER#u1"}, {"gsi1_pk", "USER"}})}};
        return test::HttpRelay::Answer{.status = 200, .body = QJsonDocument(page).toJson(), .forwardFirst = false};
    });
    const AdminUserDirectory capped = test::runTask(repository(2).fetchAllUsers());
    EXPECT_TRUE(capped.truncated);
    EXPECT_EQ(capped.users.size(), 2);
}

TEST_F(AdminDirectoryPeerTest, DeletesAUserAndItsIdentitiesInOneTransaction)
{
    seedMere();
    EXPECT_EQ(test::runTask(repository().deleteUser("u1")), 3);
    EXPECT_FALSE(exists("USER#u1", "USER#u1"));
    EXPECT_FALSE(exists("EMAIL#mere@harbourcafe.nz", "USER#u1"));
    EXPECT_FALSE(exists("PHONE#6421555012", "USER#u1"));
    int transactions = 0;
    for (const auto& request : relay.requests()) {
        EXPECT_FALSE(isCall(request, "DeleteItem"));
        transactions += isCall(request, "TransactWriteItems");
    }
    EXPECT_EQ(transactions, 1);
    EXPECT_EQ(test::runTask(repository().deleteUser("u9")), 1);
    EXPECT_THROW(test::runTask(repository().deleteUser("")), std::invalid_argument);
}

TEST_F(AdminDirectoryPeerTest, AnEmailChangeRefusedOrCutShortEndsWithOneIdentity)
{
    seedMere();
    put(identityItem("EMAIL#mere.old@harbourcafe.nz", "u1"));
    put({{"pk", "USER#u2"}, {"sk", "USER#u2"}, {"fName", "Kim"}});
    put(identityItem("EMAIL#kim@bakery.nz", "u2"));

    const int before = int(relay.requests().size());
    EXPECT_THROW(test::runTask(repository().changeUserEmail("u1", "Kim@Bakery.nz")), EmailInUseException);
    for (qsizetype i = before; i < relay.requests().size(); ++i) {
        EXPECT_FALSE(isCall(relay.requests()[i], "PutItem"));
        EXPECT_FALSE(isCall(relay.requests()[i], "TransactWriteItems"));
    }
    EXPECT_THROW(test::runTask(repository().changeUserEmail("u1", "not-an-address")), AppException);

    // The old identities' delete is refused once: the new identity is written, the old ones stay.
    bool refused = false;
    relay.answerWith([&](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (refused || !isCall(request, "TransactWriteItems"))
            return std::nullopt;
        refused = true;
        return test::HttpRelay::Answer{.status = 500, .body = R"({"__type":"InternalServerError"})",
                                       .forwardFirst = false};
    });
    EXPECT_ANY_THROW(test::runTask(repository().changeUserEmail("u1", " Mere@Quay.nz ")));
    EXPECT_TRUE(exists("EMAIL#mere@quay.nz", "USER#u1"));
    EXPECT_TRUE(exists("EMAIL#mere@harbourcafe.nz", "USER#u1"));
    EXPECT_EQ(test::runTask(repository().changeUserEmail("u1", "mere@quay.nz")), "mere@quay.nz");
    EXPECT_TRUE(exists("EMAIL#mere@quay.nz", "USER#u1"));
    EXPECT_FALSE(exists("EMAIL#mere@harbourcafe.nz", "USER#u1"));
    EXPECT_FALSE(exists("EMAIL#mere.old@harbourcafe.nz", "USER#u1"));
    EXPECT_TRUE(exists("EMAIL#kim@bakery.nz", "USER#u2"));
}

TEST_F(AdminDirectoryPeerTest, SetsAPasswordOnlyThroughTheSignInService)
{
    session.signIn();
    EXPECT_THROW(test::runTask(repository().setUserPassword("u1", "seven77")), AppException);
    EXPECT_EQ(session.service.callsTo("/auth/admin/password"), 0);
    test::runTask(repository().setUserPassword("u1", "eight888"));
    ASSERT_EQ(session.service.callsTo("/auth/admin/password"), 1);
    const QJsonObject sent = session.service.callsOf("/auth/admin/password").first().json();
    EXPECT_EQ(sent.value("userId").toString(), "u1");
    EXPECT_EQ(sent.value("newPassword").toString(), "eight888");
    for (const auto& request : relay.requests())
        EXPECT_FALSE(request.body.contains("eight888"));

    session.service.setBehaviour(test::FakeSignInService::Behaviour::SessionInvalid, "/auth/admin/password");
    EXPECT_THROW(test::runTask(repository().setUserPassword("u1", "eight888")), SessionInvalidException);
    EXPECT_FALSE(session.provider.session());
    try {
        test::runTask(repository().setUserPassword("u1", "eight888"));
        ADD_FAILURE() << "a password was set without a session";
    } catch (const AppException& failure) {
        EXPECT_EQ(failure.userMessage(), "Not signed in");
    }
}

TEST_F(AdminDirectoryPeerTest, ActivityIsTheNewestOfFiveDomainsAndFailsWhenAllFail)
{
    const auto ledger = [&](const QString& sk) {
        put({{"pk", "SITE#s1"}, {"sk", "PAYMENT#" + sk}, {"gsi2_pk", "SITE#s1#TX"}, {"gsi2_sk", sk}});
    };
    ledger("CASH#20260301093000#aa");
    ledger("CARD#20260302101500#bb");
    ledger("LOYALTY#20260304120000#cc");
    ledger("VOUCHER#2026030#dd");   // too short: no time
    const SiteActivityRepository activity(documents, [this] { return table.name(); });
    const SiteLastActivity last = test::runTask(activity.fetchLastActivity("s1"));
    EXPECT_EQ(last.domain, "CARD");
    EXPECT_EQ(last.time, QDateTime(QDate(2026, 3, 2), QTime(10, 15), QTimeZone::utc()));
    EXPECT_TRUE(test::runTask(activity.fetchLastActivity("s2")).isEmpty());
    const int sent = int(relay.requests().size());
    EXPECT_TRUE(test::runTask(activity.fetchLastActivity("")).isEmpty());
    EXPECT_EQ(relay.requests().size(), sent);

    relay.answerWith([](const test::RecordedRequest&) -> std::optional<test::HttpRelay::Answer> {
        return test::HttpRelay::Answer{.status = 400,
                                       .body = R"({"__type":"AccessDeniedException","message":"no"})",
                                       .forwardFirst = false};
    });
    EXPECT_THROW(test::runTask(activity.fetchLastActivity("s1")), SiteActivityUnavailableException);
}

TEST(SiteActivityTimestamp, ReadsTheUtcDigitsOfTheSecondPiece)
{
    EXPECT_EQ(SiteActivityRepository::parseGsi2Timestamp(QString("CASH#20240131235959#x")),
              QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59), QTimeZone::utc()));
    for (const char* bad : {"CASH", "CASH#2024013123595", "CASH#2024O131235959#x"})
        EXPECT_FALSE(SiteActivityRepository::parseGsi2Timestamp(QString(bad))) << bad;
    EXPECT_FALSE(SiteActivityRepository::parseGsi2Timestamp(std::nullopt));
}

}  // namespace
