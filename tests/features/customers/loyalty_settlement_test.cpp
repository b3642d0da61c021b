/*
 * Settles completed orders into loyalty cards and ledger entries, and checks that resent orders,
 * short cards and refused writes come out right. A cart becomes a SyncEvent in eventOf, and send
 * passes it to LoyaltySyncRepository, which books redemptions and earned stamps in the table. The
 * service reaches DynamoDB Local through a relay, so a test can have transactions answered with a
 * chosen error while other calls go on to the table. Most tests skip the queue; the one about
 * another site's event records changes in the SyncCoordinator and drains it.
 */
#include "dynamo_table.h"
#include "features/payments/payment_fixture.h"
#include "fake_clock.h"
#include "http_relay.h"
#include "local_cloud.h"
#include "recording_audit.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_user.h"
#include "core/storage/document_database.h"
#include "core/sync/local_event_log.h"
#include "core/sync/sync_coordinator.h"
#include "features/customers/data/loyalty_remote_repository.h"
#include "features/customers/data/loyalty_sync_repositories.h"
#include "utils/dynamo_attributes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// The part after # goes into ledger ids, so these two programmes need different endings for one
// order's entries to stay apart.
const QString kCoffeeId = QStringLiteral("20260101000000#coffee01");
const QString kSpendId = QStringLiteral("20260101000000#spend001");
const QString kOrderId = QStringLiteral("20261214205500#ORDER001");

// Cards of site s1 in DynamoDB Local behind a relay that can answer a transaction itself; the
// real change queue over a scratch local database.
class LoyaltySettlementTest : public ::testing::Test {
protected:
    // Runs while container is being built, so whatever it copies at once, such as log and audit,
    // must already exist. The lambdas run later, when their provider is first read, and reach the
    // clock, table and relay through this fixture.
    std::vector<Override> overrides()
    {
        Site site;
        site.id = QStringLiteral("s1");
        return {clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
                currentSiteProvider.overrideWithValue(std::optional<Site>(site)),
                currentUserProvider.overrideWithValue(std::optional<AppUser>()),
                localEventLogProvider.overrideWithValue(log),
                auditServiceProvider.overrideWithValue(std::shared_ptr<AuditService>(audit)),
                dynamoServiceProvider.overrideWith([this](Ref&) {
                    // The service gets the relay's address, not the table's own; without that,
                    // transactionsAnswered would have no effect. The name is copied so that the
                    // inner lambda does not depend on the fixture.
                    const QString name = table.name();
                    return DynamoService(test::localDynamoClient(relay.url()), [name] { return name; });
                })};
    }
    void SetUp() override
    {
        // Time stands still until a test advances it, which the queue test needs for its retry.
        clock.setNow(QDateTime(QDate(2026, 12, 14), QTime(21, 0), Qt::UTC));
        container.read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        container.read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        container.read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("acc"));
        // A free coffee for 10 drinks, and $10 off for 5 stamps at a stamp per $10.
        LoyaltyProgram coffee{.id = kCoffeeId, .name = "Coffee card", .basis = LoyaltyBasis::item, .per = 1,
                              .categoryIds = {"drinks"}, .threshold = 10, .rewardKind = LoyaltyRewardKind::item,
                              .rewardLabel = QStringLiteral("Flat white")};
        // One stamp per 10 spent and a reward at 10 stamps: an order of 30 earns 30 / 10 = 3. The
        // coffee programme instead counts units in the drinks category, one stamp each.
        LoyaltyProgram spend{.id = kSpendId, .name = "Spend & save", .per = 10, .threshold = 10, .rewardValue = 10};
        put("LOYALTY_PROGRAM#" + coffee.id, coffee.toMap());
        put("LOYALTY_PROGRAM#" + spend.id, spend.toMap());
    }
    void put(const QString& sk, QJsonObject record)
    {
        record.insert("pk", "SITE#s1");
        record.insert("sk", sk);
        test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", jsonToDdb(record)}});
    }
    // The card is opted in and has an empty time. Seeding writes no ledger entry, so what a test
    // finds in the ledger comes from its own calls.
    void seedCard(const QString& customerId, const QString& programId, int stamps)
    {
        put("LOYALTY#" + customerId + "#" + programId, LoyaltyEnrollment{customerId, programId, stamps, true, ""}.toMap());
    }
    // Reads the item by its key, without going through the repository under test. An absent card
    // gives nullopt, which tells it apart from a card at 0.
    std::optional<LoyaltyEnrollment> card(const QString& customerId, const QString& programId)
    {
        const std::optional<QJsonObject> item = table.item("SITE#s1", "LOYALTY#" + customerId + "#" + programId);
        if (!item)
            return std::nullopt;
        return LoyaltyEnrollment::fromMap(ddbToJson(*item));
    }
    // Entries come newest first.
    QList<LoyaltyTransaction> ledger(const QString& customerId, const QString& programId)
    {
        return test::runTask(repository().fetchTransactions(customerId, programId));
    }
    LoyaltyRemoteRepository& repository() { return container.read(loyaltyRemoteRepositoryProvider); }

    // Each cart carries the same order id, which is what makes a second send of it a repeat of one
    // order.
    static Cart cartFor(const QString& customerId, QList<CartItem> lines, QList<CartLoyaltyReward> rewards = {})
    {
        Cart cart{.id = kOrderId};
        cart.account = Customer{.id = customerId, .name = "Ana"};
        cart.items = std::move(lines);
        cart.loyaltyRewards = std::move(rewards);
        return cart;
    }
    // price is the line total: 4.5 with quantity 2 gives 9, while basePrice stays 4.5.
    static CartItem line(const QString& id, const QString& category, double unit, double quantity = 1)
    {
        return CartItem{.id = id, .productId = "p-" + id, .categoryId = category, .name = id, .basePrice = unit,
                        .price = unit * quantity, .quantity = quantity};
    }
    // A line paid for with stamps: its price is 0 and it names the programme that freed it.
    // basePrice keeps the unit price, which the redemption books as its cost.
    static CartItem freed(const QString& id, double unit)
    {
        CartItem free = line(id, "drinks", unit);
        free.discount = 100;
        free.price = 0;
        free.loyaltyProgramId = kCoffeeId;
        return free;
    }
    // The cart travels as a JSON string inside data, not as a nested object. siteId is the site
    // the order was made at, which may differ from the current one.
    SyncEvent eventOf(const Cart& cart, const QString& siteId = "s1")
    {
        SyncEvent event;
        event.siteId = siteId;
        event.entityType = LoyaltySyncRepository::entityType;
        event.userId = QStringLiteral("u1");
        event.data = QJsonObject{{"cart", QString::fromUtf8(cart.toJson())}};
        return event;
    }
    // Hands the event straight to the repository, so a failure reaches the test as an exception
    // instead of being held for a retry.
    void send(const Cart& cart) { test::runTask(sync().syncToRemote(eventOf(cart), {})); }
    LoyaltySyncRepository& sync() { return container.read(loyaltySyncRepositoryProvider); }
    // The table's answer to our next transactions, in place of the table.
    void transactionsAnswered(const QString& type, const QStringList& reasons)
    {
        // Shaped like DynamoDB's own error: the exception name follows the # in __type, and a
        // cancelled transaction lists one code per item in the order the items were sent.
        QJsonObject body{{"__type", "com.amazonaws.dynamodb.v20120810#" + type},
                         {"message", type + " [" + reasons.join(", ") + "]"}};
        // Throttling errors carry no reasons, so the list is left out for them instead of being
        // sent empty.
        if (!reasons.isEmpty()) {
            QJsonArray codes;
            for (const QString& reason : reasons)
                codes.append(QJsonObject{{"Code", reason}});
            body.insert("CancellationReasons", codes);
        }
        const QByteArray answer = QJsonDocument(body).toJson(QJsonDocument::Compact);
        // Captures the answer by value because the relay keeps this handler after the function
        // returns. Giving nullopt leaves reads and other calls to the table.
        relay.answerWith([answer](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
            if (!request.header("X-Amz-Target").endsWith(".TransactWriteItems"))
                return std::nullopt;
            // With forwardFirst off, the table never receives the transaction, so the answer is a
            // plain refusal and not a lost reply to a write that landed.
            return test::HttpRelay::Answer{.status = 400, .body = answer, .forwardFirst = false};
        });
    }

    // Order matters here: the relay needs the table's endpoint, the log needs the database and
    // clock, and the container needs nearly everything above it. In reverse, the database closes
    // before its directory is removed.
    test::FakeClock clock;
    test::TestTable table;
    test::HttpRelay relay{table.endpoint()};
    QTemporaryDir directory;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("brelvo-local.db"));
    std::shared_ptr<LocalEventLog> log = std::make_shared<LocalEventLog>(*database, clock);
    std::shared_ptr<test::RecordingAudit> audit = std::make_shared<test::RecordingAudit>();
    ProviderContainer container{overrides()};
};

TEST_F(LoyaltySettlementTest, TheSameEarnTwiceAddsItsStampsOnceAndMakesTheCard)
{
    const LoyaltyTransaction entry =
        LoyaltyTransaction::earn("c1", 3, kOrderId, kCoffeeId, 3, QStringLiteral("u1"), "2026-12-14T21:00:00.000Z");
    // The id joins the order's part before # with the programme's part after it. The same order
    // and programme thus give the same id, and the second earn is recognised by it.
    EXPECT_EQ(entry.id, "20261214205500#coffee01");
    EXPECT_EQ(test::runTask(repository().earn(entry, "s1")), LoyaltyWriteOutcome::written);
    EXPECT_EQ(test::runTask(repository().earn(entry, "s1")), LoyaltyWriteOutcome::alreadyWritten);
    // No card was seeded, so the first earn made it; the repeat left it at 3, not 6.
    EXPECT_EQ(card("c1", kCoffeeId), (LoyaltyEnrollment{"c1", kCoffeeId, 3, true, "2026-12-14T21:00:00.000Z"}));

    LoyaltyTransaction later = LoyaltyTransaction::earn("c1", 2, "20261215080000#ORDER002", kCoffeeId, 5,
                                                        std::nullopt, "2026-12-15T08:00:00.000Z");
    EXPECT_EQ(test::runTask(repository().earn(later, "s1")), LoyaltyWriteOutcome::written);
    const QList<LoyaltyTransaction> entries = ledger("c1", kCoffeeId);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0], later);   // newest first
    EXPECT_EQ(entries[1], entry);
    EXPECT_EQ(card("c1", kCoffeeId)->stamps, 5);
    // Reads the raw item for the keys of a second index, which file the entry under the site's TX
    // partition, sorted by LOYALTY# and the entry id.
    const QJsonObject stored = ddbToJson(*table.item("SITE#s1", "LOYALTY_TX#c1#" + kCoffeeId + "#20261214205500#coffee01"));
    EXPECT_EQ(stored.value("gsi2_pk").toString(), "SITE#s1#TX");
    EXPECT_EQ(stored.value("gsi2_sk").toString(), "LOYALTY#20261214205500#coffee01");
}

TEST_F(LoyaltySettlementTest, AShortCardIsAuditedOnceAndTheOrderStillEarns)
{
    // One stamp short of the 10 asked for. The redemption must be tried before the order earns:
    // with the 3 new stamps added first, 12 would have covered it.
    seedCard("c1", kSpendId, 9);
    const Cart cart = cartFor("c1", {line("l1", "food", 30)}, {CartLoyaltyReward{10, kSpendId, "Spend & save"}});
    send(cart);
    ASSERT_EQ(audit->events.size(), 1u);
    EXPECT_EQ(audit->events[0].action, AuditAction::loyaltyRedeemRejected);
    EXPECT_EQ(audit->events[0].details.value("stampsAsked").toInt(), 10);
    EXPECT_EQ(audit->events[0].details.value("customerId").toString(), "c1");
    // A reward off the order is keyed by its programme's ending; a freed line is keyed by its line
    // id instead.
    EXPECT_EQ(audit->events[0].details.value("ledgerId").toString(), "20261214205500#rdmvspend001");
    EXPECT_EQ(audit->events[0].details.value("rewardCost").toString(), "10.0");
    // The card only gained the order's three stamps; no redemption was booked.
    EXPECT_EQ(card("c1", kSpendId)->stamps, 12);
    const QList<LoyaltyTransaction> entries = ledger("c1", kSpendId);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].type, LoyaltyEventType::earn);
    EXPECT_EQ(entries[0].stampsAfter, 12);
}

TEST_F(LoyaltySettlementTest, TwoFreedLinesSettleWithTheirRunningStampsOnce)
{
    // 25 - 10 = 15 after fw1, 15 - 10 = 5 after fw3, then 2 earned by fw2 makes 7. The freed lines
    // earn nothing themselves.
    seedCard("c1", kCoffeeId, 25);
    const Cart cart = cartFor("c1", {freed("fw1", 5.2), line("fw2", "drinks", 4.5, 2), freed("fw3", 4.5)});
    send(cart);
    // Each entry's id comes from the order and its line or programme, so the second send finds
    // them booked and changes neither card nor ledger.
    send(cart);
    QList<LoyaltyTransaction> redeemed;
    // The ledger is newest first; prepending turns it round, so redeemed[0] is the first line
    // settled.
    for (const LoyaltyTransaction& entry : ledger("c1", kCoffeeId))
        if (entry.type == LoyaltyEventType::redeem)
            redeemed.prepend(entry);
    ASSERT_EQ(redeemed.size(), 2);
    EXPECT_EQ(redeemed[0].id, "20261214205500#rdmfw1");
    EXPECT_EQ(redeemed[0].stampsAfter, 15);
    EXPECT_EQ(redeemed[0].rewardCost, 5.2);
    EXPECT_EQ(redeemed[0].note, "Free item: Flat white");
    EXPECT_EQ(redeemed[0].delta, -10);
    EXPECT_EQ(redeemed[1].id, "20261214205500#rdmfw3");
    EXPECT_EQ(redeemed[1].stampsAfter, 5);
    // 25 less two rewards, plus the two drinks paid for.
    EXPECT_EQ(card("c1", kCoffeeId)->stamps, 7);
    EXPECT_TRUE(audit->events.empty());
}

TEST_F(LoyaltySettlementTest, AnotherSitesEventStaysQueued)
{
    // Held while it is recorded, so the queue's own first send cannot take it early.
    SyncCoordinator& queue = container.read(syncCoordinatorProvider);
    queue.registerRepository(LoyaltySyncRepository::entityType, std::make_shared<test::HeldChanges>());
    test::runTask(sync().queueForCompletedOrder(cartFor("c1", {line("l1", "food", 30)}), QStringLiteral("u1")));
    // A cart without a customer has no card to settle, so it adds nothing and one change stays
    // pending.
    test::runTask(sync().queueForCompletedOrder(Cart{.id = "no-customer"}, QStringLiteral("u1")));
    ASSERT_EQ(queue.getPending().size(), 1);
    container.read(currentSiteIdProvider.notifier()).set(QStringLiteral("s2"));
    // Puts the real repository in place of the held one under the same entity type, now that the
    // change is recorded.
    ProviderSubscription registered =
        registerListenedRepository(container, queue, LoyaltySyncRepository::entityType, loyaltySyncRepositoryProvider);

    try {
        // An empty cart is enough, since the refusal rests on the site alone. It follows
        // currentSiteIdProvider, now s2, although currentSiteProvider is still fixed to s1.
        test::runTask(sync().syncToRemote(eventOf(cartFor("c1", {}), "s1"), {}));
        ADD_FAILURE() << "sent against the wrong site";
    } catch (const std::exception& refused) {
        EXPECT_STREQ(refused.what(), "Loyalty event for site s1 cannot settle against s2; leaving it queued");
    }
    // Even a forced drain must leave the change pending and the card unmade; dropping it here
    // would lose the customer's stamps.
    test::runTask(queue.drain(true));
    EXPECT_EQ(queue.getPending().size(), 1);
    EXPECT_FALSE(card("c1", kSpendId).has_value());

    container.read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    clock.advance(std::chrono::seconds(1));   // past the held try, so the forced send takes it
    test::runTask(queue.drain(true));
    EXPECT_TRUE(queue.getPending().isEmpty());
    // The change settles once its own site is back: 30 spent gives 3 stamps on a card that did not
    // exist before.
    EXPECT_EQ(card("c1", kSpendId)->stamps, 3);
    EXPECT_THROW(sync().applyDelete({}), AppException);
}

TEST_F(LoyaltySettlementTest, TheEnrolSwitchKeepsEarnedStampsAndGivesANewCardNone)
{
    // 4 seeded plus 3 drinks makes 7. The switch is passed no count, so it must leave that 7
    // alone.
    seedCard("c1", kCoffeeId, 4);
    send(cartFor("c1", {line("l1", "drinks", 4.5, 3)}));
    test::runTask(repository().setEnrolled("c1", kCoffeeId, false));
    EXPECT_EQ(card("c1", kCoffeeId)->stamps, 7);
    EXPECT_FALSE(card("c1", kCoffeeId)->enrolled);
    // Left the programme: a later order earns nothing there.
    send(Cart{cartFor("c1", {line("l2", "drinks", 4.5, 3)})});
    EXPECT_EQ(card("c1", kCoffeeId)->stamps, 7);

    // c2 has no card, so the switch has to make one with its customer and programme ids filled in;
    // writing just the flag would leave a record that belongs to nobody.
    test::runTask(repository().setEnrolled("c2", kCoffeeId, true));
    const std::optional<LoyaltyEnrollment> fresh = card("c2", kCoffeeId);
    ASSERT_TRUE(fresh.has_value());
    EXPECT_EQ(fresh->stamps, 0);
    EXPECT_TRUE(fresh->enrolled);
    EXPECT_EQ(fresh->customerId, "c2");
    EXPECT_EQ(fresh->programId, kCoffeeId);
}

// What the table's refusal of one stamp write means, read by each item's own reason (the
// entry's put goes first on the wire, the card's update second).
struct LoyaltyRefusal {
    const char* name;
    bool earning;   // else a redemption
    QString type;
    QStringList reasons;
    // With done, the send returns and nothing is audited; with shortfall, it returns after one
    // audit event; with fails, it throws, so a queued change can be tried again.
    enum { done, shortfall, fails } expected;
};

TEST_F(LoyaltySettlementTest, EachRefusalIsReadByTheItemItNames)
{
    const QString cancelled = QStringLiteral("TransactionCanceledException");
    // A failed condition on the entry means an earlier send already landed, and it outweighs
    // whatever the card says. Take a card at 10 that was redeemed to 0: a resend fails on both
    // items, and reading the card first would report a shortfall that never was. Conflicts and
    // throttling settle nothing, so they must surface as failures.
    const LoyaltyRefusal cases[] = {
        {"entry there, card fine", false, cancelled, {"ConditionalCheckFailed", "None"}, LoyaltyRefusal::done},
        {"card short, entry fine", false, cancelled, {"None", "ConditionalCheckFailed"}, LoyaltyRefusal::shortfall},
        {"both refused", false, cancelled, {"ConditionalCheckFailed", "ConditionalCheckFailed"}, LoyaltyRefusal::done},
        {"card conflicted", false, cancelled, {"None", "TransactionConflict"}, LoyaltyRefusal::fails},
        {"entry there, card conflicted", false, cancelled, {"ConditionalCheckFailed", "TransactionConflict"},
         LoyaltyRefusal::done},
        {"throttled", false, "ThrottlingException", {}, LoyaltyRefusal::fails},
        {"over capacity", false, "ProvisionedThroughputExceededException", {}, LoyaltyRefusal::fails},
        {"earn: entry there", true, cancelled, {"ConditionalCheckFailed", "None"}, LoyaltyRefusal::done},
        {"earn: card conflicted", true, cancelled, {"None", "TransactionConflict"}, LoyaltyRefusal::fails},
        {"earn: throttled", true, "ThrottlingException", {}, LoyaltyRefusal::fails},
        {"earn: over capacity", true, "ProvisionedThroughputExceededException", {}, LoyaltyRefusal::fails},
    };
    // Enough for the 10 asked, so any shortfall seen below comes from the relay's answer and not
    // from the card.
    seedCard("c1", kSpendId, 20);
    for (const LoyaltyRefusal& refusal : cases) {
        SCOPED_TRACE(refusal.name);
        audit->events.clear();
        // Each cart leads to one kind of write. The earning one has no reward, and the redeeming
        // one has a line priced 0, which earns no stamps.
        const Cart cart = refusal.earning
                              ? cartFor("c1", {line("l1", "food", 30)})
                              : cartFor("c1", {line("l1", "food", 0)}, {CartLoyaltyReward{10, kSpendId, "Spend & save"}});
        transactionsAnswered(refusal.type, refusal.reasons);
        bool failed = false;
        try {
            send(cart);
        } catch (const std::exception&) {
            failed = true;
        }
        // Compares both ways, so a swallowed conflict fails the test just as a needless exception
        // does.
        EXPECT_EQ(failed, refusal.expected == LoyaltyRefusal::fails);
        EXPECT_EQ(audit->events.size(), refusal.expected == LoyaltyRefusal::shortfall ? 1u : 0u);
        // Removes the prepared answer so that it does not outlast its case.
        relay.answerWith({});
    }
    EXPECT_EQ(card("c1", kSpendId)->stamps, 20);   // the table itself never saw a write
}

}  // namespace
