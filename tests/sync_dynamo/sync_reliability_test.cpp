/*
 * Runs a separate process that records changes and drains them to the table, kills it at several
 * points, and then counts what arrived. The runs have only the scratch directory and the table in
 * common, so whatever a killed run had not stored there is lost to the next. Three runs record,
 * the third until all changes are in the log; two more drain part of it and the last must empty it
 * and exit by itself. The test follows each run through the lines the child prints, and the final
 * counts are read once no child is left.
 */
#include "dynamo_table.h"
#include "run_task.h"

#include "core/storage/document_database.h"
#include "core/sync/local_event_log.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <limits>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// Has to stay well above 120 + 150, the changes the first two runs wait for. A run reports only
// changes it adds, so if the first had recorded nearly all of them the second would never reach
// its 150.
constexpr int kChanges = 500;

// One run of the child; counts the lines it printed by their first word.
class Child {
public:
    Child(const QString& directory, const test::TestTable& table, const QStringList& mode)
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            // One signal can bring several lines, and a line still cut short stays buffered until
            // its end arrives. The line "pending 380" adds one to the count of pending and sets
            // m_pending to 380, while recorded-all is a word apart from recorded.
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                const QString word = line.section(QLatin1Char(' '), 0, 0);
                ++m_counts[word];
                if (word == QLatin1String("pending"))
                    m_pending = line.section(QLatin1Char(' '), 1, 1).toInt();
                m_last = line;
            }
        });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(BRELVO_SYNC_CHILD),
                        QStringList{directory, table.endpoint().toString(), table.name()} + mode);
        if (!m_process.waitForStarted(10000))
            throw std::runtime_error("the child did not start");
    }
    // Also ends the child when a failed ASSERT leaves the test early, so it does not go on writing
    // to the directory and table.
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
        // Stops waiting when the child ends, then checks the count again, so a child that printed
        // enough before it ended still passes and one that died early fails without using up the
        // timeout.
        return test::waitUntil([&] { return count(word) >= times || m_process.state() == QProcess::NotRunning; }, timeout)
               && count(word) >= times;
    }
    // Until the log holds at most `count` changes: sends are in flight and answered ones are
    // waiting for their removal to commit.
    bool waitForPendingAtMost(int count, std::chrono::milliseconds timeout = 120s)
    {
        // True also when the child has ended, whatever was left. Before the first report m_pending
        // is the largest int, so a child that has said nothing yet does not pass as drained.
        return test::waitUntil([&] { return m_pending <= count || m_process.state() == QProcess::NotRunning; },
                               timeout);
    }
    // SIGKILL: nothing of the child runs after it, no destructor, no flush. A child that has
    // ended has no process left to kill (and pid 0 would be our own group).
    void killHard()
    {
        const qint64 pid = m_process.processId();
        if (pid > 0 && m_process.state() != QProcess::NotRunning)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        // The next run opens the same database, so this one has to be gone first.
        m_process.waitForFinished(5000);
    }
    bool finishedCleanly(std::chrono::milliseconds timeout = 120s)
    {
        test::waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, timeout);
        // Exit status and code say nothing while the process still runs, as after a timeout. The
        // done line is printed once the child's event loop has returned, so it marks a run that
        // got to its end.
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0 && count("done") == 1;
    }
    const QString& last() const { return m_last; }

private:
    QProcess m_process;
    QHash<QString, int> m_counts;
    int m_pending = std::numeric_limits<int>::max();
    QString m_last;
};

// Reads a single page of the query, which is enough because 500 items this small stay far below
// DynamoDB's 1 MB page limit.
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
    // DynamoDB sends numbers as strings, hence the step through toString. A missing counter item
    // comes out as 0.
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
        // Killed while draining, as many in flight as the app sends, unless it has sent everything by then.
        child.waitForPendingAtMost(kChanges - 60);
        child.killHard();
    }
    // Goes down to 250 changes left and then to 100, so the final run still has work unless a
    // child got further before it was killed.
    for (const int left : {kChanges / 2, kChanges / 5}) {
        Child child(directory.path(), table, drain);
        child.waitForPendingAtMost(left);
        child.killHard();
    }
    {
        Child child(directory.path(), table, drain);
        EXPECT_TRUE(child.finishedCleanly()) << child.last().toStdString();
    }

    EXPECT_EQ(ledgerItems(table), kChanges);
    // A change sent twice would put the same ledger key and leave that count at 500, but a second
    // ADD would show here as 501. A lost change would leave both short.
    EXPECT_EQ(counter(table), kChanges);
    auto database = DocumentDatabase::open(directory.filePath(QStringLiteral("brelvo-local.db")));
    LocalEventLog log(*database);
    EXPECT_EQ(log.getPendingCount(), 0);
    EXPECT_EQ(database->count(mainStore.name), kChanges);   // every change has its local copy
}
