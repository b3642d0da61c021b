/*
 * Exercises the on-disk document store from first opening to damaged files: file modes, round
 * trips, queries, key allocation, transactions with their change notices, survival of a killed
 * writer, and the clean-up of legacy files. The database is a process-wide instance, so the
 * fixture resets it and points it at a fresh temporary directory around each test. Opening runs as
 * a task that returns the instance and leaves the clean-up to later turns of the event loop. Tests
 * that look at the clean-up therefore have to pump events before they check its outcome.
 */
#include "core/storage/local_database.h"

#include "log_capture.h"
#include "run_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace brelvo;

namespace {

class LocalDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the temporary root exists at this point. Tests that place files in the directory
        // before opening must create it themselves with mkpath.
        m_directory = m_root.path() + QStringLiteral("/home/Documents");
        LocalDatabase::resetForTests();
        LocalDatabase::setDocumentsDirectoryOverride(m_directory);
    }
    void TearDown() override
    {
        // Pending events run first, while the override still points at this test's directory.
        settle();
        LocalDatabase::resetForTests();
        LocalDatabase::setDocumentsDirectoryOverride(std::nullopt);
    }
    // Runs the opening task to its end; a failed opening comes out of here as an exception. The
    // reference belongs to the shared instance, so it must not be used after a reset.
    DocumentDatabase& open() { return test::runTask(LocalDatabase::getInstance())->database(); }
    // Lets the background clean-up of an opening finish inside the test that opened.
    static void settle()
    {
        // Handling one event can queue another, so a single pass might leave work behind.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QString file(const QString& name) const { return QDir(m_directory).filePath(name); }
    static int mode(const QString& path)
    {
        // Keeps only the permission bits. A file that can't be examined gives -1, which matches no
        // real mode, so a missing file fails the comparison with 0600.
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    }

    // Deletes the directory with everything in it when the fixture is destroyed, which is after
    // TearDown has run.
    QTemporaryDir m_root;
    QString m_directory;
};

// One store with text keys and one with integer keys; only the latter is used with add, which
// picks the key itself.
const StringStore settingsStore{QStringLiteral("settings")};
const IntStore syncEvents{QStringLiteral("sync_events")};

}  // namespace

TEST_F(LocalDatabaseTest, NewDocumentsDirectoryGetsTheDurableOwnerOnlyFile)
{
    EXPECT_EQ(LocalDatabase::dbOrNull(), nullptr);
    DocumentDatabase& db = open();
    EXPECT_EQ(LocalDatabase::dbOrNull(), &db);
    EXPECT_EQ(&test::runTask(LocalDatabase::getInstance())->database(), &db);
    EXPECT_EQ(db.path(), file(QStringLiteral("brelvo-local.db")));
    // In SQLite, synchronous 2 is FULL: with a write-ahead log, the log is synced at each commit,
    // so a commit doesn't rest on a later checkpoint.
    EXPECT_EQ(db.pragmaText("journal_mode"), QStringLiteral("wal"));
    EXPECT_EQ(db.pragmaText("synchronous"), QStringLiteral("2"));

    // A write comes first so that the -wal and -shm files exist when their modes are read.
    db.put(mainStore, QStringLiteral("cart"), QJsonObject{{"id", "c1"}});
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_EQ(mode(db.path() + QLatin1String(suffix)), 0600) << suffix;
}

TEST_F(LocalDatabaseTest, RecordsRoundTripPerStoreWithValuesBoundAsParameters)
{
    DocumentDatabase& db = open();
    // Pasted into an SQL string, this would close the literal and drop the table. It serves as key
    // and as value, so both paths are covered.
    const QString hostile = QStringLiteral("x'); DROP TABLE records; --");
    const QList<QJsonValue> values = {QJsonObject{{"name", hostile}, {"qty", 2}}, QJsonArray{1, "two", true},
                                      QJsonValue(hostile), QJsonValue(4.25), QJsonValue(false)};
    for (int i = 0; i < values.size(); ++i)
        db.put(mainStore, hostile + QString::number(i), values[i]);
    // The same key as the first record of mainStore, with another value: neither store may
    // overwrite or reveal the other's record.
    db.put(settingsStore, hostile + QStringLiteral("0"), QJsonObject{{"other", true}});

    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(db.get(mainStore, hostile + QString::number(i)), values[i]) << i;
    EXPECT_EQ(db.get(settingsStore, hostile + QStringLiteral("0")), QJsonValue(QJsonObject{{"other", true}}));
    EXPECT_FALSE(db.get(settingsStore, hostile + QStringLiteral("1")).has_value());

    EXPECT_TRUE(db.remove(mainStore, hostile + QStringLiteral("0")));
    // The second removal finds nothing and says so with false instead of throwing.
    EXPECT_FALSE(db.remove(mainStore, hostile + QStringLiteral("0")));
    EXPECT_EQ(db.count(mainStore.name), values.size() - 1);
    // A field path containing a double quote is refused with an exception.
    EXPECT_THROW(db.find(mainStore, Finder{Filter::equals(QStringLiteral("a\".b"), 1), {}, 0, -1}), LocalDatabaseException);
}

TEST_F(LocalDatabaseTest, FindFiltersSortsAndPages)
{
    DocumentDatabase& db = open();
    const StringStore items{QStringLiteral("stock_items")};
    const QStringList names = {"flour", "milk", "eggs", "sugar", "butter"};
    // Even indexes belong to site b and odd ones to site a, with qty rising by ten: k0 flour 0, k1
    // milk 10, k2 eggs 20, k3 sugar 30, k4 butter 40.
    for (int i = 0; i < names.size(); ++i)
        db.put(items, QStringLiteral("k%1").arg(i),
               QJsonObject{{"name", names[i]}, {"site", QJsonObject{{"id", i % 2 ? "a" : "b"}}}, {"qty", i * 10}});

    // Skips one match and takes one. Both conditions must hold, and the dotted path reaches into
    // the nested site object.
    Finder finder{Filter::all({Filter::equals(QStringLiteral("site.id"), "b"),
                               Filter::greaterOrEqual(QStringLiteral("qty"), 0)}),
                  {{QStringLiteral("name"), false}}, 1, 1};
    const auto page = db.find(items, finder);
    ASSERT_EQ(page.size(), 1);
    EXPECT_EQ(page[0].key, QStringLiteral("k2"));   // site b by name, descending: flour, eggs, butter

    // k0 (0) and k1 (10) are under 15; k4 has qty 40 and gets in through its key alone. keyField
    // addresses the record's key, not a field of its JSON, and -1 sets no limit.
    const auto cheap = db.find(items, {Filter::any({Filter::lessThan(QStringLiteral("qty"), 15),
                                                    Filter::equals(Filter::keyField, "k4")}),
                                       {{Filter::keyField, true}}, 0, -1});
    QStringList keys;
    for (const auto& record : cheap)
        keys << record.key;
    EXPECT_EQ(keys, (QStringList{"k0", "k1", "k4"}));
    EXPECT_EQ(db.count(items.name, Filter::notEquals(QStringLiteral("site.id"), "a")), 3);
}

TEST_F(LocalDatabaseTest, IntegerKeysAreHandedOutInAppendOrderAndNeverReused)
{
    DocumentDatabase& db = open();
    EXPECT_EQ(db.add(syncEvents, QJsonObject{{"n", 1}}), 1);
    EXPECT_EQ(db.add(syncEvents, QJsonObject{{"n", 2}}), 2);
    EXPECT_TRUE(db.remove(syncEvents, 2));
    // Key 2 was the highest and is gone, so taking the highest remaining key plus one would hand
    // out 2 again. The expected 3 shows that a removed key stays used.
    EXPECT_EQ(db.add(syncEvents, QJsonObject{{"n", 3}}), 3);
    const auto all = db.find(syncEvents);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].key, 1);
    EXPECT_EQ(all[1].value.toObject().value("n").toInt(), 3);
}

TEST_F(LocalDatabaseTest, FailedTransactionLeavesNothingAndNotifiesNothing)
{
    DocumentDatabase& db = open();
    QList<RecordChange> heard;
    auto subscription = db.onChanges(mainStore.name, [&](const QList<RecordChange>& changes) { heard += changes; });
    auto events = db.onChanges(syncEvents.name, [&](const QList<RecordChange>& changes) { heard += changes; });

    // The exception leaves transaction with its own type after the writes to both stores have been
    // undone.
    EXPECT_THROW(db.transaction([&] {
        db.put(mainStore, QStringLiteral("cart"), QJsonObject{{"total", 5}});
        db.add(syncEvents, QJsonObject{{"entity", "cart"}});
        throw std::runtime_error("payment refused");
    }), std::runtime_error);
    EXPECT_FALSE(db.get(mainStore, QStringLiteral("cart")).has_value());
    EXPECT_EQ(db.count(syncEvents.name), 0);
    EXPECT_TRUE(heard.isEmpty());

    // A committed one is heard once, after COMMIT: the observer already reads what was written,
    // and a nested part that failed and was caught is neither kept nor heard.
    std::optional<QJsonValue> seenInside;
    // Reads through the same database from inside the callback, which shows whether the notice
    // comes after the data is in place.
    auto reader = db.onChanges(mainStore.name, [&](const QList<RecordChange>&) {
        seenInside = db.get(mainStore, QStringLiteral("cart"));
    });
    db.transaction([&] {
        db.put(mainStore, QStringLiteral("cart"), QJsonObject{{"total", 7}});
        try {
            // The inner failure is caught inside the outer transaction, so only "draft" is undone;
            // "cart" and the event added below still commit.
            db.transaction([&] {
                db.put(mainStore, QStringLiteral("draft"), QJsonObject{});
                throw std::runtime_error("abandoned");
            });
        } catch (const std::runtime_error&) {
        }
        db.add(syncEvents, QJsonObject{{"entity", "cart"}});
        EXPECT_TRUE(heard.isEmpty());
    });
    ASSERT_EQ(heard.size(), 2);
    EXPECT_EQ(heard[0].key, QJsonValue("cart"));
    // The key is 1 although the failed transaction had already added an event: its key was rolled
    // back along with the record.
    EXPECT_EQ(heard[1].key, QJsonValue(1));
    EXPECT_EQ(seenInside, QJsonValue(QJsonObject{{"total", 7}}));
    EXPECT_FALSE(db.get(mainStore, QStringLiteral("draft")).has_value());

    // Once cancelled, the removal adds nothing to `heard`. `reader` is still subscribed, but it
    // writes only to `seenInside`.
    subscription.cancel();
    db.remove(mainStore, QStringLiteral("cart"));
    EXPECT_EQ(heard.size(), 2);
}

TEST_F(LocalDatabaseTest, AcknowledgedPutOutlivesAKilledProcess)
{
    QDir().mkpath(m_directory);
    QProcess writer;
    writer.start(QStringLiteral(BRELVO_DATABASE_WRITER), {m_directory, QStringLiteral("order-77")});
    ASSERT_TRUE(writer.waitForStarted());
    // Also ends when the writer exits early, so a failed start shows at the next check instead of
    // using up the whole wait.
    ASSERT_TRUE(test::waitUntil([&] { return writer.canReadLine() || writer.state() == QProcess::NotRunning; }));
    // The writer prints this line after its put has returned, so the kill below can't come before
    // the write was acknowledged.
    ASSERT_EQ(writer.readLine().trimmed(), QByteArray("put"));
    ::kill(pid_t(writer.processId()), SIGKILL);
    writer.waitForFinished();
    // Confirms that the signal ended the process; a normal exit could have closed the database in
    // an orderly way and proved nothing.
    ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit);

    EXPECT_EQ(open().get(mainStore, QStringLiteral("order-77")), QJsonValue(QJsonObject{{"total", 12.5}, {"lines", 3}}));
}

TEST_F(LocalDatabaseTest, LegacyFilesGoWithTheirConsoleLinesAndAnUndeletableOneIsReported)
{
    // A directory with something in it stands where a legacy file is expected, which makes the
    // deletion fail reliably.
    QDir().mkpath(m_directory + QStringLiteral("/brelvo-products.db/inside"));
    for (const QString& name : {QStringLiteral("brelvo-cart.db"), QStringLiteral(".brelvo.db")}) {
        QFile legacy(file(name));
        ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
    }
    {
        test::LogCapture console;
        test::runTask(LocalDatabase::cleanUpLegacyFiles());
        // The failure in the middle doesn't stop the run: the file after it is still deleted and
        // the closing line still appears.
        EXPECT_EQ(console.messages(), (QStringList{
            "Deleted legacy database: " + file("brelvo-cart.db"),
            "Error deleting legacy database " + file("brelvo-products.db") + ": Directory not empty",
            "Deleted legacy database: " + file(".brelvo.db"),
            "Legacy database cleanup completed"}));
        EXPECT_EQ(console.problems(), QStringList{"brelvo.storage: Error deleting legacy database "
                                                  + file("brelvo-products.db") + ": Directory not empty"});
    }
    EXPECT_FALSE(QFileInfo::exists(file("brelvo-cart.db")));
    EXPECT_FALSE(QFileInfo::exists(file(".brelvo.db")));

    test::LogCapture again;
    test::runTask(LocalDatabase::cleanUpLegacyFiles());
    // Files already gone are passed over without a line, while the one that can't be deleted is
    // reported on every run.
    EXPECT_EQ(again.messages(), (QStringList{
        "Error deleting legacy database " + file("brelvo-products.db") + ": Directory not empty",
        "Legacy database cleanup completed"}));
}

TEST_F(LocalDatabaseTest, OpeningRemovesLegacyFilesInTheBackground)
{
    QDir().mkpath(m_directory);
    QFile(file("brelvo-sync-events.db")).open(QIODevice::WriteOnly);
    test::LogCapture console;
    open();
    EXPECT_TRUE(QFileInfo::exists(file("brelvo-sync-events.db")));   // not before the caller has its instance
    EXPECT_TRUE(test::waitUntil([&] { return !QFileInfo::exists(file("brelvo-sync-events.db")); }));
    settle();
    EXPECT_EQ(console.messages(), (QStringList{"Deleted legacy database: " + file("brelvo-sync-events.db"),
                                               "Legacy database cleanup completed"}));
}

TEST_F(LocalDatabaseTest, DamagedFileIsReportedAndLeftByteForByte)
{
    QDir().mkpath(m_directory);
    QByteArray noise(8192, Qt::Uninitialized);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator seeded(91);
    for (char& byte : noise)
        byte = char(seeded.bounded(256));
    QFile damaged(file("brelvo-local.db"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(noise);
    damaged.close();
    QFile(file("brelvo-cart.db")).open(QIODevice::WriteOnly);

    try {
        open();
        FAIL() << "a damaged file opened";
    } catch (const LocalDatabaseException& error) {
        EXPECT_TRUE(error.userMessage().contains(file("brelvo-local.db"))) << error.what();
        EXPECT_TRUE(error.userMessage().contains("damaged")) << error.what();
    }
    // A failed opening must not leave a half-made instance for later callers to pick up.
    EXPECT_EQ(LocalDatabase::dbOrNull(), nullptr);
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    EXPECT_EQ(damaged.readAll(), noise);
    EXPECT_FALSE(QFileInfo::exists(file("brelvo-local.db-wal")));
    // Gives any queued clean-up the chance to run; without it the next check could pass merely by
    // looking too early.
    settle();
    EXPECT_TRUE(QFileInfo::exists(file("brelvo-cart.db")));   // no clean-up after a failed opening
}
