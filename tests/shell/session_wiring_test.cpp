#include "core/current_session.h"
#include "core/loaded_site.h"
#include "core/permissions/permission_providers.h"
#include "features/audit/services/audit_service.h"
#include "features/auth/model/current_staff.h"
#include "features/auth/model/skip_pin_once.h"
#include "features/auth/services/current_staff_id.h"
#include "features/settings/model/staff_list.h"
#include "layout/menu_state.h"
#include "utils/dynamo_attributes.h"
#include "routing/app_router_provider.h"

#include "fake_clock.h"
#include "run_task.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// The site record as the test hands it out.
class SiteSource : public Notifier<std::optional<Site>> {
public:
    void set(std::optional<Site> site) { setState(std::move(site)); }

protected:
    std::optional<Site> build(Ref&) override { return std::nullopt; }
};
const NotifierProvider<SiteSource> siteSourceProvider;

// The recommended levels, as the site item stores them.
QJsonValue recommendedPerms()
{
    QJsonObject perms;
    for (Capability capability : kAllCapabilities)
        perms.insert(dbCode(capability), dbCode(recommendedLevel(capability)));
    return jsonValueToDdb(perms);
}

const QList<StaffEntry> kStaff{{"s1", "Sam", true, true, {Permissions::staff}},
                               {"m1", "Mia", true, true, {Permissions::manager}},
                               {"a1", "Ana", true, true, {Permissions::admin}}};

// Answers each request with the next scripted approver; none is a cancel.
struct ScriptedPin : OverridePinPrompt {
    QList<std::optional<StaffEntry>> answers;
    QCoro::Task<bool> requestApproval(Permissions, std::function<void(const StaffEntry&)> onApprover) override
    {
        const std::optional<StaffEntry> answer = answers.takeFirst();
        if (answer)
            onApprover(*answer);
        co_return answer.has_value();
    }
};

struct RecordingAudit : AuditService {
    QList<std::pair<AuditAction, QJsonObject>> events;
    void logEvent(AuditAction action, QJsonObject details, std::optional<QString>, std::optional<QString>) override
    {
        events.push_back({action, details});
    }
};

class SessionWiring : public testing::Test {
protected:
    void start(std::vector<Override> overrides = {}, bool bindPin = true)
    {
        overrides.push_back(currentSiteProvider.overrideWith(
            [](Ref& ref) -> QCoro::Task<std::optional<Site>> { co_return ref.watch(siteSourceProvider); }));
        if (bindPin)
            overrides.push_back(overridePinPromptProvider.overrideWithValue(pin));
        overrides.push_back(auditServiceProvider.overrideWithValue(audit));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }
    Router& router() { return container->read(appRouterProvider); }
    void signIn() { container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1")); }
    void chooseSite(Site site)
    {
        container->read(currentSiteIdProvider.notifier()).set(site.id);
        container->read(siteSourceProvider.notifier()).set(site);
        ASSERT_TRUE(test::waitUntil([&] { return loadedSite(container->read(currentSiteProvider)).has_value(); }));
    }
    void setStaff(std::optional<QString> id) { container->read(currentStaffIdProvider.notifier()).set(std::move(id)); }
    static Site pinSite()
    {
        Site site;
        site.id = "s1";
        site.requireStaffAuth = true;
        site.storedItem.insert("perms", recommendedPerms());
        return site;
    }

    test::FakeClock clock;
    std::shared_ptr<ScriptedPin> pin = std::make_shared<ScriptedPin>();
    std::shared_ptr<RecordingAudit> audit = std::make_shared<RecordingAudit>();
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(SessionWiring, EachChangeOfUserOrSiteBuildsANewRouterThatStartsAtRoot)
{
    start();
    QPointer<Router> signedOut = &router();
    EXPECT_EQ(router().location(), "/welcome");
    signIn();
    EXPECT_EQ(router().location(), "/selectSite");
    EXPECT_TRUE(signedOut.isNull());
    QPointer<Router> withUser = &router();
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    EXPECT_EQ(router().location(), "/");   // the till while the site record loads
    EXPECT_TRUE(withUser.isNull());
}

TEST_F(SessionWiring, TheSiteRecordArrivingBuildsANewRouterThatMeetsTheStaffRule)
{
    start();
    signIn();
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    EXPECT_EQ(router().location(), "/");
    Site site;
    site.id = "s1";
    site.pickStaff = true;
    chooseSite(site);
    EXPECT_EQ(router().location(), "/selectStaff?from=%2F");
}

TEST_F(SessionWiring, AFoodSafetySiteOpensOnItsHomeAndNamesItForTheMenu)
{
    start();
    signIn();
    Site site;
    site.id = "s1";
    site.primaryFeature = SiteFeature::foodSafety;
    chooseSite(site);
    EXPECT_EQ(router().location(), "/food-safety");
    EXPECT_EQ(container->read(siteHomeRouteProvider), "foodSafety");
    EXPECT_TRUE(container->read(menuAvailableProvider));
}

TEST_F(SessionWiring, AnotherUserOrSiteClosesTheHomeMenuAgain)
{
    start();
    signIn();
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    container->read(homeMenuOpenProvider.notifier()).set(true);
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s2"));
    EXPECT_FALSE(container->read(homeMenuOpenProvider));
    container->read(homeMenuOpenProvider.notifier()).set(true);
    container->read(currentUserIdProvider.notifier()).set(std::nullopt);
    EXPECT_FALSE(container->read(homeMenuOpenProvider));
    EXPECT_FALSE(container->read(menuAvailableProvider));
}

class HeldWhileLoading : public SessionWiring, public testing::WithParamInterface<std::pair<Permissions, const char*>> {};

TEST_P(HeldWhileLoading, AGatedLocationWaitsForTheStaffRecordThenTheGateDecides)
{
    const QList<StaffEntry> staff{{"st1", "Tui", true, true, {GetParam().first}}};
    start({staffListFutureProvider.overrideWith([this, staff](Ref&) -> QCoro::Task<QList<StaffEntry>> {
        // The lambda may be gone when the sleep ends: what the run needs after it lives here.
        const QList<StaffEntry> loaded = staff;
        Clock& sleeper = clock;
        co_await sleeper.sleep(std::chrono::seconds(1));
        co_return loaded;
    })});
    signIn();
    chooseSite(pinSite());
    setStaff(QStringLiteral("st1"));
    router().go("/");
    ASSERT_TRUE(container->read(currentStaffRecordLoadingProvider));
    router().go("/settings/users");
    EXPECT_EQ(router().location(), "/");
    EXPECT_EQ(router().heldLocation(), "/settings/users");
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(test::waitUntil([&] { return !container->read(currentStaffRecordLoadingProvider); }));
    EXPECT_EQ(router().location(), GetParam().second);
    EXPECT_FALSE(router().heldLocation());
}

INSTANTIATE_TEST_SUITE_P(SessionWiring, HeldWhileLoading,
                         testing::Values(std::pair{Permissions::staff, "/"},
                                         std::pair{Permissions::admin, "/settings/users"}));

class Overrides : public SessionWiring {
protected:
    void SetUp() override
    {
        start({staffListFutureProvider.overrideWith(
            [](Ref&) -> QCoro::Task<QList<StaffEntry>> { co_return kStaff; })});
        signIn();
        chooseSite(pinSite());
        setStaff(QStringLiteral("s1"));
        ASSERT_TRUE(test::waitUntil([&] { return !container->read(currentStaffRecordLoadingProvider); }));
        router().go("/");
    }
    PermissionGuard& guard() { return container->read(permissionGuardProvider); }
    ElevatedAccessHolder& elevation() { return container->read(elevatedAccessProvider); }
};

TEST_F(SessionWiring, WithoutThePinDialogAnActionBelowTheLevelIsRefusedAndAManagersOwnRuns)
{
    start({staffListFutureProvider.overrideWith([](Ref&) -> QCoro::Task<QList<StaffEntry>> { co_return kStaff; })},
          false);
    signIn();
    chooseSite(pinSite());
    setStaff(QStringLiteral("s1"));
    ASSERT_TRUE(test::waitUntil([&] { return !container->read(currentStaffRecordLoadingProvider); }));
    int ran = 0;
    auto action = [&ran]() -> QCoro::Task<void> {
        ++ran;
        co_return;
    };
    PermissionGuard& guard = container->read(permissionGuardProvider);
    EXPECT_FALSE(test::runTask(guard.guard(Capability::applyDiscount, action)));
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(audit->events.isEmpty());
    setStaff(QStringLiteral("m1"));
    ASSERT_TRUE(test::waitUntil([&] { return !container->read(currentStaffRecordLoadingProvider); }));
    EXPECT_TRUE(test::runTask(container->read(permissionGuardProvider).guard(Capability::applyDiscount, action)));
    EXPECT_EQ(ran, 1);
}

TEST_F(Overrides, AManagersPinRunsTheActionAndWritesOneOverrideEventACancelWritesNone)
{
    int ran = 0;
    auto action = [&ran]() -> QCoro::Task<void> {
        ++ran;
        co_return;
    };
    pin->answers = {kStaff[1], std::nullopt};
    EXPECT_TRUE(test::runTask(guard().guard(Capability::applyDiscount, action)));
    EXPECT_FALSE(test::runTask(guard().guard(Capability::applyDiscount, action)));
    EXPECT_EQ(ran, 1);
    ASSERT_EQ(audit->events.size(), 1);
    EXPECT_EQ(audit->events[0].first, AuditAction::permissionOverride);
    EXPECT_EQ(audit->events[0].second, (QJsonObject{{"capability", "applyDiscount"},
                                                     {"requiredLevel", "manager"},
                                                     {"overrideStaffId", "m1"},
                                                     {"overrideStaffName", "Mia"},
                                                     {"staffId", "s1"},
                                                     {"staffName", "Sam"}}));
    EXPECT_EQ(container->read(currentStaffIdProvider), "s1");
}

TEST_F(Overrides, AnElevationOpensItsAreaUntilTheUserLeavesItOrTheStaffMemberChanges)
{
    pin->answers = {kStaff[2], kStaff[2]};
    EXPECT_TRUE(test::runTask(guard().guardNav(Capability::openSettings, "/settings",
                                               [&] { router().go("/settings/general"); })));
    EXPECT_EQ(router().location(), "/settings/general");
    router().go("/settings/registers");
    EXPECT_EQ(router().location(), "/settings/registers");
    router().go("/customers");
    EXPECT_FALSE(elevation().current());
    router().go("/settings/general");
    EXPECT_EQ(router().location(), "/");   // asks again: a direct go goes home

    EXPECT_TRUE(test::runTask(guard().guardNav(Capability::openSettings, "/settings",
                                               [&] { router().go("/settings/general"); })));
    ASSERT_TRUE(elevation().current());
    setStaff(QStringLiteral("m1"));
    EXPECT_FALSE(elevation().current());
}

TEST_F(Overrides, ADirectGoToEachGatedPrefixBelowItsLevelGoesHome)
{
    for (const char* location : {"/settings/users", "/settings/permissions", "/settings/general", "/reports/daily",
                                 "/accounting", "/online/setup"}) {
        router().go("/customers");
        router().go(location);
        EXPECT_EQ(router().location(), "/") << location;
    }
}

}  // namespace
}  // namespace brelvo
