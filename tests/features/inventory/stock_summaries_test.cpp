/*
 * Drives the local mirror of stock summaries through a fake cloud table whose query answers a test
 * releases by hand, so a refresh can be frozen midway. Sales go in through the movements
 * repository, which changes the mirror at once and queues a posting; refreshes then lay the
 * cloud's figures under whatever is still queued. The tests check that a movement counts once in
 * each ordering of read, posting, refusal and retry. The fixture's table has to exist before the
 * till, which is given its address.
 */
#include "http_fake.h"
#include "inventory_till.h"

#include "utils/dynamo_attributes.h"

#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>

#include <deque>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// The cloud table as far as the mirror needs it, answering on cue: each query of the summaries is
// held until the test answers it; postings are answered at once, or refused as told.
class CuedTable : public test::HttpFake {
public:
    // The handler captures this and stays registered for the table's life, so it sees the current
    // values of refusal and transactions on every request, and a test may change refusal between
    // two postings.
    CuedTable()
    {
        handleLater(QHttpServerRequest::Method::Post, QStringLiteral("/dynamo"),
                    [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                        QByteArray target;
                        // HTTP header names are case-insensitive, so the comparison must be too: a
                        // client may send the name in lower case. The target's ending names the
                        // operation, which is what separates reads from postings, since both
                        // arrive as POSTs on the same path.
                        for (const auto& [name, value] : request.headers())
                            if (name.compare("X-Amz-Target", Qt::CaseInsensitive) == 0)
                                target = value;
                        if (target.endsWith(".Query")) {
                            // A responder can be moved but not copied and has to outlive this
                            // call. Keeping it on the heap leaves the HTTP request open until
                            // answerQuery() replies through it.
                            m_held.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
                            return;
                        }
                        // Counted before the refusal is looked at, so refused postings count as
                        // well; the tests use this as the number of tries, not of successes.
                        if (target.endsWith(".TransactWriteItems"))
                            ++transactions;
                        if (target.endsWith(".TransactWriteItems") && refusal) {
                            answer(responder, *refusal, QHttpServerResponder::StatusCode::BadRequest);
                            return;
                        }
                        answer(responder, QJsonObject{}, QHttpServerResponder::StatusCode::Ok);
                    });
    }

    QUrl url() const
    {
        QUrl url = baseUrl();
        url.setPath(QStringLiteral("/dynamo"));
        return url;
    }
    int heldQueries() const { return int(m_held.size()); }
    // The oldest held query answered with these summaries of account acc.
    void answerQuery(const QList<StockSummary>& summaries)
    {
        // Needs a held query, because front() of an empty deque is undefined; refreshWith() waits
        // for heldQueries() first. An empty list is a valid answer and gives an empty Items array.
        QJsonArray items;
        for (const StockSummary& summary : summaries) {
            QJsonObject json = summary.toJson();
            // The keys go into the plain JSON before the conversion, so that jsonToDdb() turns
            // them into typed attributes along with the other fields.
            json.insert("pk", "ACCOUNT#acc");
            json.insert("sk", StockSummary::sk(summary.siteId, summary.itemId));
            items.append(jsonToDdb(json));
        }
        std::unique_ptr<QHttpServerResponder> responder = std::move(m_held.front());
        m_held.pop_front();
        // Count and ScannedCount agree because nothing is filtered, and there is no
        // LastEvaluatedKey, which tells a DynamoDB client that this is the last page.
        answer(*responder, QJsonObject{{"Items", items}, {"Count", items.size()}, {"ScannedCount", items.size()}},
               QHttpServerResponder::StatusCode::Ok);
    }

    int transactions = 0;
    // While set, every posting gets this body with status 400. Resetting it lets later postings
    // through.
    std::optional<QJsonObject> refusal;

private:
    static void answer(QHttpServerResponder& responder, const QJsonObject& body,
                       QHttpServerResponder::StatusCode status)
    {
        responder.write(QJsonDocument(body).toJson(QJsonDocument::Compact),
                        QByteArrayLiteral("application/x-amz-json-1.0"), status);
    }

    std::deque<std::unique_ptr<QHttpServerResponder>> m_held;
};

// The value is 2 a unit, the same unit cost sale() uses: 10 on hand are worth 20.
StockSummary onHand(const QString& siteId, const QString& itemId, double quantity)
{
    StockSummary summary = StockSummary::empty(siteId, itemId);
    summary.onHand = quantity;
    summary.costValue = quantity * 2;
    return summary;
}

class StockSummariesMirror : public testing::Test {
protected:
    // Members are built in order and destroyed in reverse, so the table is listening before the
    // till gets its address and outlives the till.
    CuedTable cloud;
    test::InventoryTill till{cloud.url(), QStringLiteral("cued")};

    // Sales carry a negative quantity. The id serves both as the movement's own id, by which a
    // repeat is recognised, and as the order reference.
    StockMovement sale(const QString& id, double qty)
    {
        return StockMovement::create(id, "s1", "flour", StockMovementType::sold, qty, 2, StockMovementRef{"order", id},
                                     till.clock.now());
    }
    double mirrored(const QString& siteId = QStringLiteral("s1"))
    {
        // A missing row reads as a default summary, so a test can ask before anything was
        // mirrored.
        return till.localSummaries().fetchOne(siteId, "flour").value_or(StockSummary()).onHand;
    }
    int bumps() { return till.container->read(stockSummariesUpdateNotifierProvider); }
    // A refresh whose query the test answers with `summaries`.
    void refreshWith(const QList<StockSummary>& summaries)
    {
        // The task starts running when called, but its query arrives only while the event loop
        // turns, hence the wait before answering. A failed ASSERT leaves just this helper, so
        // callers wrap it in ASSERT_NO_FATAL_FAILURE.
        QCoro::Task<void> refreshing = till.summaries().refresh();
        ASSERT_TRUE(test::waitUntil([&] { return cloud.heldQueries() == 1; }));
        cloud.answerQuery(summaries);
        test::runTask(std::move(refreshing));
    }
};

TEST_F(StockSummariesMirror, AMovementRecordedWhileTheRefreshReadsCountsOnceNowAndAfterTheNextRefresh)
{
    QCoro::Task<void> refreshing = till.summaries().refresh();
    ASSERT_TRUE(test::waitUntil([&] { return cloud.heldQueries() == 1; }));
    test::runTask(till.movements().record(sale("ord#o1#flour", -2), true));
    EXPECT_EQ(mirrored(), -2);  // shown at once
    // Gives a posting the chance to go out, so that the zero below means it was held back and not
    // merely that the loop had not run.
    QCoreApplication::processEvents();
    EXPECT_EQ(cloud.transactions, 0);  // its posting waits for the read

    // The cloud read from before the sale: the sale is still to be sent, so it counts on top.
    cloud.answerQuery({onHand("s1", "flour", 10)});
    test::runTask(std::move(refreshing));
    // The cloud's 10 less the 2 still queued. Taking the cloud's figure alone would lose the sale
    // from the screen until the next refresh.
    EXPECT_EQ(mirrored(), 8);
    ASSERT_TRUE(test::waitUntil([&] { return till.pending() == 0; }));
    EXPECT_EQ(cloud.transactions, 1);

    // Sent since: the next read holds it, and it is not counted again.
    ASSERT_NO_FATAL_FAILURE(refreshWith({onHand("s1", "flour", 8)}));
    // The cloud's 8 already includes the sale; subtracting it again would give 6.
    EXPECT_EQ(mirrored(), 8);
}

TEST_F(StockSummariesMirror, AMovementStillQueuedCountsOnceOnTopOfTheCloudsAndOtherSitesStay)
{
    // The table refuses the posting for a reason of the summary's own: not "already posted".
    cloud.refusal =
        QJsonObject{{"__type", "com.amazonaws.dynamodb.v20120810#TransactionCanceledException"},
                    {"message", "Transaction cancelled, please refer cancellation reasons for specific reasons "
                                "[None, None, ConditionalCheckFailed]"},
                    {"CancellationReasons", QJsonArray{QJsonObject{{"Code", "None"}}, QJsonObject{{"Code", "None"}},
                                                       QJsonObject{{"Code", "ConditionalCheckFailed"}}}}};
    // A second site's row, there to show that refreshing s1 replaces the rows of s1 alone.
    till.localSummaries().replaceSite("s2", {onHand("s2", "flour", 40)});
    test::runTask(till.movements().record(sale("ord#o2#flour", -3), true));
    // The table counts the request before it answers, while retryCount rises once the till has
    // handled the refusal, so both are awaited.
    ASSERT_TRUE(
        test::waitUntil([&] { return cloud.transactions == 1 && till.log->getPending().value(0).retryCount == 1; }));
    EXPECT_TRUE(till.log->getPending().value(0).lastError->contains("TransactionCanceled"));

    ASSERT_NO_FATAL_FAILURE(refreshWith({onHand("s1", "flour", 10)}));
    // 10 less the queued 3. The second refresh starts from the cloud's 10 again, so it must also
    // give 7 and not 4.
    EXPECT_EQ(mirrored(), 7);
    ASSERT_NO_FATAL_FAILURE(refreshWith({onHand("s1", "flour", 10)}));
    EXPECT_EQ(mirrored(), 7);
    EXPECT_EQ(mirrored("s2"), 40);
    EXPECT_EQ(till.pending(), 1);
}

TEST_F(StockSummariesMirror, AMovementGivesUpAfterTenTriesStaysQueuedAndIsSentByAForcedDrain)
{
    cloud.refusal =
        QJsonObject{{"__type", "com.amazonaws.dynamodb.v20120810#ValidationException"}, {"message", "refused"}};
    test::runTask(till.movements().record(sale("ord#o9#flour", -1), true));
    const auto tried = [&](int tries) {
        return test::waitUntil([&] { return till.log->getPending().value(0).retryCount == tries; });
    };
    // Each turn waits for one failure and then moves the clock by exactly the gap that follows it,
    // which makes the next try due. The last try is awaited after the loop, with no gap to pass.
    for (int tries = 1; tries < SyncCoordinator::triesBeforeGivingUp; ++tries) {
        ASSERT_TRUE(tried(tries)) << tries;
        till.clock.advance(SyncCoordinator::gapAfter(tries));
    }
    ASSERT_TRUE(tried(SyncCoordinator::triesBeforeGivingUp));
    EXPECT_EQ(cloud.transactions, 10);
    EXPECT_EQ(till.coordinator().givenUp().size(), 1);
    cloud.refusal.reset();
    // The table would accept now and time has passed, so the count staying pending shows that
    // giving up, not the back-off, holds it.
    till.clock.advance(std::chrono::minutes(5));
    till.coordinator().wake();
    QCoreApplication::processEvents();
    EXPECT_EQ(till.pending(), 1);  // given up: not sent by itself
    EXPECT_EQ(test::runTask(till.coordinator().forceRetryPending()), 0);
    EXPECT_EQ(cloud.transactions, 11);
    // Eleven tries of one movement still change the mirror by a single -1.
    EXPECT_EQ(mirrored(), -1);
}

TEST_F(StockSummariesMirror, TheSameMovementTwiceChangesTheMirrorOnceAndTellsOnce)
{
    const StockMovement movement = sale("ord#o3#flour", -1);
    const int before = bumps();
    // The caller gets the new summary and a callback to run once its own write is committed. An
    // empty callback, as for the repeat below, says that nothing changed and nobody needs telling.
    StockSummariesRepository::Applied first = till.summaries().applyLocal(movement);
    ASSERT_TRUE(first.afterCommit);
    first.afterCommit();
    const StockSummariesRepository::Applied again = till.summaries().applyLocal(movement);
    EXPECT_FALSE(again.afterCommit);
    EXPECT_EQ(again.summary.onHand, -1);
    EXPECT_EQ(mirrored(), -1);
    EXPECT_EQ(bumps(), before + 1);
    // The sale's time must survive the trip through JSON, since summaries are stored and sent in
    // that form.
    EXPECT_EQ(StockSummary::fromJson(till.localSummaries().fetchOne("s1", "flour")->toJson()).lastSaleAt, movement.ts);
}

TEST_F(StockSummariesMirror, ARefreshForgetsSentMovementsAfterADayAndNothingIsReadWithoutASite)
{
    InventoryMetaRepository& meta = till.container->read(inventoryMetaRepositoryProvider);
    const auto stampAgo = [&](std::chrono::hours ago) {
        return DynamoService::getDateAsIdString(till.clock.nowUtc().addSecs(-std::chrono::seconds(ago).count()), 14);
    };
    // The stamps lie an hour either side of the one-day limit. The refresh answers with no
    // summaries, so what is dropped depends on age alone.
    meta.put("mirror:s1", MirrorState{{{"old", stampAgo(25h)}, {"recent", stampAgo(23h)}}}.toJson());
    ASSERT_NO_FATAL_FAILURE(refreshWith({}));
    EXPECT_EQ(MirrorState::from(meta.get("mirror:s1")).applied.keys(), QStringList{"recent"});
    // A stored state of another shape reads as empty.
    meta.put("mirror:s9", QJsonObject{{"applied", "none"}});
    EXPECT_TRUE(MirrorState::from(meta.get("mirror:s9")).applied.isEmpty());

    // With a row present for s1, the empty results further down can come only from the missing
    // site.
    till.localSummaries().replaceSite("s1", {onHand("s1", "flour", 3)});
    EXPECT_EQ(test::runTask(till.summaries().fetchForSite()).size(), 1);
    till.container->read(currentSiteIdProvider.notifier()).set(std::nullopt);
    EXPECT_TRUE(test::runTask(till.summaries().fetchForSite()).isEmpty());
    EXPECT_EQ(test::runTask(till.summaries().fetchOne("flour")), std::nullopt);
    test::runTask(till.summaries().refresh());  // no site: returns at once
    EXPECT_EQ(cloud.heldQueries(), 0);
}

}  // namespace
}  // namespace brelvo
