/*
 * Runs LoyaltyTableRepository against DynamoDB Local and checks what it reads, refuses and keeps
 * when two devices work on the same programme or card. The fixture writes its records with raw
 * PutItem calls; the tests then go through the repository, with test::runTask handing back each
 * task's result. The site comes from currentSiteIdProvider in the fixture's container, so changing
 * or clearing it there changes what the same repository sees. The last two tests put a loyalty
 * page over that repository, let a stamp arrive behind the page's back, and compare the page with
 * the table.
 */
#include "dynamo_table.h"
#include "features/customers/money_guard.h"
#include "local_cloud.h"
#include "recording_audit.h"
#include "run_task.h"

#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/snack_bar.h"
#include "core/session/current_session.h"
#include "exceptions/app_exception.h"
#include "features/customers/data/loyalty_remote_repository.h"
#include "features/customers/ui/loyalty/customer_adjust_loyalty_screen.h"
#include "utils/dynamo_attributes.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

using namespace brelvo;

using namespace std::chrono_literals;

namespace {

// Programmes and cards of two sites in DynamoDB Local, with a ledger entry beside the cards.
// The loyalty page of customer c1 in `window`, once its cards show.
CustomerAdjustLoyaltyScreen* openLoyaltyPage(ProviderContainer& screens, QWidget& window)
{
    // The page starts without a parent; adding it to the window's layout makes the window its
    // owner, so the returned pointer is good only while the window lives.
    auto* page = new CustomerAdjustLoyaltyScreen(screens, "c1");
    (new QVBoxLayout(&window))->addWidget(page);
    window.resize(800, 600);
    window.show();
    // A timeout is recorded but does not stop the caller, since EXPECT carries on and the page is
    // returned anyway. That is why callers assert on shownBody again before they index the cards.
    EXPECT_TRUE(test::waitUntil([&] { return page->shownBody() == "cards"; }, 20s));
    return page;
}

// In s1, customer c1 has one card opted in with 7 stamps and one opted out with 2. Around them
// stand near misses that a loosely keyed read would bring back as well.
class LoyaltyTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        container.read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        LoyaltyProgram coffee{.id = "20260101000000#coffee01", .name = "Coffee card", .categoryIds = {"drinks"},
                              .threshold = 10, .rewardKind = LoyaltyRewardKind::item};
        LoyaltyProgram retired{.id = "20250101000000#retired1", .name = "Old card", .threshold = 5, .active = false};
        put("s1", "LOYALTY_PROGRAM#" + coffee.id, coffee.toMap());
        put("s1", "LOYALTY_PROGRAM#" + retired.id, retired.toMap());
        put("s1", "LOYALTY#c1#" + coffee.id, LoyaltyEnrollment{"c1", coffee.id, 7, true, "2026-03-01T00:00:00.000Z"}.toMap());
        put("s1", "LOYALTY#c1#" + retired.id, LoyaltyEnrollment{"c1", retired.id, 2, false, ""}.toMap());
        // The key LOYALTY#c12#... also starts with LOYALTY#c1, so a prefix without the closing #
        // would hand this card to c1.
        put("s1", "LOYALTY#c12#" + coffee.id, LoyaltyEnrollment{"c12", coffee.id, 40, true, ""}.toMap());
        // LOYALTY_TX shares the stem LOYALTY but not LOYALTY#, so a card read that drops the
        // separator would pick this entry up.
        put("s1", "LOYALTY_TX#c1#" + coffee.id + "#20260301000000#abcdefgh",
            QJsonObject{{"id", "20260301000000#abcdefgh"}, {"cId", "c1"}, {"pId", coffee.id}, {"delta", 7},
                        {"ts", "2026-03-01T00:00:00.000Z"}});
        // The same customer under another partition key: only the site keeps this card out of c1's
        // list in s1.
        put("s2", "LOYALTY#c1#20260101000000#elsewhe1",
            LoyaltyEnrollment{"c1", "20260101000000#elsewhe1", 3, true, ""}.toMap());
    }
    // Takes the record by value so the two keys can be added to it here. PutItem replaces whatever
    // already stands under the same pk and sk.
    void put(const QString& site, const QString& sk, QJsonObject record)
    {
        record.insert("pk", "SITE#" + site);
        record.insert("sk", sk);
        test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", jsonToDdb(record)}});
    }

    // Members are built in this order and destroyed in reverse. The repository comes last because
    // it needs the table's endpoint at construction, and its service holds a lambda that asks this
    // fixture for the table name.
    test::TestTable table;
    ProviderContainer container{{}};
    LoyaltyTableRepository repository{container, DynamoService(test::localDynamoClient(table.endpoint()),
                                                               [this] { return table.name(); })};
};

TEST_F(LoyaltyTableTest, ACustomersCardsAreTheirsAloneInTheCurrentSite)
{
    const QList<LoyaltyEnrollment> cards = test::runTask(repository.fetchCustomerEnrollments("c1", std::nullopt));
    ASSERT_EQ(cards.size(), 2);   // not c12's, not the ledger entry, not the other site's
    // Cards come sorted by programme id, so the 2025 card precedes the 2026 one. Later tests rely
    // on this when they take cards[1] as the coffee card.
    EXPECT_EQ(cards[0], (LoyaltyEnrollment{"c1", "20250101000000#retired1", 2, false, ""}));
    EXPECT_EQ(cards[1], (LoyaltyEnrollment{"c1", "20260101000000#coffee01", 7, true, "2026-03-01T00:00:00.000Z"}));

    // A site passed in wins over the current one, still s1 here, and finds the single card seeded
    // under s2. With neither, the read gives an empty list instead of failing.
    EXPECT_EQ(test::runTask(repository.fetchCustomerEnrollments("c1", QString("s2"))).size(), 1);
    container.read(currentSiteIdProvider.notifier()).set(std::nullopt);
    EXPECT_TRUE(test::runTask(repository.fetchCustomerEnrollments("c1", std::nullopt)).isEmpty());
}

TEST_F(LoyaltyTableTest, ProgrammesComeInIdOrderAndTheActiveOnesWhenAsked)
{
    // The first argument narrows the list to active programmes; false brings the retired one too.
    const QList<LoyaltyProgram> all = test::runTask(repository.fetchPrograms(false, std::nullopt));
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].name, QString("Old card"));
    EXPECT_EQ(all[1].categoryIds, QStringList{"drinks"});
    EXPECT_EQ(all[1].rewardKind, LoyaltyRewardKind::item);
    const QList<LoyaltyProgram> active = test::runTask(repository.fetchPrograms(true, std::nullopt));
    ASSERT_EQ(active.size(), 1);
    EXPECT_EQ(active[0].id, QString("20260101000000#coffee01"));
}

TEST_F(LoyaltyTableTest, ADeactivationFromAnOlderScreenKeepsAnotherScreensEdit)
{
    // value(0) gives a default programme when the list is empty, so a failed read shows up in the
    // expectations instead of as an out-of-range index.
    LoyaltyProgram opened = test::runTask(repository.fetchPrograms(true, std::nullopt)).value(0);
    LoyaltyProgram renamed = opened;
    renamed.name = QStringLiteral("Coffee club");
    renamed.lastUpdatedAt = QStringLiteral("2026-03-05T10:00:00.000Z");
    // The second argument is the lastUpdatedAt that the editor read, not the new one carried
    // inside the programme.
    test::runTask(repository.saveProgram(renamed, opened.lastUpdatedAt));  // saved on another device meanwhile

    // Only the id and the flag are passed, so there is no older copy of the name that could
    // overwrite "Coffee club".
    test::runTask(repository.setProgramActive(opened.id, false));
    const QList<LoyaltyProgram> all = test::runTask(repository.fetchPrograms(false, std::nullopt));
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[1].name, QString("Coffee club"));
    EXPECT_FALSE(all[1].active);
    // In DynamoDB an update without a condition creates a missing item. The count that follows
    // checks that the unknown id left no such record behind.
    EXPECT_ANY_THROW(test::runTask(repository.setProgramActive(QStringLiteral("20260101000000#gone0000"), false)));
    EXPECT_EQ(test::runTask(repository.fetchPrograms(false, std::nullopt)).size(), 2) << "nothing made";
}

TEST_F(LoyaltyTableTest, AProgrammeSaveLandsOnlyOverTheVersionItsEditorRead)
{
    const LoyaltyProgram opened = test::runTask(repository.fetchPrograms(true, std::nullopt)).value(0);
    // Saves a copy stamped with the time at, while read names the version the editor started from;
    // nullopt means it started from none.
    const auto saved = [&](LoyaltyProgram program, const QString& at, std::optional<QString> read) {
        program.lastUpdatedAt = at;
        test::runTask(repository.saveProgram(program, std::move(read)));
    };
    // Reads afresh on each call. An unknown id yields a default programme, whose empty name then
    // fails the comparison.
    const auto stored = [&](const QString& id) {
        for (const LoyaltyProgram& program : test::runTask(repository.fetchPrograms(false, std::nullopt)))
            if (program.id == id)
                return program;
        return LoyaltyProgram{};
    };
    // Another device renames it; this editor, open since before, changes the threshold.
    LoyaltyProgram theirs = opened;
    theirs.name = QStringLiteral("Coffee club");
    saved(theirs, "2026-03-05T10:00:00.000Z", opened.lastUpdatedAt);
    LoyaltyProgram mine = opened;
    mine.threshold = 8;
    try {
        // The stored version is now 10:00, but this save still names the one read at opening, so
        // it must be refused as a whole: the name stays theirs and the threshold stays 10.
        saved(mine, "2026-03-05T10:01:00.000Z", opened.lastUpdatedAt);
        ADD_FAILURE() << "a stale copy was written";
    } catch (const LoyaltyProgramChangedException& refused) {
        // The message uses the name from the refused copy, "Coffee card", while stored carries the
        // record that won, "Coffee club".
        EXPECT_EQ(refused.userMessage(),
                  "\"Coffee card\" was changed on another device since it was opened, so nothing was saved.");
        // Has to stop the test when empty, because the next line dereferences it.
        ASSERT_TRUE(refused.stored);
        EXPECT_EQ(refused.stored->name, "Coffee club");
    }
    EXPECT_EQ(stored(opened.id).name, "Coffee club");
    EXPECT_EQ(stored(opened.id).threshold, 10);

    // Saved again over what now stands; the same save resent after a lost answer counts as written.
    saved(mine, "2026-03-05T10:02:00.000Z", "2026-03-05T10:00:00.000Z");
    // The version named is 10:00 but the table holds 10:02, so the version alone would refuse
    // this. It passes because the content matches apart from its time, and the stored time stays
    // 10:02, not 10:03.
    saved(mine, "2026-03-05T10:03:00.000Z", "2026-03-05T10:00:00.000Z");
    EXPECT_EQ(stored(opened.id).threshold, 8);
    EXPECT_EQ(stored(opened.id).lastUpdatedAt, "2026-03-05T10:02:00.000Z");

    // A new programme is made once: a second one of its id is refused unless it is the same.
    const LoyaltyProgram fresh{.id = "20260305100000#muffin01", .name = "Muffin club", .threshold = 9};
    // The repeat at 10:05 passes for the same reason as a resent edit; a different name under the
    // same id does not.
    saved(fresh, "2026-03-05T10:04:00.000Z", std::nullopt);
    saved(fresh, "2026-03-05T10:05:00.000Z", std::nullopt);
    LoyaltyProgram other = fresh;
    other.name = QStringLiteral("Scone club");
    EXPECT_THROW(saved(other, "2026-03-05T10:06:00.000Z", std::nullopt), LoyaltyProgramChangedException);
    EXPECT_EQ(stored(fresh.id).name, "Muffin club");
}

TEST_F(LoyaltyTableTest, TheSitesCardsAreEveryCardAndNothingElse)
{
    const QList<LoyaltyEnrollment> cards = test::runTask(repository.fetchSiteEnrollments());
    ASSERT_EQ(cards.size(), 3);   // not the programmes, not the ledger entry, not the other site's
    // c12 comes last because # sorts before 2 in the key, which puts LOYALTY#c1#... ahead of
    // LOYALTY#c12#...
    EXPECT_EQ(cards[2].customerId, QString("c12"));
    EXPECT_EQ(cards[2].stamps, 40);
}

TEST_F(LoyaltyTableTest, WritesNeedASiteAndAnOverrideIsBookedOnce)
{
    const QString coffee = QStringLiteral("20260101000000#coffee01");
    const LoyaltyTransaction override{.id = "20260302090000#ovr00001", .customerId = "c1", .programId = coffee,
                                      .type = LoyaltyEventType::override_, .delta = 2, .stampsAfter = 2,
                                      .note = QStringLiteral("Stamp override"), .timestamp = "2026-03-02T09:00:00.000Z"};
    // Carries a later time than the seeded card, so the check below can tell a kept time from an
    // overwritten one.
    const LoyaltyEnrollment set{"c1", coffee, 2, true, "2026-03-02T09:00:00.000Z"};
    // The 7 is the count the caller believes the card holds; the override applies only over that
    // count.
    test::runTask(repository.applyTransaction(set, 7, override));
    // The card now holds 2 and 2 is expected, so the count matches. What refuses the repeat is the
    // entry id already in the ledger.
    EXPECT_THROW(test::runTask(repository.applyTransaction(set, 2, override)), DynamoException);
    const QList<LoyaltyEnrollment> cards = test::runTask(repository.fetchCustomerEnrollments("c1", std::nullopt));
    EXPECT_EQ(cards[1], (LoyaltyEnrollment{"c1", coffee, 2, true, "2026-03-01T00:00:00.000Z"}));  // its time kept
    const QList<LoyaltyTransaction> entries = test::runTask(repository.fetchTransactions("c1", coffee));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0], override);   // newest first
    EXPECT_EQ(entries[1].delta, 7);

    // Without a site, reads come back empty but a write throws, so a lost save cannot pass for a
    // done one.
    container.read(currentSiteIdProvider.notifier()).set(std::nullopt);
    EXPECT_TRUE(test::runTask(repository.fetchPrograms(false, std::nullopt)).isEmpty());
    try {
        test::runTask(repository.saveProgram(LoyaltyProgram{.id = "p", .name = "n"}, std::nullopt));
        ADD_FAILURE() << "written without a site";
    } catch (const AppException& refused) {
        EXPECT_EQ(refused.userMessage(), "No site selected");
    }
}

// The loyalty page read the card at 7; a till then earns a stamp; switching the customer out
// must leave the card at 8.
TEST_F(LoyaltyTableTest, SwitchingACustomerOutOnTheLoyaltyPageKeepsAStampEarnedMeanwhile)
{
    const QString coffee = QStringLiteral("20260101000000#coffee01");
    // The no-op deleter leaves ownership with the fixture, whose member would otherwise be deleted
    // twice. The repository still takes its site from the fixture's container, not from this one.
    ProviderContainer screens{{loyaltyRemoteRepositoryProvider.overrideWithValue(
        std::shared_ptr<LoyaltyRemoteRepository>(&repository, [](LoyaltyRemoteRepository*) {}))}};
    // Declared after screens, so it is destroyed first and takes the page along while the
    // container the page was given still exists.
    QWidget window;
    CustomerAdjustLoyaltyScreen* page = openLoyaltyPage(screens, window);
    ASSERT_EQ(page->shownBody(), "cards");
    // The page shows one card although c1 has two records: the other is opted out and its
    // programme is inactive.
    ASSERT_EQ(page->cards().size(), 1);
    EXPECT_EQ(page->cards()[0]->enrollment().stamps, 7);

    const LoyaltyTransaction earned =
        LoyaltyTransaction::earn("c1", 1, "20260302100000#order001", coffee, 8, std::nullopt, "2026-03-02T10:00:00.000Z");
    ASSERT_EQ(test::runTask(repository.earn(earned, "s1")), LoyaltyWriteOutcome::written);
    // The page still holds 7 at this point. Writing its whole card back would undo the stamp, so
    // the switch may change nothing but the enrolment.
    page->cards()[0]->enrolledSwitch()->click();
    // Looks the card up again on each poll, so no widget pointer is held across a reload of the
    // page.
    ASSERT_TRUE(test::waitUntil([&] { return page->cards()[0]->statusLabel()->text() == "opted out"; }, 20s));

    const QList<LoyaltyEnrollment> cards = test::runTask(repository.fetchCustomerEnrollments("c1", std::nullopt));
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[1].stamps, 8);
    EXPECT_FALSE(cards[1].enrolled);
    EXPECT_EQ(page->cards()[0]->enrollment().stamps, 8);   // read again after the write
}

// The override is set over the count the page showed: a stamp earned at a till in between refuses
// it, the card is read again, and the earned stamp stays.
TEST_F(LoyaltyTableTest, AStampEarnedBetweenTheReadAndTheOverrideRefusesIt)
{
    const QString coffee = QStringLiteral("20260101000000#coffee01");
    // Both stand before screens because the container is given a binding from one and a bare
    // pointer to the other, so they must outlive it.
    test::MoneyGuard guard;
    test::RecordingAudit audit;
    ProviderContainer screens{
        {loyaltyRemoteRepositoryProvider.overrideWithValue(
             std::shared_ptr<LoyaltyRemoteRepository>(&repository, [](LoyaltyRemoteRepository*) {})),
         guard.binding(),
         auditServiceProvider.overrideWithValue(std::shared_ptr<AuditService>(&audit, [](AuditService*) {}))}};
    QWidget window;
    CustomerAdjustLoyaltyScreen* page = openLoyaltyPage(screens, window);
    ASSERT_EQ(page->shownBody(), "cards");
    ProgramAdjustCard* card = page->cards()[0];
    ASSERT_EQ(card->enrollment().stamps, 7);

    card->overrideButton()->click();
    AlertDialog* alert = nullptr;
    // findChild gives null until the alert exists, so the pointer is tested before isVisible is
    // called. Confirming this alert is what leads to the stamps dialog.
    ASSERT_TRUE(test::waitUntil([&] { return (alert = window.findChild<AlertDialog*>()) && alert->isVisible(); }));
    alert->defaultButton()->click();
    SetStampsDialog* dialog = nullptr;
    ASSERT_TRUE(
        test::waitUntil([&] { return (dialog = window.findChild<SetStampsDialog*>()) && dialog->isVisible(); }));
    // The field starts from the count the page read. That 7, not the 3 typed next, is what the
    // save is checked against.
    EXPECT_EQ(dialog->stampsField()->text(), "7");
    dialog->stampsField()->setText("3");
    const LoyaltyTransaction earned = LoyaltyTransaction::earn("c1", 1, "20260302100000#order001", coffee, 8,
                                                               std::nullopt, "2026-03-02T10:00:00.000Z");
    ASSERT_EQ(test::runTask(repository.earn(earned, "s1")), LoyaltyWriteOutcome::written);
    // Asks for 3 over an expected 7 while the table already holds 8, so the write must be refused.
    dialog->saveButton()->click();

    SnackBar* said = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (said = window.findChild<SnackBar*>()) != nullptr; }, 20s));
    EXPECT_EQ(said->text(), "The card changed on another till; check the count again.");
    ASSERT_TRUE(test::waitUntil([&] { return page->cards()[0]->enrollment().stamps == 8; }, 20s));  // read again
    const QList<LoyaltyEnrollment> cards = test::runTask(repository.fetchCustomerEnrollments("c1", std::nullopt));
    EXPECT_EQ(cards[1].stamps, 8);
    const QList<LoyaltyTransaction> entries = test::runTask(repository.fetchTransactions("c1", coffee));
    // A refused override must leave neither a ledger entry nor an audit event, or the records
    // would tell of a change the card never had.
    EXPECT_TRUE(std::none_of(entries.begin(), entries.end(), [](const LoyaltyTransaction& entry) {
        return entry.type == LoyaltyEventType::override_;
    }));
    EXPECT_TRUE(audit.events.empty());
}

}  // namespace
