// The close gate over the real order queue, sending to DynamoDB Local through a relay the test
// cuts: waiting sales of this site hold the close back until the queue drains.

#include "fake_clock.h"
#include "local_cloud.h"
#include "queue_over_cut_cloud.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "core/session/current_user.h"
#include "core/sync/sync_coordinator.h"
#include "core/sync/sync_wake.h"
#include "features/pos/data/cart_remote_sync_queue.h"
#include "features/pos/data/orders_local_cache.h"
#include "features/settings/ui/registers/register_close_gate.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace close_gate_queue_test_cases {

using namespace std::chrono_literals;

class CloseGateOverTheQueue : public testing::Test, protected test::QueueOverCutCloud {
protected:
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<CloseRegisterNotice> notice;

    void SetUp() override
    {
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        std::vector<Override> overrides{
            clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
            localEventLogProvider.overrideWithValue(log),
            currentUserProvider.overrideWithValue(std::optional<AppUser>()),
            ordersLocalCacheProvider.overrideWith(
                [this](Ref&) { return std::make_unique<OrdersLocalCache>(clock, database.get()); }),
            dynamoServiceProvider.overrideWith([this](Ref&) {
                const QString name = table.name();
                return DynamoService(test::localDynamoClient(relay.urlFor(table.endpoint())), [name] { return name; });
            })};
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        container->read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("acc"));
    }
    void TearDown() override
    {
        notice.reset();
        container.reset();
    }

    CartRemoteSyncQueue& queue() { return container->read(cartRemoteSyncQueueProvider); }
    void sale(const char* site, const QString& id)
    {
        container->read(currentSiteIdProvider.notifier()).set(QString::fromUtf8(site));
        Cart cart;
        cart.id = id;
        cart.timestamp = QStringLiteral("2026-03-02T09:00:00.000+13:00");
        test::runTask(queue().enqueueUpsert(cart));
    }
    bool canClose() { return container->read(canCloseRegisterProvider); }
};

TEST_F(CloseGateOverTheQueue, WaitingSalesOfThisSiteHoldTheCloseUntilTheQueueDrains)
{
    relay.cut();   // the line is down, the device still thinks itself online
    sale("B", QStringLiteral("20260302090000#OTHERSIT"));
    sale("A", QStringLiteral("20260302090000#ORDER001"));
    test::runTask(queue().enqueueUpsert([] {
        Cart again;
        again.id = QStringLiteral("20260302090000#ORDER001");
        again.timestamp = QStringLiteral("2026-03-02T09:00:00.000+13:00");
        again.note = QStringLiteral("two changes, one sale");
        return again;
    }()));
    sale("A", QStringLiteral("20260302090000#ORDER002"));

    notice = std::make_unique<CloseRegisterNotice>(*container);
    EXPECT_EQ(notice->gate().kind, CloseGateKind::waiting);
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("2 sales are still waiting to send.")));
    EXPECT_FALSE(canClose());

    relay.restore();
    container->read(syncWakeProvider).now();
    ASSERT_TRUE(test::waitUntil([&] { return queue().pendingOrderCount(QStringLiteral("A")) == 0; }, 15s));
    EXPECT_FALSE(canClose());   // until the next count, 3 seconds on
    clock.advance(kSalesWaitingInterval);
    EXPECT_TRUE(canClose());
    EXPECT_TRUE(notice->text().isEmpty());
    EXPECT_EQ(queue().pendingOrderCount(QStringLiteral("B")), 1);   // another site's sale does not block
}

// An order the queue could not write is kept on the till: its takings are not in the cloud, so
// the close waits for it as for any other sale.
TEST_F(CloseGateOverTheQueue, AnOrderKeptOnTheTillHoldsTheCloseBack)
{
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("A"));
    Cart unwritable;
    unwritable.id = QStringLiteral("20260301200000#ORDER001");
    unwritable.timestamp = QStringLiteral("2026-03-02T09:00:00.000+13:00");
    CartPayment cash;
    cash.id = QStringLiteral("20260301200000#PAYCASH1");
    cash.type = PaymentType::cash;
    cash.amount = 5;
    unwritable.payments = {cash};   // no register to book it to
    test::runTask(queue().enqueueUpsert(unwritable));
    container->read(syncWakeProvider).now();
    ASSERT_TRUE(test::waitUntil([&] { return log->getPendingCount() == 0 && queue().setAside().size() == 1; }, 15s));

    notice = std::make_unique<CloseRegisterNotice>(*container);
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("1 sale is still waiting to send.")));
    EXPECT_FALSE(canClose());
}

}  // namespace close_gate_queue_test_cases
}  // namespace brelvo
