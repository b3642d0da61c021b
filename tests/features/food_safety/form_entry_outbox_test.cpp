#include "food_safety_device.h"

#include "core/sync/record_sync.h"
#include "features/food_safety/services/form_service.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

const QTimeZone outboxZone("Pacific/Auckland");

// Filed records on a device whose change queue sends them to DynamoDB Local.
class FormEntryOutbox : public testing::Test {
protected:
    std::optional<FormEntry> inTheCloud(const FormEntry& entry)
    {
        const std::optional<QJsonObject> item = table.item("SITE#s1", FormRemoteRepository::entrySortKey(entry));
        return item ? std::optional(FormEntry::fromJson(ddbToJson(*item), outboxZone)) : std::nullopt;
    }
    int queuedEntries()
    {
        int count = 0;
        for (const SyncEvent& event : device.coordinator().getPending())
            count += event.entityType == FormEntrySyncRepository::entityType;
        return count;
    }

    test::TestTable table;
    test::FoodSafetyDevice device{table};
};

TEST_F(FormEntryOutbox, AFiledRecordReachesTheCloudAndLeavesTheDevice)
{
    const FormEntry entry = test::filedCoolingRecord();
    FormEntry draft = entry;
    draft.isComplete = false;
    test::runTask(device.remote().pushDraft("s1", draft));   // the shared draft it was filled from

    device.relay.cut();
    device.local().saveEntry(entry);
    test::runTask(device.outbox().queueSubmit(entry));
    const SyncEvent queued = device.coordinator().getPending().value(0);
    EXPECT_EQ(queued.data, (QJsonObject{{"entryId", "e1"}, {"siteId", "s1"}, {"formName", "Cooling Cooked Food"}}));
    EXPECT_EQ(queued.operation, "create");
    EXPECT_ANY_THROW(test::runTask(device.container->read(formServiceProvider).pushQueuedEntry(entry, false)));
    EXPECT_EQ(device.local().getEntry("e1")->syncStatus, SyncStatus::syncFailed) << "a failed send marks the device copy";
    EXPECT_EQ(device.pending(), 1);

    ASSERT_NO_FATAL_FAILURE(device.sendAll());
    const std::optional<FormEntry> cloud = inTheCloud(entry);
    ASSERT_TRUE(cloud);
    EXPECT_EQ(cloud->syncStatus, SyncStatus::synced);
    EXPECT_EQ(cloud->syncedAt, device.clock.now());
    EXPECT_EQ(cloud->fieldValues, entry.fieldValues);
    EXPECT_EQ(device.local().getEntry("e1"), std::nullopt);
    EXPECT_FALSE(table.item("SITE#s1", FormRemoteRepository::draftSortKey(entry))) << "the shared draft goes";
}

TEST_F(FormEntryOutbox, AChangeOfADraftOrAGoneRecordSendsNothing)
{
    FormEntry draft = test::filedCoolingRecord("d1");
    draft.isComplete = false;
    device.local().saveEntry(draft);
    test::runTask(device.outbox().queueSubmit(draft));
    test::runTask(device.outbox().queueSubmit(test::filedCoolingRecord("gone")));
    ASSERT_NO_FATAL_FAILURE(device.sendAll());
    EXPECT_FALSE(inTheCloud(draft));
    EXPECT_FALSE(inTheCloud(test::filedCoolingRecord("gone")));
    EXPECT_TRUE(device.local().getEntry("d1")) << "a draft stays on the device";
}

TEST_F(FormEntryOutbox, LeftoversAreQueuedOnceForFiledRecordsWithoutAChange)
{
    device.relay.cut();
    FormEntry ticketed = test::filedCoolingRecord("a");
    FormEntry lost = test::filedCoolingRecord("b");
    FormEntry failed = test::filedCoolingRecord("c");
    failed.syncStatus = SyncStatus::syncFailed;
    FormEntry draft = test::filedCoolingRecord("d");
    draft.isComplete = false;
    FormEntry synced = test::filedCoolingRecord("e");
    synced.syncStatus = SyncStatus::synced;
    FormEntry elsewhere = test::filedCoolingRecord("f");
    elsewhere.siteId = "s2";
    for (const FormEntry& entry : {ticketed, lost, failed, draft, synced, elsewhere})
        device.local().saveEntry(entry);
    test::runTask(device.outbox().queueSubmit(ticketed));

    EXPECT_EQ(test::runTask(device.outbox().ticketLeftovers()), 2);
    EXPECT_EQ(queuedEntries(), 3);
    EXPECT_EQ(test::runTask(device.outbox().ticketLeftovers()), 0) << "each is queued once";
    device.container->read(currentSiteIdProvider.notifier()).set(std::nullopt);
    EXPECT_EQ(test::runTask(device.outbox().ticketLeftovers()), 0);

    device.container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    ASSERT_NO_FATAL_FAILURE(device.sendAll());
    for (const FormEntry& entry : {ticketed, lost, failed})
        EXPECT_TRUE(inTheCloud(entry)) << entry.id.toStdString();
}

TEST_F(FormEntryOutbox, ChangesAreNeverDeletedThroughTheQueue)
{
    try {
        device.outbox().applyDelete({});
        ADD_FAILURE() << "applied";
    } catch (const UnsupportedOperationException& refused) {
        EXPECT_EQ(refused.userMessage(), "Food safety entry tickets are create/update only");
    }
}

// The device store alone.
class FormEntryStore : public testing::Test {
protected:
    QTemporaryDir directory;
    test::FakeClock clock;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("brelvo-local.db"));
    FormEntryLocalRepository local{*database, clock};
};

TEST_F(FormEntryStore, ListsBetweenLocalBoundsNewestFirst)
{
    const QDateTime midnight(QDate(2025, 3, 4), QTime(0, 0), outboxZone);
    FormEntry atMidnight = test::filedCoolingRecord("a");
    atMidnight.recordedFor = midnight;
    FormEntry justAfter = test::filedCoolingRecord("b");
    justAfter.recordedFor = midnight.addMSecs(1);
    FormEntry otherForm = test::filedCoolingRecord("c");
    otherForm.formId = "tpl_pest_v1";
    otherForm.recordedFor = midnight.addSecs(3600);
    FormEntry otherSite = test::filedCoolingRecord("d");
    otherSite.siteId = "s2";
    for (const FormEntry& entry : {atMidnight, justAfter, otherForm, otherSite})
        local.saveEntry(entry);

    const auto ids = [](const QList<FormEntry>& entries) {
        QStringList found;
        for (const FormEntry& entry : entries)
            found.append(entry.id);
        return found;
    };
    EXPECT_EQ(ids(local.getEntriesForSite("s1")), QStringList({"c", "b", "a"}));
    EXPECT_EQ(ids(local.getEntriesForSite("s1", midnight)), QStringList({"c", "b", "a"}));
    EXPECT_EQ(ids(local.getEntriesForSite("s1", std::nullopt, midnight)), QStringList({"a"}));
    EXPECT_EQ(ids(local.getEntriesForForm("s1", "tpl_cooling_v1", midnight, midnight.addSecs(60))), QStringList({"b", "a"}));
    EXPECT_EQ(local.getEntry("a"), atMidnight);
}

TEST_F(FormEntryStore, MarkingAMissingRecordWritesNothing)
{
    local.markSyncFailed("nothing");
    EXPECT_EQ(database->count(FormEntryLocalRepository::store.name), 0);
    local.saveEntry(test::filedCoolingRecord());
    local.markSyncFailed("e1");
    EXPECT_EQ(local.getEntry("e1")->syncStatus, SyncStatus::syncFailed);
}

}  // namespace
}  // namespace brelvo
