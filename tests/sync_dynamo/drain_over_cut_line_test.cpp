// The change queue draining, eight in flight, to DynamoDB Local through a relay that cuts the line
// at points a seeded random source picks: before a request reaches the table, or after the table
// acted on it and before its answer comes back.

#include "ledger_sync.h"
#include "queue_over_cut_cloud.h"
#include "run_task.h"

#include "base/random_source.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <map>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

constexpr int kRecords = 20;
constexpr int kChangesPerRecord = 10;

QString recordName(int record)
{
    return QStringLiteral("rec%1").arg(record, 2, 10, QLatin1Char('0'));
}

// Each change sets its record's value and sequence number and counts itself, only when the
// record has not had that change or a later one yet: a resend is refused and absorbed.
class CountedSync : public SyncRepository {
public:
    explicit CountedSync(DynamoService table) : m_table(std::move(table)) {}

    AfterCommit applyCreate(const QJsonObject&) override { return {}; }
    AfterCommit applyUpdate(const QJsonObject&) override { return {}; }
    AfterCommit applyDelete(const QJsonObject&) override { throw std::logic_error("never deleted"); }

    QCoro::Task<void> syncToRemote(SyncEvent event, CancellationToken cancel) override
    {
        UpdateItemOptions update;
        update.setExpressions = {{"#v", ":v"}, {"#s", ":s"}, {"#n", "if_not_exists(#n, :zero) + :one"}};
        update.values = QJsonObject{{":v", QJsonObject{{"S", event.data.value("value").toString()}}},
                                    {":s", QJsonObject{{"N", QString::number(event.data.value("seq").toInt())}}},
                                    {":zero", QJsonObject{{"N", "0"}}},
                                    {":one", QJsonObject{{"N", "1"}}}};
        update.condition = QStringLiteral("attribute_not_exists(#s) OR #s < :s");
        DynamoService table = m_table.cancellable(cancel);
        try {
            co_await table.updateItem(QStringLiteral("SITE#A"), QStringLiteral("REC#") + *event.recordId,
                                      QJsonObject{{"#v", "value"}, {"#s", "seq"}, {"#n", "applied"}}, update);
        } catch (const DynamoException& refused) {
            if (!refused.isConditionalCheckFailed())
                throw;
        }
    }

private:
    DynamoService m_table;
};

// The record and sequence number of each update the table was sent, in the order it was sent.
std::map<QString, std::vector<int>> updatesAsSent(const QList<QByteArray>& requests)
{
    std::map<QString, std::vector<int>> sent;
    for (const QByteArray& request : requests) {
        if (!request.contains("DynamoDB_20120810.UpdateItem"))
            continue;
        const QJsonObject body = QJsonDocument::fromJson(request.mid(request.indexOf("\r\n\r\n") + 4)).object();
        const QString record = body.value("Key").toObject().value("sk").toObject().value("S").toString().mid(4);
        const int seq = body.value("ExpressionAttributeValues").toObject().value(":s").toObject().value("N").toString().toInt();
        sent[record].push_back(seq);
    }
    return sent;
}

}  // namespace

TEST(DrainOverACutLine, EveryChangeLandsOnceLastValueWinsAndEachRecordsChangesArriveInLogOrder)
{
    test::QueueOverCutCloud cloud;
    SeededRandomSource random(62);
    int cutsBeforeRequest = 0;
    int cutsBeforeAnswer = 0;
    // One request in 25 never arrives, and one answer in 25 is lost.
    const auto cutSometimes = [&random](int& cuts) {
        if (random.nextInt(25) != 0)
            return false;
        ++cuts;
        return true;
    };
    cloud.relay.watchRequests([&](const QByteArray&) { return cutSometimes(cutsBeforeRequest); },
                              [&] { return cutSometimes(cutsBeforeAnswer); });
    auto container = test::ledgerContainer(
        cloud.log, {clockProvider.overrideWith([&cloud](Ref&) { return std::shared_ptr<Clock>(&cloud.clock, [](Clock*) {}); }),
                    syncSendsInFlightProvider.overrideWithValue(8)});
    SyncCoordinator& coordinator = container->read(syncCoordinatorProvider);
    const QString tableName = cloud.table.name();
    coordinator.registerRepository(
        QStringLiteral("counted"),
        std::make_shared<CountedSync>(DynamoService(
            test::localDynamoClient(cloud.relay.urlFor(cloud.table.endpoint()), QStringLiteral("BRELVOTEST"), {}, 5s),
            [tableName] { return tableName; })));

    // The records' changes mixed in the log as a busy shop makes them, often one record's
    // changes side by side.
    std::vector<int> made(kRecords, 0);
    for (int change = 0; change < kRecords * kChangesPerRecord; ++change) {
        int record = int(random.nextInt(kRecords));
        while (made[record] == kChangesPerRecord)
            record = (record + 1) % kRecords;
        const int seq = ++made[record];
        test::runTask(coordinator.recordChange(
            QJsonObject{{"value", QStringLiteral("%1-%2").arg(recordName(record)).arg(seq)}, {"seq", seq}},
            QStringLiteral("counted"), QStringLiteral("update"), recordName(record)));
    }
    std::map<QString, std::vector<int>> logOrder;
    for (const SyncEvent& event : cloud.log->getPending())
        logOrder[*event.recordId].push_back(event.data.value("seq").toInt());

    for (int round = 0; round < 400 && cloud.log->getPendingCount() > 0; ++round) {
        cloud.relay.restore();
        cloud.clock.advance(61s);   // past any quiet period and retry gap
        test::runTask(coordinator.drain(), 60s);
    }

    EXPECT_EQ(cloud.log->getPendingCount(), 0);
    EXPECT_GT(cutsBeforeRequest, 0);
    EXPECT_GT(cutsBeforeAnswer, 0);
    const std::map<QString, std::vector<int>> sent = updatesAsSent(cloud.relay.requests());
    int resent = 0;
    for (int record = 0; record < kRecords; ++record) {
        const QString name = recordName(record);
        SCOPED_TRACE(name.toStdString());
        const std::optional<QJsonObject> item = cloud.table.item(QStringLiteral("SITE#A"), QStringLiteral("REC#") + name);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->value("value").toObject().value("S").toString(), QStringLiteral("%1-%2").arg(name).arg(kChangesPerRecord));
        EXPECT_EQ(item->value("applied").toObject().value("N").toString(), QString::number(kChangesPerRecord));
        // As the table received them: repeats of a change whose answer was lost, never one
        // change before an earlier one of its record.
        std::vector<int> arrived = sent.at(name);
        EXPECT_TRUE(std::is_sorted(arrived.begin(), arrived.end()));
        const auto repeats = std::unique(arrived.begin(), arrived.end());
        resent += int(arrived.end() - repeats);
        arrived.erase(repeats, arrived.end());
        EXPECT_EQ(arrived, logOrder.at(name));
    }
    EXPECT_GT(resent, 0);   // some answers were lost after the table had acted
}
