/*
 * Drives the application's DynamoService through a ProviderContainer against two test tables, with
 * a test session supplying the credentials and the table name. Writes go through the service and
 * are checked with direct GetItem calls, so the check does not depend on the service's own choice
 * of table.
 */
#include "dynamo_table.h"
#include "run_task.h"
#include "signed_in_session.h"

#include "core/session/app_config.h"
#include "core/clients/cloud_table.h"
#include "core/connectivity/connectivity_notifier.h"
#include "base/di/provider_container.h"
#include "utils/dynamo_attributes.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// The application's table as its provider builds it, over a signed-in session whose settings
// name the table; DynamoDB Local is the endpoint override scripts/test exports.
class AppCloudTable : public ::testing::Test {
protected:
    void signInTo(const test::TestTable& table)
    {
        QJsonObject settings = test::FakeSignInService::fullSettings();
        settings.insert("dataTable", table.name());
        session.service.setSettings(settings);
        session.signIn();
    }
    bool holds(const test::TestTable& table, const QString& sk) const
    {
        const QJsonObject key = jsonToDdb({{"pk", "SITE#s1"}, {"sk", sk}});
        // A consistent read sees a write that was just acknowledged; an eventually consistent one
        // might miss it.
        return test::dynamoCall("GetItem", {{"TableName", table.name()}, {"Key", key}, {"ConsistentRead", true}})
            .contains("Item");
    }

    test::TestTable first;
    test::TestTable second;
    test::SignedInSession session;
    // The session owns the credential provider, hence the deleter that does nothing. The container
    // is declared after the session so that it is destroyed first.
    ProviderContainer container{{awsCredentialProviderProvider.overrideWith([this](Ref&) {
        return std::shared_ptr<AwsCredentialProvider>(&session.provider, [](AwsCredentialProvider*) {});
    })}};
};

}  // namespace

TEST_F(AppCloudTable, EachRequestGoesToTheTableTheSessionNamesAndIsReported)
{
    signInTo(first);
    // Fetched once and used across both sign-ins, so the table name has to be looked up again for
    // later requests.
    DynamoService& table = container.read(dynamoServiceProvider);
    test::runTask(table.upsertItem(jsonToDdb({{"pk", "SITE#s1"}, {"sk", "STAFF#mia"}})));
    EXPECT_TRUE(holds(first, "STAFF#mia"));
    EXPECT_TRUE(container.read(connectivityServiceProvider).lastSuccessAt.has_value());

    // Signed in again to another stage: the same table object follows the new settings.
    signInTo(second);
    test::runTask(table.upsertItem(jsonToDdb({{"pk", "SITE#s1"}, {"sk", "STAFF#noa"}})));
    EXPECT_TRUE(holds(second, "STAFF#noa"));
    EXPECT_FALSE(holds(first, "STAFF#noa"));
}

TEST(AppCloudTableUnbound, WithoutACredentialProviderTheTableIsNotKnownYet)
{
    ProviderContainer container;
    EXPECT_THROW(test::runTask(container.read(dynamoServiceProvider).fetchItem("SITE#s1", "STAFF#mia")),
                 AppConfigMissingException);
}
