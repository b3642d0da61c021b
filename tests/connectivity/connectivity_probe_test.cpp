/*
 * Runs the connectivity probe against a local DynamoDB table and against an address that cannot be
 * reached. The probe gets its client, table name and sign-in state through callbacks, which lets
 * the fixture count the clients built and note their time limit. An answer from the service counts
 * as online even when it is a refusal.
 */
#include "dynamo_table.h"
#include "local_cloud.h"
#include "run_task.h"

#include "core/connectivity/connectivity_probe.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

class ConnectivityProbeTest : public ::testing::Test {
protected:
    test::TestTable table;
    int clientsBuilt = 0;
    std::chrono::milliseconds limit{};
    bool signedIn = true;

    ConnectivityProbe probeAt(const QUrl& endpoint, const QString& accessKey = QStringLiteral("BRELVOTEST"))
    {
        // The callbacks hold the fixture, so a probe must not outlive it. They read signedIn when
        // called, so a test can change it after the probe was made.
        return ConnectivityProbe(
            [this, endpoint, accessKey](std::chrono::milliseconds timeout) {
                ++clientsBuilt;
                limit = timeout;
                return test::localDynamoClient(endpoint, accessKey, {}, timeout);
            },
            [this] { return table.name(); }, [this] { return signedIn; });
    }
};

}  // namespace

TEST_F(ConnectivityProbeTest, AQueryThatReachesTheTableIsOnlineEvenWhenTheServiceRefusesAccess)
{
    test::dynamoCall("PutItem", {{"TableName", table.name()},
                                 {"Item", QJsonObject{{"pk", QJsonObject{{"S", "SITE#s1"}}},
                                                      {"sk", QJsonObject{{"S", "STAFF#mia"}}}}}});
    EXPECT_TRUE(test::runTask(probeAt(table.endpoint()).probe(QStringLiteral("s1"))));
    EXPECT_EQ(limit, std::chrono::seconds(15));

    // DynamoDB Local refuses an access key that is not letters and digits.
    EXPECT_THROW(test::dynamoCall("ListTables", {}, QStringLiteral("not-a-key")), std::exception);
    EXPECT_TRUE(test::runTask(probeAt(table.endpoint(), QStringLiteral("not-a-key")).probe(QStringLiteral("s1"))));
    // One client for each of the two probes; the direct dynamoCall requests do not pass through
    // the counting callback.
    EXPECT_EQ(clientsBuilt, 2);
}

TEST_F(ConnectivityProbeTest, AnUnreachableTableIsOffline)
{
    EXPECT_FALSE(test::runTask(probeAt(QUrl("http://127.0.0.1:1")).probe(QStringLiteral("s1"))));
}

TEST_F(ConnectivityProbeTest, NoSiteOrNoSessionIsOnlineWithoutAnyTraffic)
{
    // The endpoint is unreachable on purpose: a probe that sent anything would answer false, as in
    // the test before.
    const ConnectivityProbe probe = probeAt(QUrl("http://127.0.0.1:1"));
    EXPECT_TRUE(test::runTask(probe.probe(std::nullopt)));
    signedIn = false;
    EXPECT_TRUE(test::runTask(probe.probe(QStringLiteral("s1"))));
    EXPECT_EQ(clientsBuilt, 0);
}
