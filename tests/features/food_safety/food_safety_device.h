#pragma once

// One device of site "s1", wired as start-up wires food safety: its own local database file and
// change queue on a fake clock in Pacific/Auckland, sending to a table of DynamoDB Local through
// a relay the test cuts to take the network away. Two of them over one table are two devices.

#include "dynamo_table.h"
#include "queued_device.h"
#include "run_task.h"

#include "features/food_safety/data/form_entry_local_repository.h"
#include "features/food_safety/data/form_entry_sync_repository.h"
#include "features/food_safety/data/form_remote_repository.h"
#include "features/food_safety/food_safety_module.h"
#include "features/food_safety/services/follow_up_tasks.h"
#include "core/clients/object_storage.h"
#include "utils/dynamo_attributes.h"
#include "utils/s3_client.h"

#include <QJsonArray>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace brelvo::test {

class FoodSafetyDevice : public QueuedDevice {
public:
    // `extra` binds what a test adds (the media bucket, the audit trail).
    FoodSafetyDevice(const TestTable& table, const QString& siteId = QStringLiteral("s1"),
                     const QString& userId = QStringLiteral("u1"), std::vector<Override> extra = {})
        : FoodSafetyDevice(table.endpoint(), table, siteId, userId, std::move(extra))
    {
    }
    // Reaching the table through `cloud` (a relay in front of it).
    FoodSafetyDevice(const QUrl& cloud, const TestTable& table, const QString& siteId = QStringLiteral("s1"),
                     const QString& userId = QStringLiteral("u1"), std::vector<Override> extra = {})
        : QueuedDevice(cloud, table.name())
    {
        std::vector<Override> overrides = deviceOverrides();
        for (Override& binding : extra)
            overrides.push_back(std::move(binding));
        runTask(foodSafetyModule.openLocalRepositories(*database, clock, overrides));
        open(std::move(overrides), siteId, userId);
        kept.push_back(registerListenedRepository(*container, coordinator(), FormEntrySyncRepository::entityType,
                                                  formEntrySyncRepositoryProvider));
        kept.push_back(registerListenedRepository(*container, coordinator(), FollowUpTaskSync::entityType,
                                                  followUpTaskSyncProvider));
    }

    FormEntryLocalRepository& local() { return container->read(formEntryLocalRepositoryProvider); }
    FormEntrySyncRepository& outbox() { return container->read(formEntrySyncRepositoryProvider); }
    FormRemoteRepository& remote() { return container->read(formRemoteRepositoryProvider); }
};

// The media bucket binding of a device: S3 at whatever `endpoint` answers when a client is made.
inline Override mediaStorageAt(std::function<QUrl()> endpoint, std::function<QString()> bucket)
{
    return foodSafetyMediaStorageProvider.overrideWithValue(ObjectStorage{
        [endpoint = std::move(endpoint)] {
            return std::make_unique<S3Client>(
                "us-east-1", []() -> QCoro::Task<AwsCredentials> { co_return AwsCredentials{"BRELVOTEST", "secret", {}, {}}; },
                endpoint(), nullptr, Clock::system());
        },
        std::move(bucket)});
}

// The items of a site under a sort-key prefix, read consistently, as plain JSON.
inline QList<QJsonObject> siteItemsUnder(const TestTable& table, const QString& prefix,
                                         const QString& siteId = QStringLiteral("s1"))
{
    const QJsonObject reply = dynamoCall(
        "Query", QJsonObject{{"TableName", table.name()},
                             {"KeyConditionExpression", "pk = :pk AND begins_with(sk, :sk)"},
                             {"ExpressionAttributeValues", QJsonObject{{":pk", QJsonObject{{"S", "SITE#" + siteId}}},
                                                                       {":sk", QJsonObject{{"S", prefix}}}}},
                             {"ConsistentRead", true}});
    QList<QJsonObject> items;
    for (const QJsonValue& item : reply.value("Items").toArray())
        items.append(ddbToJson(item.toObject()));
    return items;
}

// A filed cooling record of site s1 for 07:30 on 4 March 2025, Auckland time, filed at 08:05.
inline FormEntry filedCoolingRecord(const QString& id = QStringLiteral("e1"))
{
    const QTimeZone auckland("Pacific/Auckland");
    FormEntry entry;
    entry.id = id;
    entry.siteId = QStringLiteral("s1");
    entry.formId = QStringLiteral("tpl_cooling_v1");
    entry.formName = QStringLiteral("Cooling Cooked Food");
    entry.submittedByUserId = QStringLiteral("u1");
    entry.submittedByName = QStringLiteral("Ana");
    entry.submittedAt = QDateTime(QDate(2025, 3, 4), QTime(8, 5), auckland);
    entry.recordedFor = QDateTime(QDate(2025, 3, 4), QTime(7, 30), auckland);
    entry.fieldValues = QJsonObject{{"product_name", "Soup"}, {"outcome", "Pass"}};
    entry.isComplete = true;
    return entry;
}

}  // namespace brelvo::test
