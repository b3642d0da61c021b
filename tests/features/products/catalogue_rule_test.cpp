/*
 * Runs an account's catalogue mode against a local DynamoDB table: how stored text becomes a mode,
 * and how the repository writes it and reads it back. The fixture holds the table, a clock and a
 * user that a test can change between edits, and it reads the raw item beside the repository to
 * check what was really stored.
 */
#include "dynamo_table.h"
#include "fake_clock.h"
#include "local_cloud.h"
#include "run_task.h"

#include "features/products/data/catalogue_rule.h"
#include "utils/dynamo_attributes.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

TEST(CatalogueModeText, OnlyTheExactStoredTextCounts)
{
    EXPECT_EQ(catalogueModeFromDbName(QStringLiteral("sharedOnly")), CatalogueMode::sharedOnly);
    EXPECT_EQ(catalogueModeFromDbName(QStringLiteral("sharedFirst")), CatalogueMode::sharedFirst);
    // Capitals count: this text differs from a stored one by a single letter and falls back to
    // own, as a missing text does.
    EXPECT_EQ(catalogueModeFromDbName(QStringLiteral("SharedOnly")), CatalogueMode::own);
    EXPECT_EQ(catalogueModeFromDbName(std::nullopt), CatalogueMode::own);
}

class CatalogueRuleTable : public ::testing::Test {
protected:
    // Reads the item without going through the repository. The read is a consistent one because
    // DynamoDB's default read may miss a write made just before.
    std::optional<QJsonObject> stored()
    {
        const QJsonObject answer = test::dynamoCall(
            "GetItem", {{"TableName", table.name()},
                        {"Key", documentToDdb({{"pk", "ACCOUNT#acc1"}, {"sk", "CATALOGUE"}})},
                        {"ConsistentRead", true}});
        if (!answer.contains("Item"))
            return std::nullopt;
        return ddbToDocument(answer.value("Item").toObject());
    }

    test::TestTable table;
    test::FakeClock clock;
    std::optional<QString> user = QStringLiteral("u1");
    // The user comes through a lambda, so a test that changes user affects the next edit.
    CatalogueRuleRepository rules{DynamoService(test::localDynamoClient(table.endpoint()), [this] { return table.name(); }),
                                  clock, [this] { return user; }};
};

TEST_F(CatalogueRuleTable, ReadsOwnUntilSetAndKeepsOneItemWithTheLastStamp)
{
    using test::runTask;
    EXPECT_EQ(runTask(rules.fetch("acc1")), CatalogueMode::own);

    runTask(rules.set("acc1", CatalogueMode::sharedFirst));
    const QString firstEdit = stored()->value("edit").toString();
    clock.advance(std::chrono::minutes(5));
    // The mode stays the same, so the stamp is what must change: the clock is five minutes on, and
    // with no user it ends in a bare '#' where the first ended in "#u1".
    user = std::nullopt;
    runTask(rules.set("acc1", CatalogueMode::sharedFirst));

    const QJsonObject item = *stored();
    EXPECT_EQ(item.value("mode").toString(), "sharedFirst");
    EXPECT_NE(item.value("edit").toString(), firstEdit);
    EXPECT_TRUE(item.value("edit").toString().endsWith('#'));   // nobody signed in
    EXPECT_TRUE(firstEdit.endsWith("#u1"));
    EXPECT_EQ(runTask(rules.fetch("acc1")), CatalogueMode::sharedFirst);

    // Replaces the whole item with a mode in the wrong case; the read must give own instead of
    // failing.
    test::dynamoCall("PutItem", {{"TableName", table.name()},
                                 {"Item", documentToDdb({{"pk", "ACCOUNT#acc1"}, {"sk", "CATALOGUE"}, {"mode", "SHAREDONLY"}})}});
    EXPECT_EQ(runTask(rules.fetch("acc1")), CatalogueMode::own);
}

}  // namespace
