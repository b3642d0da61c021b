/*
 * Checks the site service's write protocol: read the stored site, apply a change to that copy,
 * write it at the version read, and on a conflict start again from a new read. A finished write is
 * put in the device's cache when there is one, and then the two providers of the current site
 * restart, the stream first. The fixture replaces both providers with readers that note the cached
 * version as they are built, so `events` shows order and cache together. A relay before DynamoDB
 * Local counts requests and lets another device's write slip in between. Later tests cover the
 * rules for levels, features, registers and the staff page.
 */
#include "features/settings/site_cloud.h"
#include "run_task.h"
#include "session/session_fixture.h"

#include "base/async/shared_result.h"
#include "base/async/start_detached.h"
#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "core/audit/audit_service.h"
#include "core/permissions/permission_providers.h"
#include "core/permissions/permission_service.h"
#include "core/session/current_site.h"
#include "core/session/staff_list.h"
#include "features/settings/model/mutable_site.h"
#include "features/settings/model/register_exceptions.h"
#include "features/settings/services/site_service.h"
#include "features/settings/services/staff_level_gate.h"
#include "features/settings/ui/staff/users_page.h"
#include "recording_audit.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// A fetch that never answers while the repository lives; it ends with it, as a real request
// ends with its client, so the abandoned fetch is freed.
class HangingFetch : public SiteRemoteRepository {
public:
    using SiteRemoteRepository::SiteRemoteRepository;
    ~HangingFetch() override { never->setValue(std::nullopt); }
    QCoro::Task<std::optional<Site>> fetchSite(QString, QString) const override
    {
        // Counted to show whether the service asks again after giving up; mutable because the
        // overridden method is const.
        ++fetches;
        co_return co_await *never;
    }
    std::shared_ptr<SharedResult<std::optional<Site>>> never = std::make_shared<SharedResult<std::optional<Site>>>();
    mutable int fetches = 0;
};

// The current site held in memory, and what each reader saw in the cache when it was built.
class SiteServiceTest : public ::testing::Test {
protected:
    // Builds the container around whatever `held` is at the time, so a test sets `held` first, or
    // leaves it empty for a device with no site. Null `sites` means the ordinary repository over
    // the store.
    void open(bool withPreferences = true, std::shared_ptr<SiteRemoteRepository> sites = nullptr,
              std::vector<Override> more = {})
    {
        std::vector<Override> overrides{
            clockProvider.overrideWithValue(test::lent(static_cast<Clock*>(&cloud.clock))),
            siteRemoteRepositoryProvider.overrideWithValue(sites ? sites : cloud.sites),
            currentSiteStreamProvider.overrideWith([this](Ref&, StreamSink<std::optional<Site>> sink) -> QCoro::Task<void> {
                // The version is read from the cache as the stream is built, before it emits, so
                // "stream 6" means version 6 was cached before the restart.
                events.push_back("stream " + cachedVersion());
                sink.add(held);
                co_return;
            }),
            currentSiteProvider.overrideWith([this](Ref&) -> QCoro::Task<std::optional<Site>> {
                events.push_back("site " + cachedVersion());
                co_return std::optional<Site>(held);
            }),
        };
        if (withPreferences)
            overrides.push_back(devicePreferencesProvider.overrideWithValue(test::lent(&device.preferences)));
        overrides.insert(overrides.end(), more.begin(), more.end());
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // Both subscriptions are members, so the two providers still have a listener when a write
        // restarts them after this method returns.
        streamKept = container->listen(currentSiteStreamProvider, [](const auto&) {});
        siteKept = container->listen(currentSiteProvider, [](const auto&) {});
        // An empty `held` passes as well: the provider then has a value, and that value is "no
        // site".
        ASSERT_TRUE(test::waitUntil([&] { return container->read(currentSiteProvider).hasValue(); }));
        // Drops the notes of the first build, so that tests see restarts alone.
        events.clear();
    }
    // "-" stands for nothing cached, so a missing cache entry can be compared in `events` like a
    // version.
    std::string cachedVersion() const
    {
        if (!device.preferences.contains(CurrentSiteCache::key))
            return "-";
        return std::to_string(SiteRemoteRepository::decodeSiteDoc(*device.preferences.getString(CurrentSiteCache::key)).ver);
    }
    SiteService& service() { return container->read(siteServiceProvider); }
    // The site as this device holds it, with the stored copy's version.
    void holdStored() { held = cloud.stored("a1", "s1"); }

    // A site that asks for PINs, opened for a Manager, with the audit recorded.
    std::shared_ptr<test::RecordingAudit> openWithPinsAsManager()
    {
        // Seeded twice: the attribute helper has no argument for PINs, so the record is read back,
        // switched over and stored again, still at version 1.
        cloud.seed(test::siteAttributes("a1", "s1", "Cafe", "2026-01-05T08:00:00", 1));
        Site pins = *cloud.stored("a1", "s1");
        pins.requireStaffAuth = true;
        cloud.seed(SiteRemoteRepository::toDdb(pins));
        holdStored();
        auto audit = std::make_shared<test::RecordingAudit>();
        open(true, nullptr,
             {permissionServiceProvider.overrideWithValue(std::make_shared<PermissionService>(
                  PermissionService{.level = Permissions::manager, .enforced = true})),
              auditServiceProvider.overrideWithValue(std::static_pointer_cast<AuditService>(audit)),
              staffListFutureProvider.overrideWithValue(QList<Staff>{})});
        return audit;
    }

    // Another device's write of `name` at the stored version + 1, made while our put is on its way.
    void conflictOnPuts(int times, QString name = "Renamed elsewhere")
    {
        // The relay runs this for a request before passing it on. On a PutItem, while fewer than
        // `times` other writes were made, it raises the stored version first. Returning nullopt
        // lets our own put go through, and it then meets a version it did not read: with 4 read
        // and 5 stored, it is refused.
        cloud.relay.answerWith([this, times, name](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
            if (!request.header("X-Amz-Target").endsWith(".PutItem") || otherWrites >= times)
                return std::nullopt;
            Site other = *cloud.stored("a1", "s1");
            // The number tells the writes apart: the first is "Renamed elsewhere1", the third
            // "Renamed elsewhere3".
            other.name = name + QString::number(++otherWrites);
            ++other.ver;
            // Seeding does not go into the relay's counts, so the PutItem numbers in the tests are
            // the service's own writes.
            cloud.seed(SiteRemoteRepository::toDdb(other));
            return std::nullopt;
        });
    }

    test::SiteCloud cloud;
    // Takes the cloud's clock, so it must stay declared after `cloud`.
    test::SessionDevice device{&cloud.clock};
    std::optional<Site> held;
    std::vector<std::string> events;
    int otherWrites = 0;
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription streamKept;
    ProviderSubscription siteKept;
};

// Changes a copy and leaves its argument alone. The protocol may run a change more than once, and
// a run that starts from a newly read site adds one category, not two.
Site addCategoryNamed(const Site& site, const QString& name)
{
    Site changed = site;
    changed.categories.append(Category{.id = "c-" + name, .name = name});
    return changed;
}

TEST_F(SiteServiceTest, AConflictingWriteIsRedoneOnTopOfTheOtherChange)
{
    cloud.seed(test::siteAttributes("a1", "s1", "Cafe", "2026-01-05T08:00:00", 4));
    holdStored();
    open();
    // Set after `open`, with version 4 stored: the service reads 4, the other device writes 5, our
    // put is refused, the second read gives 5 and the second put stores 6.
    conflictOnPuts(1);
    int runs = 0;
    const Site saved = test::runTask(service().mutate([&runs](const Site& site) {
        ++runs;
        return addCategoryNamed(site, "Drinks");
    }));
    // Once on version 4 and once on version 5: the change is run again on the new copy, not its
    // old result sent again.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(saved.ver, 6);
    const Site stored = *cloud.stored("a1", "s1");
    EXPECT_EQ(stored.ver, 6);
    EXPECT_EQ(stored.name, "Renamed elsewhere1");   // the other device's change is kept
    ASSERT_EQ(stored.categories.size(), 1);
    EXPECT_EQ(stored.categories[0].name, "Drinks");
    // One read per attempt.
    EXPECT_EQ(cloud.requestsOf("GetItem"), 2);
    // The cache holds the saved copy before the stream restarts, and the stream restarts first.
    EXPECT_EQ(events, (std::vector<std::string>{"stream 6", "site 6"}));
}

TEST_F(SiteServiceTest, ThreeConflictsInARowStoreNothingOfTheChange)
{
    cloud.seed(test::siteAttributes("a1", "s1", "Cafe", "2026-01-05T08:00:00", 4));
    holdStored();
    open();
    // The other device wins three times, taking the record from 4 to 7. The service makes three
    // attempts in all and then passes the conflict on.
    conflictOnPuts(3);
    EXPECT_THROW(test::runTask(service().mutate([](const Site& site) { return addCategoryNamed(site, "Drinks"); })),
                 SiteChangedException);
    const Site stored = *cloud.stored("a1", "s1");
    EXPECT_EQ(stored.name, "Renamed elsewhere3");
    EXPECT_TRUE(stored.categories.isEmpty());
    EXPECT_EQ(cloud.requestsOf("PutItem"), 3);
    // Without a stored write neither the readers nor the cache may move, or the device would show
    // a site that does not exist.
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(device.preferences.contains(CurrentSiteCache::key));
}

TEST_F(SiteServiceTest, AFailingChangeOrNoSiteWritesNothing)
{
    cloud.seed(test::siteAttributes("a1", "s1", "Cafe", "2026-01-05T08:00:00", 4));
    open();   // no site held
    // Refused before a request is sent: the service needs the current site to know which record to
    // read.
    EXPECT_THROW(test::runTask(service().mutate([](const Site& site) { return site; })), NoCurrentSiteException);
    EXPECT_EQ(cloud.relay.requests().size(), 0);

    holdStored();
    // The provider still holds the "no site" of its first build, so changing `held` has no effect
    // until it is built again.
    container->invalidate(currentSiteProvider);
    ASSERT_TRUE(test::waitUntil([&] { return container->read(currentSiteProvider).hasValue(); }));
    int runs = 0;
    EXPECT_THROW(test::runTask(service().mutate([&runs](const Site&) -> Site {
                     ++runs;
                     throw std::out_of_range("no such category");
                 })),
                 std::out_of_range);
    // A conflict is the reason to run a change again; a failure of the change itself ends the
    // write at once and reaches the caller with its own type.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(cloud.requestsOf("PutItem"), 0);
}

TEST_F(SiteServiceTest, AFetchPastFifteenSecondsFallsBackToTheCopyInMemory)
{
    cloud.seed(test::siteAttributes("a1", "s1", "Cafe", "2026-01-05T08:00:00", 4));
    holdStored();
    // Differs from the stored name on purpose, so the name found at the end tells which copy the
    // change was made on. The version stays 4, as stored, so the write is still accepted.
    held->name = "Cafe as this device holds it";
    auto hanging = std::make_shared<HangingFetch>(cloud.service);
    open(true, hanging);
    bool done = false;
    // Started without waiting: `runTask` would block here, while the test has to move the clock as
    // the fetch hangs.
    startDetached([&]() -> QCoro::Task<void> {
        SiteChange addDrinks = [](const Site& site) { return addCategoryNamed(site, "Drinks"); };
        co_await service().mutate(std::move(addDrinks));
        done = true;
    });
    // The timeout follows the test's clock, so 14 seconds pass at once and stay one short of the
    // limit.
    cloud.clock.advance(14s);
    // The condition is never met, so this just runs the event loop for 100 ms of real time, giving
    // a put sent too early the chance to show.
    test::waitUntil([] { return false; }, 100ms);
    EXPECT_EQ(cloud.requestsOf("PutItem"), 0);
    // The fifteenth second: the service gives up the fetch and goes on with the copy in memory.
    cloud.clock.advance(1s);
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    const Site stored = *cloud.stored("a1", "s1");
    EXPECT_EQ(stored.ver, 5);
    EXPECT_EQ(stored.name, "Cafe as this device holds it");
    EXPECT_EQ(stored.categories.size(), 1);
    EXPECT_EQ(hanging->fetches, 1);
}

TEST_F(SiteServiceTest, WithoutDevicePreferencesTheSiteIsStoredAndBothReadersRefreshed)
{
    cloud.seed(test::siteAttributes("a1", "s1", "Cafe", "2026-01-05T08:00:00", 4));
    holdStored();
    open(false);
    test::runTask(service().mutate([](const Site& site) { return addCategoryNamed(site, "Drinks"); }));
    EXPECT_EQ(cloud.stored("a1", "s1")->ver, 5);
    // With no cache to fill, both readers still restart, in the same order as with one.
    EXPECT_EQ(events, (std::vector<std::string>{"stream -", "site -"}));
}

TEST_F(SiteServiceTest, TheConsoleWriteChecksTheStoredFeaturesFirst)
{
    // Holds what the console's write must carry over although the page does not send it: a feature
    // this version does not know, and an expiry of 90 days.
    Site stored = SiteRemoteRepository::fromDdb(test::siteAttributes("a1", "s1", "Cafe", "2026-01-05T08:00:00", 2));
    stored.enabledFeatures = {SiteFeature::pos, SiteFeature::foodSafety, SiteFeature::onlinePayments, SiteFeature::loyalty};
    stored.unknownFeatures = {"drones"};
    stored.voucherDefaultExpiryDays = 90;
    cloud.seed(SiteRemoteRepository::toDdb(stored));
    // No site is held here. The console's write gets its account and site ids as arguments and
    // does not need a current site.
    open();
    // `expected` is the set the page was opened with, `enabled` the new choice. The result is the
    // refusal's words, or "stored", so that one comparison covers both ends.
    const auto write = [&](QList<SiteFeature> expected, QList<SiteFeature> enabled, SiteFeature primary) {
        try {
            test::runTask(service().updateFeatureConfiguration("a1", expected, enabled, primary, "s1", std::nullopt,
                                                               std::nullopt));
        } catch (const AppException& failure) {
            return failure.userMessage();
        }
        return QStringLiteral("stored");
    };
    using F = SiteFeature;
    // The page's set lacks onlinePayments, which the stored site has, so the message can name what
    // was switched on.
    EXPECT_EQ(write({F::pos, F::foodSafety, F::loyalty}, {}, F::pos),
              "This site's features changed while this page was open (onlinePayments was switched on elsewhere). "
              "Reload and try again.");
    // Customers was switched off elsewhere: nothing was switched on.
    EXPECT_EQ(write({F::pos, F::foodSafety, F::onlinePayments, F::loyalty, F::customers}, {F::pos}, F::pos),
              "This site's features changed while this page was open. Reload and try again.");
    // The same set in another order passes.
    const QList<F> now{F::onlinePayments, F::loyalty, F::pos, F::foodSafety};
    // The expected set matches from here on, so these two refusals come from the new choice
    // itself.
    EXPECT_EQ(write(now, {}, F::pos), "At least one feature must be enabled");
    EXPECT_EQ(write(now, {F::pos}, F::foodSafety), "Primary feature must be in enabled features");
    EXPECT_EQ(cloud.requestsOf("PutItem"), 0);
    EXPECT_EQ(write(now, {F::foodSafety, F::pos}, F::foodSafety), "stored");
    const Site after = *cloud.stored("a1", "s1");
    // onlinePayments was left out of the choice and is gone; loyalty was left out too, yet stays,
    // after the chosen ones. The chosen order is kept.
    EXPECT_EQ(after.enabledFeatures, (QList<F>{F::foodSafety, F::pos, F::loyalty}));
    EXPECT_EQ(after.unknownFeatures, QStringList{"drones"});
    EXPECT_EQ(after.primaryFeature, F::foodSafety);
    EXPECT_EQ(after.voucherDefaultExpiryDays, 90);
    EXPECT_EQ(after.ver, 3);
    // The written site is not one this device holds, so it does not enter the cache, but the
    // readers restart all the same.
    EXPECT_FALSE(device.preferences.contains(CurrentSiteCache::key));
    EXPECT_EQ(events, (std::vector<std::string>{"stream -", "site -"}));
}

TEST_F(SiteServiceTest, OperationsWriteThroughTheProtocolAndAnUnknownIdStillRaisesTheVersion)
{
    cloud.seed(test::siteAttributes("a1", "s1", "Cafe", "2026-01-05T08:00:00", 1));
    holdStored();
    open();
    // Must come before PINs are switched on: the same kind of change is refused a few lines below.
    test::runTask(service().setCapabilityRequirement(Capability::refund, Permissions::admin));
    // Both ways of signing in are asked for and the PIN wins: `pickStaff` is stored as false.
    test::runTask(service().setStaffSignIn(true, true));
    // Unlike removing an unknown category, this does not throw. The site is written unchanged,
    // which still costs a version.
    test::runTask(service().renameRegister("r9", "Nowhere"));
    // Once PINs are asked, nobody signed in may move a bar above staff.
    EXPECT_THROW(test::runTask(service().setCapabilityRequirement(Capability::voidSale, Permissions::manager)),
                 StaffLevelRefusedException);
    // Trimmed and compared without case the two are one place; the first spelling is kept.
    test::runTask(service().updateStockLocations([](const QStringList&) { return QStringList{" Cool room", "cool room "}; }));
    const Site stored = *cloud.stored("a1", "s1");
    // From 1 by four writes: the refund bar, the sign-in, the rename and the stock locations. The
    // refused bar adds none.
    EXPECT_EQ(stored.ver, 5);
    EXPECT_TRUE(stored.requireStaffAuth);
    EXPECT_FALSE(stored.pickStaff);
    EXPECT_EQ(stored.capabilityRequirements, (CapabilityRequirements{{Capability::refund, Permissions::admin}}));
    EXPECT_EQ(stored.settings.stockLocations, QStringList{"Cool room"});
    EXPECT_THROW(test::runTask(service().removeCategory("c9")), std::out_of_range);
    EXPECT_EQ(cloud.stored("a1", "s1")->ver, 5);
}

// The drag's positions are those of the list as shown: C, added since the last reorder and so
// without a sort, is shown beside A; dragged to the end it ends there, and A and B keep theirs.
TEST_F(SiteServiceTest, ACategoryDraggedMovesFromWhereItIsShown)
{
    cloud.seed(test::siteAttributes("a1", "s1", "Cafe", "2026-01-05T08:00:00", 1));
    Site site = *cloud.stored("a1", "s1");
    site.categories = {Category{.id = "A", .name = "A", .sort = 0}, Category{.id = "B", .name = "B", .sort = 1},
                       Category{.id = "C", .name = "C"}};
    cloud.seed(SiteRemoteRepository::toDdb(site));
    holdStored();
    open();
    QStringList shown;
    for (const Category& category : MutableSite::categoriesInDisplayOrder(held->categories))
        shown << category.id;
    // Pins down that the shown order differs from the stored A, B, C; without that the drag below
    // would prove nothing.
    ASSERT_EQ(shown, (QStringList{"A", "C", "B"}));

    // Position 1 is C as shown but B as stored, so a move counted on the stored list would take
    // the wrong category.
    test::runTask(service().updateCategorySort(1, 2));
    QStringList stored;
    // -1 marks a category without a sort. The expected "C2" shows that the drag gave C one of its
    // own.
    for (const Category& category : MutableSite::categoriesInDisplayOrder(cloud.stored("a1", "s1")->categories))
        stored << category.id + QString::number(category.sort.value_or(-1));
    EXPECT_EQ(stored, (QStringList{"A0", "B1", "C2"}));
}

// A manager on a site that asks for PINs moves only bars at or below their own level, and not pay
// rates (admin until lowered); let in by the account password ("Forgot PIN") they may. Each moved
// bar is audited.
TEST_F(SiteServiceTest, AManagerMovesOnlyBarsWithinTheirLevelUnlessLetInByTheAccountPassword)
{
    cloud.seed(test::siteAttributes("a1", "s1", "Cafe", "2026-01-05T08:00:00", 1));
    Site pins = *cloud.stored("a1", "s1");
    pins.requireStaffAuth = true;
    // A bar already set, which the writes below must leave in place.
    pins.capabilityRequirements = {{Capability::manageStaff, Permissions::manager}};
    cloud.seed(SiteRemoteRepository::toDdb(pins));
    holdStored();
    auto audit = std::make_shared<test::RecordingAudit>();
    open(true, nullptr,
         {permissionServiceProvider.overrideWithValue(
              std::make_shared<PermissionService>(PermissionService{.level = Permissions::manager, .enforced = true})),
          auditServiceProvider.overrideWithValue(std::static_pointer_cast<AuditService>(audit))});

    // Gives the refusal's words, or nullopt when the operation went through. Other exceptions are
    // not caught here and fail the test.
    const auto refused = [&](QCoro::Task<void> task) {
        try {
            test::runTask(std::move(task));
        } catch (const StaffLevelRefusedException& refusal) {
            return std::optional(refusal.userMessage());
        }
        return std::optional<QString>();
    };
    const std::optional<QString> upToManager(QStringLiteral("You can only give levels up to your own (Manager)."));
    // The new level is within a Manager's reach; it is the present one, admin, that is not. Both
    // ends of a move are checked, or a Manager could lower a bar that is above them.
    EXPECT_EQ(refused(service().setCapabilityRequirement(Capability::viewPayRates, Permissions::manager)), upToManager);
    EXPECT_EQ(refused(service().setCapabilityRequirement(Capability::refund, Permissions::admin)), upToManager);
    EXPECT_EQ(refused(service().applyRecommendedPreset()), upToManager);   // it holds admin bars
    // Refused moves leave no audit entry, so the single one expected below belongs to the move
    // that went through.
    EXPECT_TRUE(audit->events.empty());
    EXPECT_EQ(refused(service().setCapabilityRequirement(Capability::refund, Permissions::manager)), std::nullopt);
    ASSERT_EQ(audit->events.size(), 1u);
    EXPECT_EQ(audit->events[0].action, AuditAction::siteConfigured);
    EXPECT_EQ(audit->events[0].details, (QJsonObject{{"capability", "refund"}, {"level", "manager"}}));

    // The permission service still says Manager. What lets the same move through now is this
    // elevated access.
    container->read(elevatedAccessProvider).set(ElevatedAccess{QStringLiteral("/settings/users"), Permissions::superadmin});
    EXPECT_EQ(refused(service().setCapabilityRequirement(Capability::viewPayRates, Permissions::manager)), std::nullopt);
    ASSERT_EQ(audit->events.size(), 2u);
    EXPECT_EQ(audit->events[1].details, (QJsonObject{{"capability", "viewPayRates"}, {"level", "manager"}}));
    const Site stored = *cloud.stored("a1", "s1");
    // The bar set at the start is still there beside the two that were moved.
    EXPECT_EQ(stored.capabilityRequirements,
              (CapabilityRequirements{{Capability::refund, Permissions::manager},
                                      {Capability::manageStaff, Permissions::manager},
                                      {Capability::viewPayRates, Permissions::manager}}));
}

// Without PINs no level is checked, so switching them off is an Admin's, or the owner's through
// the account password, and is audited; a Manager's switch changes nothing.
TEST_F(SiteServiceTest, OnlyAnAdminOrTheOwnerStopsStaffEnteringTheirPin)
{
    const auto audit = openWithPinsAsManager();
    // Both choices without a PIN are tried: what is refused is the end of PINs, whichever way of
    // signing in takes their place.
    for (const auto& [pick, pin] : {std::pair{true, false}, std::pair{false, false}})
        EXPECT_THROW(test::runTask(service().setStaffSignIn(pick, pin)), StaffLevelRefusedException);
    EXPECT_TRUE(cloud.stored("a1", "s1")->requireStaffAuth);
    EXPECT_TRUE(audit->events.empty());

    container->read(elevatedAccessProvider)
        .set(ElevatedAccess{QStringLiteral("/settings/users"), Permissions::superadmin});
    test::runTask(service().setStaffSignIn(true, false));
    EXPECT_FALSE(cloud.stored("a1", "s1")->requireStaffAuth);
    EXPECT_TRUE(cloud.stored("a1", "s1")->pickStaff);
    ASSERT_EQ(audit->events.size(), 1u);
    EXPECT_EQ(audit->events[0].action, AuditAction::siteConfigured);
    // One entry holds both halves of the choice: how staff sign in, and that a PIN is no longer
    // asked.
    EXPECT_EQ(audit->events[0].details, (QJsonObject{{"staffSignIn", "pickStaff"}, {"requireStaffAuth", false}}));
}

// Through the staff page: a Manager's click on "Staff tap their name" is answered with the reason,
// the page goes back to the stored choice and nothing is written; the owner's click goes through.
TEST_F(SiteServiceTest, TheStaffPageSaysWhyAManagerCannotStopPinsAndKeepsTheStoredChoice)
{
    const auto audit = openWithPinsAsManager();
    UsersPage page(*container);
    page.resize(600, 800);
    page.show();
    auto* pick = page.findChild<QRadioButton*>("sign-in-pick");
    ASSERT_NE(pick, nullptr);
    // The page must show the stored choice before the click, or finding it there afterwards would
    // not mean that it went back.
    ASSERT_TRUE(page.findChild<QRadioButton*>("sign-in-pin")->isChecked());

    // On its circle: the button spans the column, but only the circle and the words take a click.
    const QPoint circle(12, pick->height() / 2);
    QTest::mouseClick(pick, Qt::LeftButton, {}, circle);
    AlertDialog* alert = nullptr;
    // The refusal comes out of a coroutine, so the alert appears some event loop turns after the
    // click. Hidden alerts are passed over.
    ASSERT_TRUE(test::waitUntil([&] {
        for (AlertDialog* shown : page.window()->findChildren<AlertDialog*>())
            if (shown->isVisible())
                alert = shown;
        return alert != nullptr;
    }));
    QStringList said;
    for (QLabel* label : alert->findChildren<QLabel*>())
        said.append(label->text());
    EXPECT_TRUE(
        said.contains("Only an Admin, or the owner with the account password, can stop staff entering their PIN."))
        << said.join('|').toStdString();
    EXPECT_TRUE(page.findChild<QRadioButton*>("sign-in-pin")->isChecked());
    EXPECT_TRUE(cloud.stored("a1", "s1")->requireStaffAuth);
    EXPECT_TRUE(audit->events.empty());
    // The alert is closed, and seen to be closed, before the page is clicked again.
    alert->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !alert->isVisible(); }));

    container->read(elevatedAccessProvider)
        .set(ElevatedAccess{QStringLiteral("/settings/users"), Permissions::superadmin});
    QTest::mouseClick(pick, Qt::LeftButton, {}, circle);
    ASSERT_TRUE(test::waitUntil([&] { return !cloud.stored("a1", "s1")->requireStaffAuth; }));
    EXPECT_TRUE(cloud.stored("a1", "s1")->pickStaff);
    // Waited for on its own: seeing the stored site change does not mean that the audit entry has
    // been made.
    ASSERT_TRUE(test::waitUntil([&] { return audit->events.size() == 1; }));
    EXPECT_EQ(audit->events[0].action, AuditAction::siteConfigured);
}

// Each operation's change refuses an unknown record by throwing inside the protocol; the failure
// reaches the caller through the operation's own coroutine (run under valgrind, these once
// released shared texts twice) and nothing is written.
TEST_F(SiteServiceTest, AnOperationOnAnUnknownRecordThrowsOutOfTheChangeAndWritesNothing)
{
    cloud.seed(test::siteAttributes("a1", "s1", "Cafe", "2026-01-05T08:00:00", 1));
    holdStored();
    open();
    // The store holds a bare site without categories, filters, adjustments or printers, so
    // whatever these ids, names and positions point at is unknown.
    Adjustment adjustment;
    adjustment.id = QStringLiteral("j9");
    Printer printer;
    printer.id = QStringLiteral("p9");
    SiteFilter filter;
    filter.name = QStringLiteral("Vegan");
    // Kept as functions, so that an operation starts when the loop calls it and not while the list
    // is being built.
    const std::pair<const char*, std::function<QCoro::Task<void>()>> operations[] = {
        {"updateCategory", [&] { return service().updateCategory("c9", "Drinks", std::nullopt, 0.15, std::nullopt); }},
        {"removeCategory", [&] { return service().removeCategory("c9"); }},
        {"updateCategorySort", [&] { return service().updateCategorySort(4, 0); }},
        {"updateFilter", [&] { return service().updateFilter("Nothing", filter); }},
        {"removeFilter", [&] { return service().removeFilter("Nothing"); }},
        {"updateFiltersSort", [&] { return service().updateFiltersSort(0, 4); }},
        {"updateAdjustment", [&] { return service().updateAdjustment(adjustment); }},
        {"removeAdjustment", [&] { return service().removeAdjustment("j9"); }},
        {"updatePrinter", [&] { return service().updatePrinter(printer); }},
        {"removePrinter", [&] { return service().removePrinter("p9"); }},
    };
    // The name is printed with a failure, since the loop's line alone would not tell which
    // operation it was.
    for (const auto& [name, operation] : operations)
        EXPECT_THROW(test::runTask(operation()), std::out_of_range) << name;
    // Ten refused operations and still the first version: the throw comes before the write.
    EXPECT_EQ(cloud.stored("a1", "s1")->ver, 1);
}

}  // namespace

TEST_F(SiteServiceTest, ARegisterOpenedElsewhereSinceTheReadIsNotRemoved)
{
    cloud.seed(test::siteAttributes("a1", "s1", "Cafe", "2026-01-05T08:00:00", 4));
    Site seeded = *cloud.stored("a1", "s1");
    seeded.registers = {Register{.id = "r1", .name = "Front"}, Register{.id = "r2", .name = "Bar"}};
    ++seeded.ver;
    cloud.seed(SiteRemoteRepository::toDdb(seeded));
    holdStored();   // this device read both closed
    open();

    // The other device opens r2 in the store, while `held` still shows it closed. A check on the
    // copy in memory would let the removal through.
    Site other = *cloud.stored("a1", "s1");
    other.registers[1].state = RegisterState{.name = "OPEN", .date = "2026-01-05T09:00:00+13:00", .amount = 100};
    ++other.ver;
    cloud.seed(SiteRemoteRepository::toDdb(other));

    try {
        test::runTask(service().removeRegister("r2"));
        // Reached when nothing was thrown; without it a removal that went through would end the
        // block quietly.
        ADD_FAILURE() << "an open register was removed";
    } catch (const RegisterStillOpenException& refused) {
        // The message uses the register's name, "Bar", not its id.
        EXPECT_EQ(refused.userMessage(), "Close Bar first. Its cash has not been counted.");
    }
    EXPECT_EQ(cloud.stored("a1", "s1")->registers.size(), 2);
    EXPECT_EQ(cloud.requestsOf("PutItem"), 0);

    // A closed one still goes.
    test::runTask(service().removeRegister("r1"));
    EXPECT_EQ(cloud.stored("a1", "s1")->registers.size(), 1);
}
