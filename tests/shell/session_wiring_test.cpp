/*
 * Checks how the session drives the shell: a change of user, site or staff member rebuilds the
 * router, holds or refuses gated locations, and ends menus and elevated access. A test calls
 * start(), signs in, hands out a site record and picks a staff member through the container's
 * notifiers, then reads the outcome from the router, the permission guard or the recorded audit
 * events. The site record comes from a notifier owned by the test, so it arrives when the test
 * says so. PIN approval is scripted, or suspended until the test answers. The last fixture adds
 * the real application window, so pages and buttons are covered too.
 */
#include "app/my_app.h"
#include "core/audit/audit_service.h"
#include "core/permissions/permission_providers.h"
#include "core/session/current_session.h"
#include "core/session/current_staff.h"
#include "core/session/current_staff_id.h"
#include "core/session/loaded_site.h"
#include "core/session/skip_pin_once.h"
#include "core/session/staff_list.h"
#include "layout/menu_host.h"
#include "layout/menu_state.h"
#include "layout/placeholder_screen.h"
#include "layout/route_page.h"
#include "layout/router_view.h"
#include "routing/app_router_provider.h"
#include "utils/dynamo_attributes.h"

#include "fake_clock.h"
#include "recording_audit.h"
#include "run_task.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <coroutine>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// The site record as the test hands it out.
class SiteSource : public Notifier<std::optional<Site>> {
public:
    // Lets a test publish a record from outside. The override of currentSiteProvider watches this
    // notifier, so a new record reruns the site load.
    void set(std::optional<Site> site) { setState(std::move(site)); }

protected:
    // Starts without a record, so a site id chosen alone leaves the site not loaded until
    // chooseSite() supplies one.
    std::optional<Site> build(Ref&) override { return std::nullopt; }
};
const NotifierProvider<SiteSource> siteSourceProvider;

// The recommended levels, as the site item stores them.
CapabilityRequirements recommendedPerms()
{
    // Enters a level for each capability, so the gates under test do not depend on what a missing
    // entry would mean.
    CapabilityRequirements perms;
    for (Capability capability : kAllCapabilities)
        perms[capability] = recommendedLevel(capability);
    return perms;
}

// The level becomes the single entry of the member's permission list. No PIN is typed in these
// tests, because the prompts hand over an approver directly, so the hash is only a filler.
Staff wiredMember(const char* id, const char* name, Permissions level)
{
    return Staff{.id = id, .pinHash = QStringLiteral("h"), .name = QString(name), .permissions = {level}};
}
// Tests pick approvers by index, so the order must stay: kStaff[1] is the manager Mia and
// kStaff[2] the admin Ana.
const QList<Staff> kStaff{wiredMember("s1", "Sam", Permissions::staff), wiredMember("m1", "Mia", Permissions::manager),
                          wiredMember("a1", "Ana", Permissions::admin)};

// Answers each request with the next scripted approver; none is a cancel.
struct ScriptedPin : OverridePinPrompt {
    QList<std::optional<StaffEntry>> answers;
    // Each request uses up one answer, and takeFirst() needs a list that is not empty, so a test
    // queues as many answers as it expects prompts. The approver is reported before the result, so
    // the caller knows who approved by the time it sees true.
    QCoro::Task<bool> requestApproval(Permissions, std::function<void(const StaffEntry&)> onApprover) override
    {
        const std::optional<StaffEntry> answer = answers.takeFirst();
        if (answer)
            onApprover(*answer);
        co_return answer.has_value();
    }
};

class SessionWiring : public testing::Test {
protected:
    // With bindPin false no scripted prompt is added, which leaves the prompt to the caller's
    // overrides or to the provider's own default.
    void start(std::vector<Override> overrides = {}, bool bindPin = true)
    {
        // The watch is what ties the site to the test's source: without it a record set after the
        // first read would not reach the router.
        overrides.push_back(currentSiteProvider.overrideWith(
            [](Ref& ref) -> QCoro::Task<std::optional<Site>> { co_return ref.watch(siteSourceProvider); }));
        if (bindPin)
            overrides.push_back(overridePinPromptProvider.overrideWithValue(pin));
        overrides.push_back(auditServiceProvider.overrideWithValue(std::static_pointer_cast<AuditService>(audit)));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }
    Router& router() { return container->read(appRouterProvider); }
    void signIn() { container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1")); }
    // Sets the id first and then the record, as a site is chosen before its data arrives. The
    // record passes through a coroutine, so the wait keeps a test from going on while the site
    // still counts as loading.
    void chooseSite(Site site)
    {
        container->read(currentSiteIdProvider.notifier()).set(site.id);
        container->read(siteSourceProvider.notifier()).set(site);
        ASSERT_TRUE(test::waitUntil([&] { return loadedSite(container->read(currentSiteProvider)).has_value(); }));
    }
    void setStaff(std::optional<QString> id) { container->read(currentStaffIdProvider.notifier()).set(std::move(id)); }
    // Staff must identify themselves here and the gates use the recommended levels, so what a
    // member may open follows from the level alone.
    static Site pinSite()
    {
        Site site;
        site.id = "s1";
        site.requireStaffAuth = true;
        site.capabilityRequirements = recommendedPerms();
        return site;
    }

    // Declared before the container, and so destroyed after it, because an override may hold a
    // reference to this clock.
    test::FakeClock clock;
    std::shared_ptr<ScriptedPin> pin = std::make_shared<ScriptedPin>();
    std::shared_ptr<test::RecordingAudit> audit = std::make_shared<test::RecordingAudit>();
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(SessionWiring, EachChangeOfUserOrSiteBuildsANewRouterThatStartsAtRoot)
{
    start();
    // A QPointer shows that the old router was really deleted, not merely replaced by another one.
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
    // The id is the same as the one already set, so the record is the only news. It brings in the
    // staff rule, and the router that opened on "/" gives way to one at staff selection, with the
    // interrupted location "/" encoded as %2F.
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
    // The router speaks in paths and this provider in route names, hence "/food-safety" above and
    // "foodSafety" here.
    EXPECT_EQ(container->read(siteHomeRouteProvider), "foodSafety");
    EXPECT_TRUE(container->read(menuAvailableProvider));
}

TEST_F(SessionWiring, AnotherUserOrSiteClosesTheHomeMenuAgain)
{
    start();
    signIn();
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    // The menu is opened before each change, so a false afterwards shows that the change closed
    // it.
    container->read(homeMenuOpenProvider.notifier()).set(true);
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s2"));
    EXPECT_FALSE(container->read(homeMenuOpenProvider));
    container->read(homeMenuOpenProvider.notifier()).set(true);
    container->read(currentUserIdProvider.notifier()).set(std::nullopt);
    EXPECT_FALSE(container->read(homeMenuOpenProvider));
    EXPECT_FALSE(container->read(menuAvailableProvider));
}

// The pair holds the member's level and the location expected once the staff record has loaded.
class HeldWhileLoading : public SessionWiring, public testing::WithParamInterface<std::pair<Permissions, const char*>> {};

TEST_P(HeldWhileLoading, AGatedLocationWaitsForTheStaffRecordThenTheGateDecides)
{
    const QList<Staff> staff{wiredMember("st1", "Tui", GetParam().first)};
    start({staffListFutureProvider.overrideWith([this, staff](Ref&) -> QCoro::Task<QList<Staff>> {
        // The lambda may be gone when the sleep ends: what the run needs after it lives here.
        const QList<Staff> loaded = staff;
        Clock& sleeper = clock;
        co_await sleeper.sleep(std::chrono::seconds(1));
        co_return loaded;
    })});
    signIn();
    chooseSite(pinSite());
    setStaff(QStringLiteral("st1"));
    // The till is not gated, so it opens even while the record loads. That gives the held
    // navigation below a known place to stay.
    router().go("/");
    // The test rests on this: with the record already loaded the gate would decide at once and
    // nothing would be held.
    ASSERT_TRUE(container->read(currentStaffRecordLoadingProvider));
    router().go("/settings/users");
    // While a location is held the router stays where it was and keeps the target apart in
    // heldLocation().
    EXPECT_EQ(router().location(), "/");
    EXPECT_EQ(router().heldLocation(), "/settings/users");
    // Ends the one-second sleep in the staff list without real waiting. The gate then decides: a
    // staff-level member stays at "/", while an admin is taken on to "/settings/users". The held
    // location is cleared in both cases.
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
    // Puts Sam, who has staff level, at the till of the PIN site. The wait matters, because a
    // gated location visited while the record loads is held instead of decided.
    void SetUp() override
    {
        start({staffListFutureProvider.overrideWith(
            [](Ref&) -> QCoro::Task<QList<Staff>> { co_return kStaff; })});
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
    // Builds on the plain fixture with false for the PIN, since the SetUp of Overrides would bind
    // a scripted prompt.
    start({staffListFutureProvider.overrideWith([](Ref&) -> QCoro::Task<QList<Staff>> { co_return kStaff; })},
          false);
    signIn();
    chooseSite(pinSite());
    setStaff(QStringLiteral("s1"));
    ASSERT_TRUE(test::waitUntil([&] { return !container->read(currentStaffRecordLoadingProvider); }));
    int ran = 0;
    // The lambda is kept in a named variable because its coroutine reads the captures through the
    // lambda object, which must outlive the run.
    auto action = [&ran]() -> QCoro::Task<void> {
        ++ran;
        co_return;
    };
    PermissionGuard& guard = container->read(permissionGuardProvider);
    // A discount needs manager level and Sam has staff level. With no prompt to ask, the guard
    // returns false, runs nothing and writes no audit event.
    EXPECT_FALSE(test::runTask(guard.guard(Capability::applyDiscount, action)));
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(audit->events.empty());
    setStaff(QStringLiteral("m1"));
    ASSERT_TRUE(test::waitUntil([&] { return !container->read(currentStaffRecordLoadingProvider); }));
    // The guard is read again after the staff change, so the call does not rest on a reference
    // obtained while Sam was current.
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
    // One answer for each of the two requests: Mia approves the first and the second is cancelled.
    // The action therefore runs once and a single event is written.
    pin->answers = {kStaff[1].entry(), std::nullopt};
    EXPECT_TRUE(test::runTask(guard().guard(Capability::applyDiscount, action)));
    EXPECT_FALSE(test::runTask(guard().guard(Capability::applyDiscount, action)));
    EXPECT_EQ(ran, 1);
    ASSERT_EQ(audit->events.size(), 1);
    EXPECT_EQ(audit->events[0].action, AuditAction::permissionOverride);
    // The event names both people: Mia, who approved, and Sam, who was working at the till.
    EXPECT_EQ(audit->events[0].details, (QJsonObject{{"capability", "applyDiscount"},
                                                     {"requiredLevel", "manager"},
                                                     {"overrideStaffId", "m1"},
                                                     {"overrideStaffName", "Mia"},
                                                     {"staffId", "s1"},
                                                     {"staffName", "Sam"}}));
    // Approval covers the action only; Sam is still the current staff member afterwards.
    EXPECT_EQ(container->read(currentStaffIdProvider), "s1");
}

TEST_F(Overrides, AnElevationOpensItsAreaUntilTheUserLeavesItOrTheStaffMemberChanges)
{
    // Ana approves twice, because the test ends an elevation in two ways: first by leaving the
    // settings area, then by changing the staff member.
    pin->answers = {kStaff[2].entry(), kStaff[2].entry()};
    EXPECT_TRUE(test::runTask(guard().guardNav(Capability::openSettings, "/settings",
                                               [&] { router().go("/settings/general"); })));
    EXPECT_EQ(router().location(), "/settings/general");
    // A second location under the "/settings" prefix opens on the same elevation, without another
    // approval.
    router().go("/settings/registers");
    EXPECT_EQ(router().location(), "/settings/registers");
    router().go("/customers");
    EXPECT_FALSE(elevation().current());
    router().go("/settings/general");
    EXPECT_EQ(router().location(), "/");   // asks again: a direct go goes home

    EXPECT_TRUE(test::runTask(guard().guardNav(Capability::openSettings, "/settings",
                                               [&] { router().go("/settings/general"); })));
    ASSERT_TRUE(elevation().current());
    // Mia is a manager, yet the elevation given to Sam does not pass to her.
    setStaff(QStringLiteral("m1"));
    EXPECT_FALSE(elevation().current());
}

TEST_F(Overrides, ADirectGoToEachGatedPrefixBelowItsLevelGoesHome)
{
    for (const char* location : {"/settings/users", "/settings/permissions", "/settings/general", "/reports/daily",
                                 "/accounting", "/online/setup"}) {
        // Each pass starts from "/customers", so a final "/" must come from the gate and cannot be
        // left over from the pass before.
        router().go("/customers");
        router().go(location);
        EXPECT_EQ(router().location(), "/") << location;
    }
}

// An approving PIN that waits until the test answers it.
class WaitingPin : public OverridePinPrompt {
public:
    // Suspends until answer() resumes it, so a test can change the session while the approval is
    // still open.
    QCoro::Task<bool> requestApproval(Permissions, std::function<void(const StaffEntry&)> onApprover) override
    {
        co_await Wait{this};
        if (m_answer)
            onApprover(*m_answer);
        co_return m_answer.has_value();
    }
    bool waiting() const { return bool(m_waiter); }
    // Needs a suspended request, because resuming a null handle is undefined; check waiting()
    // first. The answer is stored before the resume, since the coroutine reads it as soon as it
    // continues.
    void answer(std::optional<StaffEntry> approver)
    {
        m_answer = std::move(approver);
        // The handle is cleared before the coroutine runs on, so waiting() is already false and
        // the resumed code could store a new handle.
        std::exchange(m_waiter, nullptr).resume();
    }

private:
    struct Wait {
        WaitingPin* pin;
        // Returning false makes the coroutine suspend each time, which is what hands its handle to
        // m_waiter.
        bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { pin->m_waiter = waiter; }
        void await_resume() const {}
    };
    std::coroutine_handle<> m_waiter;
    std::optional<StaffEntry> m_answer;
};

// The application on screen, signed in at a PIN site whose staff list holds Sam (staff level).
class OnScreen : public SessionWiring {
protected:
    // The window is shown signed out and signs in afterwards, so the view has to follow the change
    // of router. The waiting prompt is passed as an override, hence the false. No staff member is
    // chosen here, so a test that needs one sets it.
    void SetUp() override
    {
        start({staffListFutureProvider.overrideWith([](Ref&) -> QCoro::Task<QList<Staff>> { co_return kStaff; }),
               overridePinPromptProvider.overrideWithValue(waitingPin)},
              false);
        app = std::make_unique<MyApp>(*container);
        app->resize(1280, 720);
        app->show();
        signIn();
        chooseSite(pinSite());
        settle();
    }
    // Takes several turns of the event loop, because handling one batch of events can post further
    // ones.
    void settle()
    {
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
    }
    RoutePage* topPage() const { return app->routerView()->topPage(); }
    // Looks through the menu host to the screen it wraps. The result is null when there is no
    // page, so callers check it before use.
    QWidget* topScreen() const
    {
        QWidget* content = topPage() ? topPage()->content() : nullptr;
        if (auto* host = qobject_cast<MenuHost*>(content))
            return host->child();
        return content;
    }
    QString topScreenName() const
    {
        auto* screen = qobject_cast<PlaceholderScreen*>(topScreen());
        return screen ? screen->screenName() : QString();
    }
    void pressBackKey()
    {
        QTest::keyClick(app->routerView(), Qt::Key_Left, Qt::AltModifier);
        settle();
    }
    // The page's own back or close button; false when it has none.
    bool pressBackButton()
    {
        QWidget* screen = topScreen();
        // Looks for the close button first and falls back to the back button only when there is
        // none.
        QToolButton* button = screen ? screen->findChild<QToolButton*>(QStringLiteral("appBarClose")) : nullptr;
        if (!button && screen)
            button = screen->findChild<QToolButton*>(QStringLiteral("appBarBack"));
        if (!button)
            return false;
        button->click();
        settle();
        return true;
    }

    std::shared_ptr<WaitingPin> waitingPin = std::make_shared<WaitingPin>();
    // Being a member of the derived fixture, the app is destroyed before the container it was
    // built on.
    std::unique_ptr<MyApp> app;
};

TEST_F(OnScreen, BackFromStaffSelectionOrTheWelcomePageNeverShowsTheTill)
{
    router().go("/customers");
    settle();
    ASSERT_EQ(router().location(), "/selectStaff?from=%2Fcustomers");
    // The back presses prove something only if there is a page beneath that they could uncover.
    ASSERT_TRUE(router().canPop());   // the till lies beneath
    QPointer<RoutePage> gate = topPage();
    pressBackKey();
    EXPECT_EQ(topPage(), gate.data());
    pressBackButton();   // where the dialog's page has one
    EXPECT_EQ(topPage(), gate.data());
    EXPECT_EQ(router().location(), "/selectStaff?from=%2Fcustomers");

    container->read(currentUserIdProvider.notifier()).set(std::nullopt);
    settle();
    ASSERT_EQ(router().location(), "/welcome");
    ASSERT_TRUE(router().canPop());
    QPointer<RoutePage> welcome = topPage();
    pressBackKey();
    EXPECT_EQ(topPage(), welcome.data());
    // This page must have a button, unlike the staff page, where a missing one is accepted.
    // Pressing it has to leave the page in place.
    ASSERT_TRUE(pressBackButton());
    EXPECT_EQ(topPage(), welcome.data());
    EXPECT_EQ(topScreenName(), "WelcomeScreen");
}

TEST_F(OnScreen, ASignOutWhileAMenuEntryWaitsForItsPinEndsTheEntry)
{
    setStaff(QStringLiteral("s1"));
    ASSERT_TRUE(test::waitUntil([&] { return !container->read(currentStaffRecordLoadingProvider); }));
    router().go("/");
    settle();
    ASSERT_EQ(topScreenName(), "PosScreen");
    auto* menuButton = topScreen()->findChild<QToolButton*>(QStringLiteral("appBarMenu"));
    ASSERT_NE(menuButton, nullptr);
    menuButton->click();
    settle();
    QAbstractButton* reports = nullptr;
    // Several rows may carry this name, so the visible one is picked, as a user would click it.
    for (QAbstractButton* row : topPage()->findChildren<QAbstractButton*>(QStringLiteral("menu-sales-Reports"))) {
        if (row->isVisible())
            reports = row;
    }
    ASSERT_NE(reports, nullptr);
    reports->click();
    settle();
    // Reports lie above Sam's level, so the click leaves the menu entry suspended in its PIN
    // request.
    ASSERT_TRUE(waitingPin->waiting());

    QPointer<Router> shown = &router();
    // Signs out while the entry is suspended, so the router whose menu started it is gone before
    // the answer arrives.
    container->read(currentUserIdProvider.notifier()).set(std::nullopt);
    settle();
    ASSERT_TRUE(shown.isNull()) << "the router that showed the menu outlived the sign-out";
    ASSERT_EQ(router().location(), "/welcome");

    // Approval is the telling answer, since a cancel would not navigate anyway. The late approval
    // must neither move the new router off "/welcome" nor open the home menu again.
    waitingPin->answer(kStaff[1].entry());
    settle();
    EXPECT_EQ(router().location(), "/welcome");
    EXPECT_FALSE(container->read(homeMenuOpenProvider));
}

}  // namespace
}  // namespace brelvo
