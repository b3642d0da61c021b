/*
 * Leaves the current site with a real local database in a temporary directory, then checks the
 * cart, the site id and the queue of unsent changes. A listener on the site id looks into the
 * database at the moment the site is cleared, which shows the order of the two steps and not just
 * their outcome.
 */
#include "layout/site_change.h"

#include "core/session/current_session.h"
#include "core/session/site_session.h"
#include "core/storage/document_database.h"
#include "base/di/provider_container.h"
#include "features/pos/data/current_cart_local_repository.h"
#include "run_task.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

TEST(SiteChange, TheCartGoesBeforeTheSiteAndQueuedChangesKeepTheirSite)
{
    QTemporaryDir dir;
    const auto database = DocumentDatabase::open(dir.filePath("brelvo-local.db"));
    const StringStore queued{"sync_events"};
    database->put(mainStore, "cart", QJsonObject{{"id", "c1"}, {"items", 2}});
    database->put(queued, "1765700000000000", QJsonObject{{"siteId", "site-a"}, {"entityType", "cart"}});

    ProviderContainer container;
    container.read(currentSiteIdProvider.notifier()).set(QString("site-a"));
    // Stays empty if the listener never sees the site cleared, so comparing it with false proves
    // both that the clearing happened and that the cart was gone by then.
    std::optional<bool> cartThereWhenSiteCleared;
    auto subscription = container.listen(currentSiteIdProvider, [&](const std::optional<QString>& siteId) {
        if (!siteId)
            cartThereWhenSiteCleared = database->get(mainStore, "cart").has_value();
    });

    CurrentCartLocalRepository carts(*database);
    test::runTask(leaveCurrentSite(carts, container.read(siteSessionProvider)));

    EXPECT_EQ(container.read(currentSiteIdProvider), std::nullopt);
    EXPECT_EQ(cartThereWhenSiteCleared, false);
    EXPECT_FALSE(database->get(mainStore, "cart"));
    EXPECT_EQ(database->get(queued, "1765700000000000")->toObject().value("siteId"), "site-a");
}

// Nothing is stored under the cart's key here; removing it must neither throw nor keep the site
// from being cleared.
TEST(SiteChange, NoCartIsNoFault)
{
    QTemporaryDir dir;
    const auto database = DocumentDatabase::open(dir.filePath("brelvo-local.db"));
    ProviderContainer container;
    container.read(currentSiteIdProvider.notifier()).set(QString("site-a"));
    CurrentCartLocalRepository carts(*database);
    test::runTask(leaveCurrentSite(carts, container.read(siteSessionProvider)));
    EXPECT_EQ(container.read(currentSiteIdProvider), std::nullopt);
}

}  // namespace
}  // namespace brelvo
