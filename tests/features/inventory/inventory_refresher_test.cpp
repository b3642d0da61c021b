#include "http_relay.h"
#include "inventory_till.h"

#include "core/session/app_inactive_service.h"
#include "core/sync/refresh_requests.h"
#include "features/inventory/services/inventory_refresher.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// A till whose cloud calls pass a relay that records them, so the test sees which refresh read
// what, and in which order.
class InventoryRefreshing : public testing::Test {
protected:
    test::TestTable table;
    test::HttpRelay recorder{table.endpoint()};
    test::InventoryTill till{recorder.url(), table.name()};
    ProviderSubscription held;

    // What each cloud read since the last call was for, in order.
    QStringList reads()
    {
        QStringList kinds;
        for (qsizetype i = m_seen; i < recorder.requests().size(); ++i) {
            const QByteArray& body = recorder.requests()[i].body;
            if (body.contains("STOCKITEM#"))
                kinds << "items";
            else if (body.contains("SUPPLIER#"))
                kinds << "suppliers";
            else if (body.contains("STOCK#"))
                kinds << "summaries";
        }
        m_seen = recorder.requests().size();
        kinds.removeDuplicates();
        return kinds;
    }
    void waitForThree()
    {
        QStringList seen;
        ASSERT_TRUE(test::waitUntil([&] {
            seen += reads();
            return seen.size() >= 3 && !till.suppliers().refreshing();
        })) << seen.join(',').toStdString();
        EXPECT_EQ(seen, (QStringList{"items", "summaries", "suppliers"}));
    }

private:
    qsizetype m_seen = 0;
};

TEST_F(InventoryRefreshing, RefreshesAtOnceOnRequestsWhileActiveOnTicksAndOnASiteChange)
{
    held = till.container->listen(inventoryRefresherProvider, [](const auto&) {});
    ASSERT_NO_FATAL_FAILURE(waitForThree());

    // Inactive: neither a request nor a tick refreshes.
    till.container->read(appIsInactiveProvider.notifier()).set(true);
    till.container->read(refreshRequestProvider.notifier()).bump();
    till.clock.advance(InventoryRefresher::period);
    QCoreApplication::processEvents();
    ASSERT_TRUE(test::waitUntil([&] { return recorder.answered() == recorder.requests().size(); }));
    EXPECT_EQ(reads(), QStringList{});

    // Active again, the next tick refreshes.
    till.container->read(appIsInactiveProvider.notifier()).set(false);
    EXPECT_EQ(reads(), QStringList{});
    till.clock.advance(InventoryRefresher::period);
    ASSERT_NO_FATAL_FAILURE(waitForThree());

    // A request refreshes at once, and so does another site, without the timer.
    till.container->read(refreshRequestProvider.notifier()).bump();
    ASSERT_NO_FATAL_FAILURE(waitForThree());
    till.container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s2"));
    ASSERT_NO_FATAL_FAILURE(waitForThree());

    // No site: nothing.
    till.container->read(currentSiteIdProvider.notifier()).set(std::nullopt);
    till.clock.advance(InventoryRefresher::period);
    QCoreApplication::processEvents();
    ASSERT_TRUE(test::waitUntil([&] { return recorder.answered() == recorder.requests().size(); }));
    EXPECT_EQ(reads(), QStringList{});
    held = {};
}

}  // namespace
}  // namespace brelvo
