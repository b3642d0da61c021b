/*
 * Follows changes through the sync coordinator: recorded, applied locally and queued in one
 * transaction, sent by a pass over the log, then removed or kept for a retry. The fixture's
 * repository answers from scripts (accepted, refused, offline, throttled or silent) and notes what
 * it was sent, while the fake clock decides when retries, timeouts and quiet periods fall due. The
 * tests keep two kinds of failure apart: an answer that refuses a change counts as a try of that
 * change, while no answer counts nothing and pauses sending as a whole. They also hold the order
 * rule, that changes of one record go one at a time in log order while different records may go
 * together.
 */
#include "sync_fixture.h"

using namespace brelvo;
using namespace brelvo::test;
using namespace std::chrono_literals;


// One row of the refusal table. An empty site or user stands for a session without one. The name
// becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct RefusalCase {
    const char* name;
    std::optional<QString> site;
    std::optional<QString> user;
    QString type;
    QString operation;
    QString message;
};

class RecordChangeRefusal : public SyncCoordinatorTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RecordChangeRefusal, FailsWithItsSentenceAndLeavesTheLogAlone)
{
    const RefusalCase& c = GetParam();
    container->read(currentSiteIdProvider.notifier()).set(c.site);
    signIn(c.user, std::nullopt);
    try {
        // The refusal is thrown out of the task when it is run, and FAIL is reached only if the
        // change was accepted.
        test::runTask(coordinator().recordChange(QJsonObject{{"id", "r1"}}, c.type, c.operation));
        FAIL() << "recorded";
    } catch (const SyncException& refused) {
        EXPECT_EQ(refused.userMessage(), c.message);
    }
    EXPECT_EQ(log->getPendingCount(), 0);
    EXPECT_TRUE(repository->applied.isEmpty());
}

// Each row gets one thing wrong and the rest right, so the message shows which check refused it.
INSTANTIATE_TEST_SUITE_P(Refusals, RecordChangeRefusal, ::testing::Values(
    RefusalCase{"NoSite", std::nullopt, QStringLiteral("u1"), "stockItem", "update", "Cannot record change: No active site"},
    RefusalCase{"NoUser", QStringLiteral("A"), std::nullopt, "stockItem", "update", "Cannot record change: No authenticated user"},
    RefusalCase{"UnknownType", QStringLiteral("A"), QStringLiteral("u1"), "widget", "update", "No repository registered for entity type: widget"},
    RefusalCase{"UnknownOperation", QStringLiteral("A"), QStringLiteral("u1"), "stockItem", "upsert", "Unknown operation: upsert"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyncCoordinatorTest, ARecordedChangeIsAppliedQueuedAndSentWithTheSessionsIds)
{
    record(QStringLiteral("r1"));
    EXPECT_EQ(repository->applied, QStringList{"update:r1"});
    EXPECT_EQ(repository->afterCommits, 1);
    ASSERT_EQ(repository->sent.size(), 1u);
    const SyncEvent& sent = repository->sent.front();
    EXPECT_EQ(sent.siteId, QStringLiteral("A"));
    EXPECT_EQ(sent.userId, QStringLiteral("u1"));
    EXPECT_EQ(sent.accountId, QStringLiteral("acc"));
    EXPECT_EQ(sent.siteName, QStringLiteral("Cafe"));
    EXPECT_EQ(sent.recordKey(), QStringLiteral("stockItem/r1"));
    // An accepted change leaves the log, so an empty log together with one send means it went
    // through.
    EXPECT_EQ(log->getPendingCount(), 0);
}

TEST_F(SyncCoordinatorTest, AChangeWhoseLocalApplicationFailsIsNeitherWrittenNorQueuedNorSent)
{
    repository->applyFails = true;
    EXPECT_THROW(record(QStringLiteral("r1")), std::runtime_error);
    EXPECT_FALSE(database->get(mainStore, QStringLiteral("copy_r1")));   // rolled back with the append
    EXPECT_EQ(log->getPendingCount(), 0);
    EXPECT_TRUE(repository->sent.empty());
    // What runs after a commit must not run here, or memory would hold a change that the store has
    // rolled back.
    EXPECT_EQ(repository->afterCommits, 0);
}

TEST_F(SyncCoordinatorTest, ABatchKeepsAllItsChangesOrNoneAndItsMemoryFollowsTheCommit)
{
    const auto batchOf = [this](QStringList ids, bool failAtLast) {
        coordinator().recordChanges([&](const SyncCoordinator::ChangeRecorder& record) {
            for (const QString& id : ids) {
                // Only the last change of a failing batch throws, so r1 and r2 have already been
                // applied by then. The missing copy of r1 afterwards shows that the whole batch
                // was undone and not just its last change.
                repository->applyFails = failAtLast && id == ids.last();
                record(QJsonObject{{"id", id}}, QStringLiteral("stockItem"), QStringLiteral("update"));
            }
        });
    };
    EXPECT_THROW(batchOf({"r1", "r2", "r3"}, true), std::runtime_error);
    EXPECT_FALSE(database->get(mainStore, QStringLiteral("copy_r1")));
    EXPECT_EQ(log->getPendingCount(), 0);
    EXPECT_EQ(repository->afterCommits, 0);

    repository->applyFails = false;
    batchOf({"r1", "r2", "r3"}, false);
    EXPECT_EQ(repository->afterCommits, 3);
    // The sends may still be under way when batchOf returns, so the test waits for the third
    // before it looks at the log.
    ASSERT_TRUE(test::waitUntil([&] { return repository->sent.size() == 3u; }));
    EXPECT_EQ(repository->sent.back().recordKey(), QStringLiteral("stockItem/r3"));
    EXPECT_EQ(log->getPendingCount(), 0);
}

TEST(SyncCoordinatorGap, DoublesFromFiveSecondsUpToAMinute)
{
    // The gap is 5 seconds doubled for each try after the first, with a ceiling of 60: four tries
    // give 40, five would give 80 and are cut to 60. Zero or fewer tries give no gap. Forty tries
    // would double far past what a 32-bit integer holds, yet must still give 60.
    const std::vector<std::pair<int, qint64>> expected{{-1, 0}, {0, 0}, {1, 5}, {2, 10}, {3, 20}, {4, 40}, {5, 60}, {6, 60}, {40, 60}};
    for (const auto& [tries, seconds] : expected)
        EXPECT_EQ(SyncCoordinator::gapAfter(tries).count(), seconds) << tries;
}

TEST_F(SyncCoordinatorTest, RefusedSendsBackOffAndGiveUpAtTheTenthCountedTryWithOneNotice)
{
    repository->fallback = Reply::refused;
    QStringList notices;
    QObject::connect(&coordinator().notices(), &SyncNotices::changeGaveUp,
                     [&notices](const SyncEvent&, const QString& message, const QJsonObject& metadata) {
                         notices << message + QLatin1Char('|') + metadata.value("entityType").toString();
                     });
    record(QStringLiteral("r1"));
    // The nine gaps add up to 375 seconds, so the tenth send comes a little after six minutes. The
    // rest of the half hour shows that no eleventh follows.
    clock.advance(30min);
    EXPECT_EQ(repository->sent.size(), 10u);
    EXPECT_EQ(gapsBetweenSends(), (std::vector<qint64>{5, 10, 20, 40, 60, 60, 60, 60, 60}));
    EXPECT_EQ(notices, QStringList{"A change could not be saved after 10 tries: stockItem update|stockItem"});
    const QList<SyncEvent> pending = log->getPending();
    ASSERT_EQ(pending.size(), 1);   // given up, never dropped
    EXPECT_EQ(pending.first().retryCount, 10);
    EXPECT_EQ(coordinator().givenUp().size(), 1);
    EXPECT_EQ(logged("SyncEvent", "Send failed"), 10);
    EXPECT_TRUE(container->read(isOnlineProvider));   // the table answered each time

    // A wake ends waiting but does not revive a change that was given up; only a forced retry
    // sends one again.
    coordinator().wake();
    clock.advance(10min);
    EXPECT_EQ(repository->sent.size(), 10u);
}

TEST_F(SyncCoordinatorTest, ATypeThatNeverGivesUpIsStillSentAfterTenTries)
{
    repository->fallback = Reply::refused;
    record(QStringLiteral("A"), QStringLiteral("cart"));
    clock.advance(30min);
    // Five sends go out in the first 75 seconds, then one a minute, which makes 33 in half an
    // hour. Without the exception for this type it would stop at ten.
    EXPECT_GT(repository->sent.size(), 30u);
    EXPECT_TRUE(coordinator().givenUp().isEmpty());
}

TEST_F(SyncCoordinatorTest, OfflineFailuresCountNothingAndQuietSendingForLongerEachTime)
{
    repository->scripts["r1"] = {Reply::offline, Reply::offline, Reply::offline};
    record(QStringLiteral("r1"));
    SyncEvent first = log->getPending().first();
    // The failed send is noted with its time and error but not counted, so a long outage cannot
    // bring a change to the point of being given up.
    EXPECT_EQ(first.retryCount, 0);
    EXPECT_EQ(first.lastError, QStringLiteral("ClientException: Connection refused"));
    EXPECT_EQ(first.lastTriedAt, clock.now());
    EXPECT_FALSE(container->read(isOnlineProvider));

    record(QStringLiteral("r2"));   // recorded in the quiet period: queued, not sent
    EXPECT_EQ(repository->sentIds(), QStringList{"r1"});
    clock.advance(1h);
    // Quiet for 5, then 10, then 20 seconds; the success ends it and the queue empties.
    EXPECT_EQ(repository->sentIds(), (QStringList{"r1", "r1", "r1", "r1", "r2"}));
    // r1 fails at 0, 5 and 15 seconds and succeeds at 35; r2 follows in the same pass, hence the
    // last gap of 0.
    EXPECT_EQ(gapsBetweenSends(), (std::vector<qint64>{5, 10, 20, 0}));
    EXPECT_EQ(log->getPendingCount(), 0);
    EXPECT_TRUE(container->read(isOnlineProvider));
}

TEST_F(SyncCoordinatorTest, AFailedRecordHoldsBackItsLaterChangesButNotOtherRecords)
{
    repository->scripts["r1"] = {Reply::refused};
    leftInLog(QStringLiteral("r1"), 0, std::nullopt);
    leftInLog(QStringLiteral("r1"), 0, std::nullopt);
    leftInLog(QStringLiteral("r2"), 0, std::nullopt);
    test::runTask(coordinator().drain());
    EXPECT_EQ(repository->sentIds(), (QStringList{"r1", "r2"}));
    // Both changes of r1 remain: the refused one, and its follower, which was held back so that it
    // could not overtake.
    EXPECT_EQ(log->getPendingCount(), 2);

    clock.advance(5s);   // the retry is due: the first is sent, and its follower in the same pass
    EXPECT_EQ(repository->sentIds(), (QStringList{"r1", "r2", "r1", "r1"}));
    EXPECT_EQ(log->getPendingCount(), 0);
    // Logged once, because only the first of the two had failed before; its follower went through
    // on its first send.
    EXPECT_EQ(logged("SyncRetry", "Event synced after retry"), 1);
}

TEST_F(SyncCoordinatorTest, OtherSitesChangesWaitUntilTheirSiteIsCurrent)
{
    leftInLog(QStringLiteral("r1"), 0, std::nullopt, QStringLiteral("B"));
    leftInLog(QStringLiteral("r2"), 0, std::nullopt);
    test::runTask(coordinator().drain());
    // The change of site B was queued first, yet it neither goes out nor blocks the one behind it.
    EXPECT_EQ(repository->sentIds(), QStringList{"r2"});
    ASSERT_EQ(log->getPendingCount(), 1);
    EXPECT_EQ(log->getPending().first().siteId, QStringLiteral("B"));
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("B"));   // the change kicks a drain
    EXPECT_EQ(repository->sentIds(), (QStringList{"r2", "r1"}));
    EXPECT_EQ(log->getPendingCount(), 0);
}

TEST_F(SyncCoordinatorTest, AForcedRetrySendsAGivenUpChangeOnceAndReturnsWhatRemains)
{
    repository->fallback = Reply::refused;
    // Ten counted tries mark a change as given up. The last try was an hour ago, so it is the
    // count and not the gap that keeps the plain pass below from sending it.
    leftInLog(QStringLiteral("r1"), 10, clock.now().addSecs(-3600));
    leftInLog(QStringLiteral("r2"), 10, clock.now().addSecs(-3600));
    test::runTask(coordinator().drain());
    EXPECT_TRUE(repository->sent.empty());
    EXPECT_EQ(test::runTask(coordinator().forceRetryPending()), 2);
    EXPECT_EQ(repository->sentIds(), (QStringList{"r1", "r2"}));
    // A forced send that is refused counts like any other, so ten becomes eleven.
    EXPECT_EQ(log->getPending().first().retryCount, 11);

    repository->fallback = Reply::ok;
    // One second is far short of the sixty-second gap, so the second forced retry shows that
    // forcing ignores the gap too.
    clock.advance(1s);
    EXPECT_EQ(test::runTask(coordinator().forceRetryPending()), 0);
}

TEST_F(SyncCoordinatorTest, ASendUnansweredForFifteenSecondsIsAbortedAndEndsThePassAsOffline)
{
    repository->scripts["r1"] = {Reply::silent};
    leftInLog(QStringLiteral("r1"), 0, std::nullopt);
    leftInLog(QStringLiteral("r2"), 0, std::nullopt);
    leftInLog(QStringLiteral("r1"), 0, std::nullopt);
    coordinator().kick();
    clock.advance(14s);
    EXPECT_EQ(repository->sentIds(), (QStringList{"r1", "r2"}));   // another record does not wait
    // Left are the unanswered change of r1 and the later one waiting behind it; r2 has been
    // answered and removed.
    EXPECT_EQ(log->getPendingCount(), 2);
    EXPECT_EQ(repository->cancelled, 0);
    clock.advance(1s);
    EXPECT_EQ(repository->cancelled, 1);
    EXPECT_EQ(repository->sentIds(), (QStringList{"r1", "r2"}));
    const SyncEvent first = log->getPending().first();
    // A timeout is treated like being offline: the error is kept, but the try is not counted.
    EXPECT_EQ(first.retryCount, 0);
    EXPECT_TRUE(first.lastError->startsWith(QStringLiteral("TimeoutException")));
    EXPECT_FALSE(container->read(isOnlineProvider));
    clock.advance(5s);   // the quiet period ends and the record's changes go in order
    EXPECT_EQ(repository->sentIds(), (QStringList{"r1", "r2", "r1", "r1"}));
    EXPECT_EQ(log->getPendingCount(), 0);
}

TEST_F(SyncCoordinatorTest, DifferentRecordsGoTogetherUpToTheBoundAndOneRecordsChangesOneAtATimeInLogOrder)
{
    for (const int bound : {1, 3, 8}) {
        SCOPED_TRACE(bound);
        sendsInFlight = bound;
        // The provider holds on to the value it read before, so it must be invalidated for the new
        // bound to take effect.
        container->invalidate(syncSendsInFlightProvider);
        repository->sent.clear();
        repository->maxInFlight = 0;
        repository->delay = 1s;
        // Twelve records, the first and the fifth with three changes each.
        for (int i = 0; i < 12; ++i) {
            leftInLog(QStringLiteral("r%1").arg(i), 0, std::nullopt);
            // Twelve first changes and two extra for each of two records make the sixteen expected
            // below.
            if (i == 0 || i == 4) {
                leftInLog(QStringLiteral("r%1").arg(i), 0, std::nullopt);
                leftInLog(QStringLiteral("r%1").arg(i), 0, std::nullopt);
            }
        }
        // Order is compared record by record, since changes of different records may overtake one
        // another.
        std::map<QString, QStringList> logOrder;
        for (const SyncEvent& event : log->getPending())
            logOrder[*event.recordId] << event.id;
        coordinator().kick();
        EXPECT_EQ(repository->inFlight(), std::min(bound, 12));
        // What is in flight is still pending, to the count and to the mark; "Sync now" meanwhile
        // waits for the sends out and sends nothing twice.
        EXPECT_EQ(log->getPendingCount(), 16);
        EXPECT_EQ(coordinator().pendingSnapshot(clock.nowUtc()).total(), 16);
        // Starting at -1 tells a forced retry that never finished from one that finished with
        // nothing left.
        int left = -1;
        // Not run to its end here: the sends it waits for are answered only once the clock moves.
        coordinator().forceRetryPending().then([&left](int count) { left = count; });
        // With a bound of one, the sixteen sends of a second each take sixteen seconds, so a
        // minute is enough for each of the bounds.
        clock.advance(1min);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(repository->maxInFlight, bound);
        EXPECT_FALSE(repository->overlapped);
        std::map<QString, QStringList> sentOrder;
        for (const SyncEvent& event : repository->sent)
            sentOrder[*event.recordId] << event.id;
        EXPECT_EQ(sentOrder, logOrder);
        EXPECT_EQ(log->getPendingCount(), 0);
    }
}

TEST_F(SyncCoordinatorTest, AnsweredChangesLeaveTheLogTogetherAndARecordsNextGoesOnlyOnceTheEarlierHasLeft)
{
    int commits = 0;
    auto counting = database->onChanges(LocalEventLog::store.name, [&commits](const QList<RecordChange>& changes) {
        // Counts notifications that hold at least one removal. An added or updated record carries
        // a value, so filling the log does not count.
        commits += std::any_of(changes.begin(), changes.end(), [](const RecordChange& change) { return !change.value; }) ? 1 : 0;
    });
    for (int i = 0; i < 300; ++i)
        leftInLog(QStringLiteral("r%1").arg(i), 0, std::nullopt);
    test::runTask(coordinator().drain());
    EXPECT_EQ(log->getPendingCount(), 0);
    // Removing each change by itself would have given 300 commits.
    EXPECT_EQ(commits, 2);   // a full batch, then the rest as the pass ends

    // Answered but not yet committed, a change still counts; the interval commits it.
    repository->delay = 1s;
    // The silent s2 keeps the pass open. If the pass could end, its closing commit would remove s1
    // and the interval would not be what is tested.
    repository->scripts["s2"] = {Reply::silent};
    leftInLog(QStringLiteral("s1"), 0, std::nullopt);
    leftInLog(QStringLiteral("s2"), 0, std::nullopt);
    coordinator().kick();
    clock.advance(1s);
    EXPECT_EQ(log->getPendingCount(), 2);
    clock.advance(SyncCoordinator::removalInterval);
    EXPECT_EQ(log->getPendingCount(), 1);

    // A crash may then resend a record's last answered change, never an earlier one over a later.
    clock.advance(1min);
    repository->delay = 0s;
    leftInLog(QStringLiteral("t1"), 0, std::nullopt);
    leftInLog(QStringLiteral("t1"), 0, std::nullopt);
    // Within the minute s2 timed out and was sent again, so the log was empty before these two
    // were added and its first entry is the earlier change of t1.
    const QString earlier = log->getPending().first().id;
    QStringList inLogWhenSent;
    // Looks into the log at the moment the later change is sent. If the earlier one were still
    // listed, a crash at that point could send it again after the later one.
    repository->onSend = [&](const SyncEvent& event) {
        if (event.id != earlier)
            for (const SyncEvent& queued : log->getPending())
                inLogWhenSent << queued.id;
    };
    test::runTask(coordinator().drain());
    EXPECT_FALSE(inLogWhenSent.contains(earlier));
    EXPECT_EQ(log->getPendingCount(), 0);
}

TEST_F(SyncCoordinatorTest, AThrottlingAnswerHalvesTheSendsInFlightForAWhile)
{
    repository->delay = 1s;
    repository->scripts["r0"] = {Reply::throttled};
    // Sixty changes are enough to keep the sends full while they are counted: 8 at the start, 4 at
    // each of the ten seconds from 1 to 10, then 5, which makes 53.
    for (int i = 0; i < 60; ++i)
        leftInLog(QStringLiteral("r%1").arg(i), 0, std::nullopt);
    coordinator().kick();
    EXPECT_EQ(repository->inFlight(), 8);
    clock.advance(1s);   // all eight answered, one of them throttled
    EXPECT_EQ(repository->inFlight(), 4);
    clock.advance(9s);
    EXPECT_EQ(repository->inFlight(), 4);
    clock.advance(1s);   // ten seconds without throttling: one more
    EXPECT_EQ(repository->inFlight(), 5);
    EXPECT_TRUE(container->read(isOnlineProvider));
    // The first entry is r0, the throttled change. Its five-second gap is over by now, but changes
    // that have not failed go ahead of it, so it has not been sent again.
    EXPECT_EQ(log->getPending().first().retryCount, 1);   // still a counted try

    // At one more send per ten seconds, the way from five back to eight takes half a minute, well
    // within these two.
    clock.advance(2min);
    ASSERT_EQ(log->getPendingCount(), 0);
    for (int i = 0; i < 10; ++i)
        leftInLog(QStringLiteral("q%1").arg(i), 0, std::nullopt);
    coordinator().kick();
    EXPECT_EQ(repository->inFlight(), 8);   // eased back to the bound
}

TEST_F(SyncCoordinatorTest, ManySendsFailingOfflineAtOnceStartOneQuietPeriod)
{
    repository->delay = 1s;
    repository->fallback = Reply::offline;
    for (int i = 0; i < 8; ++i)
        leftInLog(QStringLiteral("r%1").arg(i), 0, std::nullopt);
    coordinator().kick();
    clock.advance(1s);
    EXPECT_EQ(repository->sent.size(), 8u);
    EXPECT_FALSE(container->read(isOnlineProvider));
    repository->fallback = Reply::ok;
    // Eight failures at the same moment count as one. If each lengthened the quiet period, five
    // seconds would not be enough and the second eight would not have gone out.
    clock.advance(5s);   // quiet for 5 seconds, as after one offline failure
    EXPECT_EQ(repository->sent.size(), 16u);
}

// The ways in which a session can end under sends that are still out.
enum class Abandon { signOut, otherSite, coordinatorGone };

class SendsInFlightAbandoned : public SyncCoordinatorTest, public ::testing::WithParamInterface<Abandon> {};

// Names the test for each cause. The last case leaves the switch for the shared return, so there
// is a result on each path without a default label.
std::string abandonName(Abandon cause)
{
    switch (cause) {
    case Abandon::signOut:
        return "SignOut";
    case Abandon::otherSite:
        return "SiteChange";
    case Abandon::coordinatorGone:
        break;
    }
    return "CoordinatorGone";
}

// Every send in flight is aborted then and there, so the repository's work unwinds before it could
// reach what is gone or write for a session that ended; the changes stay queued untouched.
TEST_P(SendsInFlightAbandoned, AreAllAbortedAtOnceAndLeaveTheirChangesQueued)
{
    // A silent send never ends by itself, and one second is well before the fifteen-second
    // timeout, so the three aborts counted later can only come from the cause under test.
    repository->fallback = Reply::silent;
    for (int i = 0; i < 3; ++i)
        leftInLog(QStringLiteral("r%1").arg(i), 0, std::nullopt);
    coordinator().kick();
    clock.advance(1s);
    ASSERT_EQ(repository->inFlight(), 3);
    EXPECT_EQ(repository->cancelled, 0);
    switch (GetParam()) {
    case Abandon::signOut:
        signIn(std::nullopt, std::nullopt);
        break;
    case Abandon::otherSite:
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("B"));
        break;
    case Abandon::coordinatorGone:
        // Destroys the coordinator along with the container. The log and the repository are still
        // read afterwards, so the fixture must hold them outside it.
        container.reset();
        break;
    }
    EXPECT_EQ(repository->cancelled, 3);
    EXPECT_EQ(repository->sent.size(), 3u);
    for (const SyncEvent& event : log->getPending()) {
        // Unlike a timeout, an abandoned send leaves no mark at all on its change, which can go
        // out at the next chance without a gap.
        EXPECT_EQ(event.retryCount, 0);
        EXPECT_FALSE(event.lastTriedAt);
    }
    EXPECT_EQ(log->getPendingCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(Causes, SendsInFlightAbandoned,
                         ::testing::Values(Abandon::signOut, Abandon::otherSite, Abandon::coordinatorGone),
                         [](const auto& info) { return abandonName(info.param); });

TEST_F(SyncCoordinatorTest, AnUnreadableRecordBetweenTwoGoodOnesLeavesBothSentAndStaysPending)
{
    leftInLog(QStringLiteral("r1"), 0, std::nullopt);
    QJsonObject broken = log->getPending().first().toStored();
    broken.remove("entityType");
    // Added straight to the store, because the log takes events and this value cannot be decoded
    // into one.
    database->add(LocalEventLog::store, broken);
    leftInLog(QStringLiteral("r3"), 0, std::nullopt);
    test::runTask(coordinator().drain());
    EXPECT_EQ(repository->sentIds(), (QStringList{"r1", "r3"}));
    // The one left is the unreadable record: it cannot be sent, but it is still counted.
    EXPECT_EQ(log->getPendingCount(), 1);
    EXPECT_EQ(logged("SyncEvent", "Send pass failed"), 0);
}

TEST_F(SyncCoordinatorTest, TheWakeDuringAQuietPeriodComesAtItsEndNotAtAnEarlierRetry)
{
    // One counted try gives a gap of five seconds, of which four have passed. The offline answer
    // to r2 then starts a quiet period of five seconds, which outlasts the second that r1 still
    // has to wait.
    leftInLog(QStringLiteral("r1"), 1, clock.now().addSecs(-4));   // due in one second
    repository->scripts["r2"] = {Reply::offline};
    leftInLog(QStringLiteral("r2"), 0, std::nullopt);
    test::runTask(coordinator().drain());
    EXPECT_EQ(repository->sentIds(), QStringList{"r2"});
    clock.advance(4900ms);
    EXPECT_EQ(repository->sentIds(), QStringList{"r2"});
    clock.advance(100ms);
    // Both go; the change that failed on its own account steps aside for the one that did not.
    EXPECT_EQ(repository->sentIds(), (QStringList{"r2", "r2", "r1"}));
}

TEST_F(SyncCoordinatorTest, AChangeRecordedWithoutAccountIsSentWithTheAccountKnownNow)
{
    signIn(QStringLiteral("u1"), std::nullopt);
    // The refusal keeps the change in the log, so that a second send can happen after the account
    // becomes known.
    repository->scripts["r1"] = {Reply::refused};
    record(QStringLiteral("r1"));
    EXPECT_FALSE(repository->sent.back().accountId);
    signIn(QStringLiteral("u1"), QStringLiteral("acc2"));
    clock.advance(5s);
    EXPECT_EQ(repository->sent.back().accountId, QStringLiteral("acc2"));
}

TEST_F(SyncCoordinatorTest, AdoptedQueueEntriesReappliedAndDroppedChanges)
{
    // Takes over a change that was queued elsewhere: it goes into the log with the signed-in user,
    // but it is neither applied nor sent, and the account stays empty until sending.
    coordinator().adoptQueued(QJsonObject{{"id", "c1"}}, QStringLiteral("update"), QStringLiteral("A"),
                              QStringLiteral("A"), QStringLiteral("Cafe"), clock.now().addSecs(-60));
    EXPECT_TRUE(repository->applied.isEmpty());
    EXPECT_TRUE(repository->sent.empty());
    const SyncEvent adopted = coordinator().getPending().first();
    EXPECT_EQ(adopted.entityType, QStringLiteral("cart"));
    EXPECT_EQ(adopted.userId, QStringLiteral("u1"));
    EXPECT_FALSE(adopted.accountId);

    leftInLog(QStringLiteral("r1"), 0, std::nullopt);
    leftInLog(QStringLiteral("r2"), 0, std::nullopt);
    test::runTask(coordinator().reapplyPending(QStringLiteral("stockItem"), QStringLiteral("A")));
    // The adopted cart change is in the log as well, but it is passed over because its type is not
    // the one asked for.
    EXPECT_EQ(repository->applied, (QStringList{"update:r1", "update:r2"}));
    coordinator().dropPending(QStringLiteral("stockItem"), QStringLiteral("r1"));
    // Three changes were queued and r1 was dropped, which leaves c1 and r2 for reconcile to send.
    EXPECT_EQ(log->getPendingCount(), 2);

    test::runTask(coordinator().reconcile());
    EXPECT_EQ(log->getPendingCount(), 0);
    const QList<DebugLogEntry> entries = logger->logs();
    EXPECT_EQ(entries.first().message, QStringLiteral("Completed"));
    EXPECT_EQ(entries.first().data->value("remaining").toInt(), 0);
}

TEST_F(SyncCoordinatorTest, TheWatchedCountFollowsRecordingAndSending)
{
    repository->fallback = Reply::offline;
    std::vector<int> counts;
    auto watching = coordinator().watchPendingCount([&counts](int count) { counts.push_back(count); });
    record(QStringLiteral("r1"));
    repository->fallback = Reply::ok;
    clock.advance(5s);
    // The watcher hears the count on subscribing, before anything is recorded. Repeated values are
    // allowed, so only the two ends and a 1 somewhere between them are checked.
    EXPECT_EQ(counts.front(), 0);
    EXPECT_EQ(counts.back(), 0);
    EXPECT_NE(std::find(counts.begin(), counts.end(), 1), counts.end());
}
