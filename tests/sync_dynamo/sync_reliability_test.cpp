#include "dynamo_table.h"
#include "run_task.h"

#include "core/storage/document_database.h"
#include "core/sync/local_event_log.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

constexpr int kChanges = 500;

// One run of the child; counts the lines it printed by their first word.
class Child {
public:
    Child(const QString& directory, const test::TestTable& table, const QStringList& mode)
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                ++m_counts[line.section(QLatin1Char(' '), 0, 0)];
                m_last = line;
            }
        });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(BRELVO_SYNC_CHILD),
                        QStringList{directory, table.endpoint().toString(), table.name()} + mode);
        if (!m_process.waitForStarted(10000))
            throw std::runtime_error("the child did not start");
    }
    ~Child()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    int count(const QString& word) const { return m_counts.value(word); }
    bool waitFor(const QString& word, int times, std::chrono::milliseconds timeout = 60s)
    {
        return test::waitUntil([&] { return count(word) >= times || m_process.state() == QProcess::NotRunning; }, timeout)
               && count(word) >= times;
    }
    // SIGKILL: nothing of the child runs after it, no destructor, no flush.
    void killHard()
    {
        ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
        m_process.waitForFinished(5000);
    }
    bool finishedCleanly(std::chrono::milliseconds timeout = 120s)
    {
        test::waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, timeout);
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0 && count("done") == 1;
    }
    const QString& last() const { return m_last; }

private:
    QProcess m_process;
    QHash<QString, int> m_counts;
    QString m_last;
};

int ledgerItems(const test::TestTable& table)
{
    const QJsonObject answer = test::dynamoCall(
        QStringLiteral("Query"),
        QJsonObject{{"TableName", table.name()}, {"Select", "COUNT"}, {"ConsistentRead", true},
                    {"KeyConditionExpression", "pk = :pk AND begins_with(sk, :sk)"},
                    {"ExpressionAttributeValues", QJsonObject{{":pk", QJsonObject{{"S", "SITE#A"}}},
                                                              {":sk", QJsonObject{{"S", "LEDGER#"}}}}}});
    return answer.value("Count").toInt();
}

int counter(const test::TestTable& table)
{
    const QJsonObject answer = test::dynamoCall(
        QStringLiteral("GetItem"),
        QJsonObject{{"TableName", table.name()}, {"ConsistentRead", true},
                    {"Key", QJsonObject{{"pk", QJsonObject{{"S", "SITE#A"}}}, {"sk", QJsonObject{{"S", "COUNTER#changes"}}}}}});
    return answer.value("Item").toObject().value("count").toObject().value("N").toString().toInt();
}

}  // namespace

TEST(SyncReliability, ChangesKilledWhileRecordingAndDrainingAreAllStoredExactlyOnce)
{
    test::TestTable table;
    QTemporaryDir directory;
    const QStringList record{QStringLiteral("record"), QString::number(kChanges)};
    const QStringList drain{QStringLiteral("drain")};
    {
        Child child(directory.path(), table, record);
        ASSERT_TRUE(child.waitFor("recorded", 120)) << child.last().toStdString();
        child.killHard();
    }
    {
        Child child(directory.path(), table, record);
        ASSERT_TRUE(child.waitFor("recorded", 150)) << child.last().toStdString();
        child.killHard();
    }
    {
        Child child(directory.path(), table, record);
        ASSERT_TRUE(child.waitFor("recorded-all", 1)) << child.last().toStdString();
        // Killed while draining, unless it has sent everything by then.
        child.waitFor("pending", child.count("pending") + 40);
        child.killHard();
    }
    for (int run = 0; run < 2; ++run) {
        Child child(directory.path(), table, drain);
        child.waitFor("pending", 30);
        child.killHard();
    }
    {
        Child child(directory.path(), table, drain);
        EXPECT_TRUE(child.finishedCleanly()) << child.last().toStdString();
    }

    EXPECT_EQ(ledgerItems(table), kChanges);
    EXPECT_EQ(counter(table), kChanges);
    auto database = DocumentDatabase::open(directory.filePath(QStringLiteral("brelvo-local.db")));
    LocalEventLog log(*database);
    EXPECT_EQ(log.getPendingCount(), 0);
    EXPECT_EQ(database->count(mainStore.name), kChanges);   // every change has its local copy
}
