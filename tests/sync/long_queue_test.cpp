/*
 * Fills the log with 10,000 pending changes and checks that the connectivity dot and its detail
 * dialog agree with it, first as it stands, then with one more refused change, then after Sync
 * now. The changes belong to two shops, and just those of the open one may be sent. The dot
 * follows the fake clock, since a young change is not shown there yet, while the dialog counts it
 * at once.
 */
#include "sync_fixture.h"

#include "common_widgets/connectivity_detail_dialog.h"
#include "common_widgets/connectivity_dot.h"
#include "core/sync/pending_diagnostic.h"
#include "core/sync/pending_sync_provider.h"
#include "core/sync/sync_now.h"

#include <QPushButton>

namespace brelvo::test {
namespace {

// A day offline and a shop switch later: 9,999 changes of the bakery wait for it, and this
// shop's oldest change gave up after ten refusals.
class LongQueue : public SyncCoordinatorTest {
protected:
    static constexpr int kBakery = 9999;
    // As a member of the derived class it is destroyed before the fixture's own members, so the
    // subscription ends while the container still exists.
    std::optional<ProviderSubscription> keptAlive;

    void SetUp() override
    {
        SyncCoordinatorTest::SetUp();
        // A single transaction, because a commit for each of 10,000 events would make the setup
        // slow.
        database->transaction([&] {
            for (int i = 0; i < kBakery; ++i)
                log->add(queued(QStringLiteral("B"), QStringLiteral("b%1").arg(i), QStringLiteral("Bakery")));
            // Added last, behind all the bakery's changes, so finding this shop's oldest change
            // means looking past 9,999 others.
            SyncEvent refused = queued(QStringLiteral("A"), QStringLiteral("a0"), QStringLiteral("Cafe"));
            refused.retryCount = 10;
            refused.lastTriedAt = clock.now();
            refused.lastError = QStringLiteral("ConditionalCheckFailedException: The conditional request failed");
            log->add(refused);
        });
        keptAlive = container->listen(pendingSyncProvider, [](const auto&) {});
    }

    SyncEvent queued(const QString& site, const QString& recordId, const QString& siteName)
    {
        // leftEvent() takes the record id first and the site second, the reverse of this function.
        SyncEvent event = leftEvent(recordId, site);
        event.siteName = siteName;
        return event;
    }

    // Sync now without the probe, which has no service to ask here; every other step is the app's.
    SyncNowSteps syncNow()
    {
        SyncNowSteps steps = syncNowStepsFor(*container);
        steps.recheck = []() -> QCoro::Task<void> { co_return; };
        return steps;
    }

    // Text for failure messages; it leaves out the dialog's first two lines.
    static QString pendingText(const ConnectivityDetailDialog& details)
    {
        return details.lines().mid(2).join(QLatin1Char('|'));
    }

};

TEST_F(LongQueue, TheBadgeAndTheOldestLineAreRightAfterOneMoreChangeAndAfterADrain)
{
    ConnectivityDot dot(*container);
    clock.advance(20s);
    EXPECT_EQ(dot.shown().tooltip, QStringLiteral("Online • 10000 waiting to sync"));
    EXPECT_EQ(dot.shown().badge, std::optional<QString>("99+"));
    // Both rows form one entry of lines(), because contains() compares whole entries.
    const QString oldest = QStringLiteral(
        "Oldest: stockItem / update • tried 10x: ConditionalCheckFailedException: The conditional request failed\n"
        "9999 changes for Bakery will send when that shop is open on this device");
    {
        // This dialog is gone at the end of the block; the next one is opened after the extra
        // change.
        ConnectivityDetailDialog details(*container, syncNow());
        ASSERT_TRUE(waitUntil([&] { return details.lines().contains(oldest); })) << pendingText(details).toStdString();
        EXPECT_TRUE(details.lines().contains(QStringLiteral("10000 changes waiting to sync.")));
    }

    // One more, refused: it stays queued behind the oldest, young for twenty seconds.
    repository->fallback = Reply::refused;
    record(QStringLiteral("a1"));
    // The new change is too young for the dot, which still says 10000 while the dialog already
    // says 10001.
    EXPECT_EQ(dot.shown().tooltip, QStringLiteral("Online • 10000 waiting to sync"));
    ConnectivityDetailDialog details(*container, syncNow());
    ASSERT_TRUE(waitUntil([&] { return details.lines().contains(oldest); })) << pendingText(details).toStdString();
    EXPECT_TRUE(details.lines().contains(QStringLiteral("10001 changes waiting to sync.")));
    EXPECT_TRUE(details.lines().contains(QStringLiteral("  • 10001 other changes")));
    clock.advance(20s);
    EXPECT_EQ(dot.shown().tooltip, QStringLiteral("Online • 10001 waiting to sync"));

    // Sync now sends this shop's two; the bakery's wait for the bakery.
    repository->fallback = Reply::ok;
    auto* button = details.findChild<QPushButton*>(QStringLiteral("connectivity-sync-now"));
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_TRUE(waitUntil([&] { return !details.syncing(); }, 30s));
    // a1 was already sent and refused once, so the list holds earlier entries and its last two are
    // those of the click. a0 goes too, although it had given up.
    EXPECT_EQ(repository->sentIds().mid(repository->sentIds().size() - 2), (QStringList{"a0", "a1"}));
    const QString bakeryOnly =
        QStringLiteral("Oldest: 9999 changes for Bakery will send when that shop is open on this device");
    ASSERT_TRUE(waitUntil([&] { return details.lines().contains(bakeryOnly); })) << pendingText(details).toStdString();
    EXPECT_TRUE(details.lines().contains(QStringLiteral("9999 changes waiting to sync.")));
    EXPECT_EQ(dot.shown().tooltip, QStringLiteral("Online • 9999 waiting to sync"));
    // 10001 less the two sent leaves the bakery's 9999.
    EXPECT_EQ(log->getPendingCount(), kBakery);
}

}  // namespace
}  // namespace brelvo::test
