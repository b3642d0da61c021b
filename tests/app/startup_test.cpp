/*
 * Runs the whole start-up against a temporary documents folder and a fake clock, and checks its
 * numbered steps, what they leave bound and running in the provider container, and which page ends
 * up in the window. A trace hook records each step's number, so tests can assert the order of
 * steps and at which step a feature module's hooks are called. Most tests go through the fixture's
 * start helpers, then read providers from the finished container; others damage the storage first
 * and work the failure page. The splash, the version label and the order of the module list are
 * tested without a start-up. Database, documents folder, splash range and reduced motion are
 * static state, which the fixtures set or put back around each test.
 */
#include "app/feature_modules.h"
#include "app/startup.h"
#include "common_widgets/panel_prefs.h"
#include "common_widgets/version_stamp.h"
#include "base/async/start_detached.h"
#include "core/session/auth_providers.h"
#include "core/session/aws_credential_provider.h"
#include "core/session/current_session.h"
#include "core/session/current_staff_id.h"
#include "core/session/current_user.h"
#include "core/session/site_session.h"
#include "core/storage/device_preferences.h"
#include "features/ai/services/llm_provider.h"
#include "features/ai/services/tool_registry.h"
#include "features/auth/ui/welcome/welcome_screen.h"
#include "features/customers/data/loyalty_sync_repositories.h"
#include "features/food_safety/data/form_entry_local_repository.h"
#include "features/food_safety/data/form_entry_sync_repository.h"
#include "features/food_safety/services/follow_up_tasks.h"
#include "core/storage/local_database.h"
#include "core/sync/pending_sync_provider.h"
#include "core/session/session_persistence_service.h"
#include "core/sync/sync_coordinator.h"
#include "features/pos/data/current_cart_local_repository.h"
#include "features/pos/data/local_payments_repository.h"
#include "features/pos/pos_module.h"
#include "features/pos/services/cart_events_service.h"
#include "features/pos/services/cart_providers.h"
#include "features/print/services/email/receipt_email_queue.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/products_module.h"
#include "features/settings/data/local_settings_repository.h"
#include "features/settings/data/staff_list_providers.h"
#include "features/settings/data/staff_time_sync_repository.h"
#include "layout/placeholder_screen.h"
#include "layout/route_page.h"
#include "layout/router_view.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"
#include "features/pos/services/products_grid_state.h"
#include "utils/debug_logger_service.h"
#include "utils/error_handlers.h"
#include "utils/logging_providers.h"

#include "artifacts.h"
#include "fake_clock.h"
#include "log_capture.h"
#include "run_task.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <optional>
#include <stdexcept>

#include "common_widgets/reduced_motion.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Remembers which widget the window painted first, and whether storage was open by then.
class FirstPaint : public QObject {
public:
    QString widget;
    // Starts as true so that a run in which no paint was caught fails the check instead of passing
    // it.
    bool databaseWasOpen = true;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window and the host's view only clear the background behind the content.
        const QString name = watched->objectName();
        // Once a name is stored the filter stops recording, so later paints cannot replace the
        // first. Widgets without an object name, the fixture's window among them, are passed over.
        if (event->type() == QEvent::Paint && widget.isEmpty() && watched->isWidgetType() && !name.isEmpty() &&
            name != QStringLiteral("engineView")) {
            widget = name;
            databaseWasOpen = LocalDatabase::dbOrNull() != nullptr;
        }
        // The event is only watched; returning true would keep the paint from its widget.
        return false;
    }
};

// Each test gets its own documents folder, window and Startup, which is built but not run, so a
// test can still prepare files, change the trace or put another Startup in its place before it
// calls startAndShow or started.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The database is process-wide, so it is reset here as well as in TearDown; the folder
        // override has to be in place before a step opens the database.
        LocalDatabase::resetForTests();
        LocalDatabase::setDocumentsDirectoryOverride(m_documents.path());
        // The splash's range is static and outlives a test, so each test begins from the same
        // floor and ceiling.
        StartupSplash::step(0.04, 0.55);
        m_window.resize(1280, 720);
        m_view = new QWidget(&m_window);
        m_view->setObjectName(QStringLiteral("engineView"));
        (new QVBoxLayout(&m_window))->addWidget(m_view);
        m_startup = std::make_unique<Startup>(m_view, m_clock);
        // Every step appends its number here. A test that sets its own trace replaces this one and
        // has to append to m_trace itself.
        m_startup->setStepTrace([this](int step) { m_trace << step; });
    }
    void TearDown() override
    {
        unregisterErrorHandlers();
        for (int i = 0; i < 3; ++i)   // the opening's background clean-up ends inside this test
            QCoreApplication::processEvents();
        // Startup goes before the database is reset, because its container holds repositories that
        // were opened over that database.
        m_startup.reset();
        LocalDatabase::resetForTests();
        LocalDatabase::setDocumentsDirectoryOverride(std::nullopt);
        // The shared panel preferences are static too; clearing them keeps the next test from
        // meeting the ones this start-up left.
        PanelPrefs::setShared(nullptr);
    }
    // As the host does: the entry has put its first content in, then the window is shown.
    void startAndShow()
    {
        startDetached(m_startup->run());
        m_window.show();
    }
    // Starts the app and gives its container once every step has run.
    ProviderContainer& started()
    {
        startAndShow();
        // A gtest ASSERT needs a function returning void, so a start-up that never finishes is
        // reported by an exception, which fails the test before the container is dereferenced.
        if (!test::waitUntil([&] { return m_startup->finished(); }))
            throw std::runtime_error("the start-up did not finish");
        return *m_startup->container();
    }
    // User "u1" signed in to account `account` with `site` open (none: no site yet).
    static void signIn(ProviderContainer& container, std::optional<QString> site = QStringLiteral("s1"),
                       std::optional<QString> account = QStringLiteral("a1"))
    {
        // Goes straight to the session's notifiers without a sign-in screen or service. The order
        // is user, account, site, so that whatever reacts to a site opening already finds the
        // other two.
        container.read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        if (account)
            container.read(currentSiteAccountIdProvider.notifier()).set(*account);
        if (site)
            container.read(currentSiteIdProvider.notifier()).set(*site);
    }
    // The sign-in comes after all steps have run, so the start-up itself still happens signed out.
    ProviderContainer& startedSignedIn(std::optional<QString> site = QStringLiteral("s1"),
                                       std::optional<QString> account = QStringLiteral("a1"))
    {
        ProviderContainer& container = started();
        signIn(container, std::move(site), std::move(account));
        return container;
    }
    // A path inside the temporary folder, the same one the documents override names, so a file put
    // here before the start is what the start-up finds.
    QString file(const char* name) const { return QDir(m_documents.path()).filePath(QString::fromLatin1(name)); }

    // Members are destroyed in reverse order: the folder, the clock and the window are declared
    // ahead of m_startup, which uses them, and so outlive it.
    QTemporaryDir m_documents;
    test::FakeClock m_clock;
    QWidget m_window;
    QWidget* m_view = nullptr;
    std::unique_ptr<Startup> m_startup;
    QList<int> m_trace;
};

}  // namespace

TEST_F(StartupTest, FirstPaintIsTheSplashBeforeStorageAndTheRootReplacesIt)
{
    FirstPaint firstPaint;
    // Installed on the application, the filter sees the events of every widget, including ones the
    // start-up has yet to create.
    qApp->installEventFilter(&firstPaint);
    // This takes the place of the fixture's trace, hence the append; without it the list of steps
    // checked below would be empty.
    m_startup->setStepTrace([this](int step) {
        m_trace << step;
        if (step == 2)   // the first frame is drawn, the database not yet opened
            m_window.grab().save(BRELVO_ARTIFACTS_DIR + "/startup_first_paint.png");
    });
    // The folder has to exist before the start, since the picture is saved in the middle of it, at
    // step 2.
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    started();
    qApp->removeEventFilter(&firstPaint);

    EXPECT_EQ(firstPaint.widget, QStringLiteral("startupSplash"));
    EXPECT_FALSE(firstPaint.databaseWasOpen);
    // The numbers are fixed labels and not a count: 23 is followed by 27. Adding, dropping or
    // moving a step means changing this list and the one in the test of the failed step.
    EXPECT_EQ(m_trace, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 27, 28, 29, 30}));
    EXPECT_NE(LocalDatabase::dbOrNull(), nullptr);
    // The splash is gone from the host's view and not merely covered by the root.
    EXPECT_EQ(m_view->findChild<StartupSplash*>(), nullptr);
    ASSERT_NE(m_startup->root(), nullptr);
    EXPECT_TRUE(m_startup->root()->isVisible());
    // The container logs into the logger made before it.
    EXPECT_EQ(&m_startup->container()->read(debugLoggerProvider), m_startup->debugLogger());
    // The till's stores were opened with the database and are bound to their providers.
    EXPECT_NO_THROW(m_startup->container()->read(localPaymentsRepositoryProvider));
    EXPECT_NO_THROW(m_startup->container()->read(currentCartLocalRepositoryProvider));
    EXPECT_NO_THROW(m_startup->container()->read(staffLocalRepositoryProvider));
    // The shops' product lists were opened with them, and the refresh ticker is kept running.
    EXPECT_NO_THROW(m_startup->container()->read(productsLocalRepositoryProvider));
    // Asked with exists, because read would build the provider on the spot and so could not tell
    // whether the start-up had kept it running.
    EXPECT_TRUE(m_startup->container()->exists(productsRefreshTickerProvider));
    EXPECT_TRUE(m_startup->container()->exists(productsCachedRepositoryProvider));
    // The current cart is read and its events service runs from step 15 on.
    EXPECT_TRUE(m_startup->container()->exists(cartProvider));
    EXPECT_TRUE(m_startup->container()->exists(cartEventsServiceProvider));
    // So is the till's filter view, which outlives the till screen.
    EXPECT_TRUE(m_startup->container()->exists(productsFilterStateProvider));
    // The language-model provider and the tools features register live as long as the app.
    EXPECT_TRUE(m_startup->container()->exists(llmProviderProvider));
    EXPECT_TRUE(m_startup->container()->exists(toolRegistryProvider));
}

// The place in the module list stands for the order in which modules keep their providers alive,
// so the list itself is compared and no start-up is needed.
TEST(StartupModules, TheCartIsKeptAliveBeforeTheProductTicker)
{
    const FeatureModules& modules = featureModules();
    const auto pos = std::find(modules.begin(), modules.end(), &posModule);
    const auto products = std::find(modules.begin(), modules.end(), &productsModule);
    ASSERT_NE(pos, modules.end());
    // Without this hook the module would keep nothing alive, and its place in the list would prove
    // nothing.
    ASSERT_TRUE((*pos)->keepAlive);
    EXPECT_LT(pos, products);
}

TEST(StartupModules, ProductIsTheFirstEntityTypeRegistered)
{
    const FeatureModule* first = nullptr;
    // Modules without the hook are skipped, so the products module need not head the list; it only
    // has to come before any other module that registers entity types.
    for (const FeatureModule* module : featureModules())
        if (module->registerEntityTypes && !first)
            first = module;
    EXPECT_EQ(first, &productsModule);
}

TEST_F(StartupTest, TheDevicesSettingsStoreIsBoundAndClockRecordsGoThroughTheChangeQueue)
{
    ProviderContainer& container = started();
    // Written through the provider and read back from the raw "settings" store, which shows that
    // the bound repository works on the opened database and not on a store of its own.
    container.read(localSettingsRepositoryProvider).setByKey(QStringLiteral("appearance.mode"), QStringLiteral("dark"));
    EXPECT_EQ(LocalDatabase::dbOrNull()->get(StringStore{QStringLiteral("settings")},
                                             QStringLiteral("appearance.mode")),
              QJsonValue(QStringLiteral("dark")));

    signIn(container);
    StaffTimeSyncRepository& times = container.read(staffTimeSyncRepositoryProvider);
    const StaffTime checkIn{QStringLiteral("st1"), m_clock.now()};
    test::runTask(times.record(checkIn, QStringLiteral("s1")));  // refused for an entity type nobody registered
    // Guards the dereference on the following check, which would be undefined for an empty
    // optional.
    ASSERT_TRUE(times.read(QStringLiteral("s1"), QStringLiteral("st1")).has_value());
    EXPECT_EQ(times.read(QStringLiteral("s1"), QStringLiteral("st1"))->size(), 1);
    // One record gives one pending change: the clock time is both kept on the device and queued
    // for sending.
    EXPECT_EQ(container.read(syncCoordinatorProvider).getPending().size(), 1);
}

TEST_F(StartupTest, ReceiptEmailsAreRegisteredWithTheChangeQueue)
{
    ProviderContainer& container = startedSignedIn();
    SyncCoordinator& coordinator = container.read(syncCoordinatorProvider);
    // Refused for an entity type nobody registered.
    test::runTask(coordinator.recordChange(QJsonObject{{"to", "x@y.nz"}}, ReceiptEmailQueue::entityType,
                                           QStringLiteral("create")));
    // Stops the test before the element access below if nothing was queued, and also catches a
    // second, unexpected change.
    ASSERT_EQ(coordinator.getPending().size(), 1);
    // Compared with the literal and not with the constant used above, so renaming the constant's
    // value fails here.
    EXPECT_EQ(coordinator.getPending()[0].entityType, QStringLiteral("receiptEmail"));
}

TEST_F(StartupTest, AnAccountSalesLoyaltyIsRegisteredWithTheChangeQueue)
{
    ProviderContainer& container = startedSignedIn();
    Cart cart{.id = QStringLiteral("20261214205500#ORDER001")};
    // The customer on the cart is what makes this an account sale; the completed order must then
    // put exactly one loyalty change in the queue.
    cart.account = Customer{.id = QStringLiteral("c1"), .name = QStringLiteral("Ana")};
    // Refused for an entity type nobody registered.
    test::runTask(container.read(loyaltySyncRepositoryProvider).queueForCompletedOrder(cart, QStringLiteral("u1")));
    SyncCoordinator& coordinator = container.read(syncCoordinatorProvider);
    ASSERT_EQ(coordinator.getPending().size(), 1);
    EXPECT_EQ(coordinator.getPending()[0].entityType, QStringLiteral("loyalty"));
}

TEST_F(StartupTest, FiledFoodSafetyRecordsWhoseChangeWasLostAreQueuedForEachSiteOpened)
{
    // Signed in without a site, so the records below are in place before the first site opens and
    // nothing has been queued for them yet.
    ProviderContainer& container = startedSignedIn(std::nullopt);
    FormEntryLocalRepository& records = container.read(formEntryLocalRepositoryProvider);
    // Saves the record locally only, with no change recorded, which is the state a lost change
    // leaves behind.
    const auto filed = [&](const char* id, const char* site, bool complete) {
        FormEntry entry{.id = QString::fromLatin1(id), .siteId = QString::fromLatin1(site), .formId = QStringLiteral("f1"),
                        .formName = QStringLiteral("Cleaning"), .submittedAt = m_clock.now(), .isComplete = complete};
        records.saveEntry(entry);
    };
    filed("e1", "s1", true);
    filed("d1", "s1", false);   // a draft is not sent
    filed("e2", "s2", true);
    SyncCoordinator& coordinator = container.read(syncCoordinatorProvider);
    // Other features may queue changes of their own when a site opens, so only form entries are
    // counted; an event without a record id would show up as an empty string.
    const auto queuedIds = [&] {
        QStringList ids;
        for (const SyncEvent& event : coordinator.getPending())
            if (event.entityType == FormEntrySyncRepository::entityType)
                ids.append(event.recordId.value_or(QString()));
        return ids;
    };
    auto& siteId = container.read(currentSiteIdProvider.notifier());
    siteId.set(QStringLiteral("s1"));
    // The records are queued some time after the site is set, so the test waits. Opening s1 gives
    // e1 alone: d1 is a draft and e2 belongs to s2.
    ASSERT_TRUE(test::waitUntil([&] { return queuedIds().size() == 1; }));
    // Setting the same site again must add nothing; the next wait would not see exactly two ids if
    // e1 were queued twice.
    siteId.set(QStringLiteral("s1"));
    siteId.set(QStringLiteral("s2"));
    ASSERT_TRUE(test::waitUntil([&] { return queuedIds().size() == 2; }));
    siteId.set(QStringLiteral("s1"));   // e1's change is still queued
    // An absence cannot be waited for, so the test allows 300 ms of real time in which a second e1
    // would turn up.
    QTest::qWait(300);
    EXPECT_EQ(queuedIds(), QStringList({"e1", "e2"}));
}

TEST_F(StartupTest, AFilingsFollowUpStepsAreQueuedRightAfterItsRecord)
{
    ProviderContainer& container = startedSignedIn();
    const FormEntry entry{.id = QStringLiteral("e9"), .siteId = QStringLiteral("s1"), .formId = QStringLiteral("f1"),
                          .formName = QStringLiteral("Cleaning"), .submittedAt = m_clock.now(), .isComplete = true};
    test::runTask(container.read(followUpTaskSyncProvider).queueCompleteDue(entry, m_clock.now().date()));
    // Both the type and the record id have to match in one event, so a follow-up for another
    // record does not count. An event without a record id compares unequal.
    bool queued = false;
    for (const SyncEvent& event : container.read(syncCoordinatorProvider).getPending())
        queued |= event.entityType == FollowUpTaskSync::entityType && event.recordId == QStringLiteral("e9");
    EXPECT_TRUE(queued);
}

TEST_F(StartupTest, ASessionTheServiceDeclaredInvalidSignsTheUserOut)
{
    ProviderContainer& container = startedSignedIn(QStringLiteral("s1"), std::nullopt);
    // Set so that the check below has something to see cleared; without it the staff id would be
    // empty whether or not the sign-out touched it.
    container.read(currentStaffIdProvider.notifier()).set(QStringLiteral("st1"));

    // As a renewal that the service answered "SESSION_INVALID" reports it, with no reason given.
    emit container.read(awsCredentialProviderProvider).onSessionInvalid(std::nullopt);
    // The signal only sets the sign-out going, so the test turns the event loop until the user is
    // gone and looks at the rest afterwards.
    ASSERT_TRUE(test::waitUntil([&] { return !container.read(currentUserIdProvider).has_value(); }));
    EXPECT_FALSE(container.read(currentStaffIdProvider).has_value());
    // The stored user has to go as well, or the next start would find it again.
    EXPECT_FALSE(container.read(sessionPersistenceServiceProvider).getUserId().has_value());
    std::optional<DebugLogEntry> logged;
    for (const DebugLogEntry& entry : m_startup->debugLogger()->logs())
        if (entry.message == QLatin1String("Broker declared the session invalid, signing out"))
            logged = entry;
    ASSERT_TRUE(logged.has_value());
    EXPECT_EQ(logged->tag, QStringLiteral("Session"));
    // The signal carried no reason, and the entry says "unspecified" instead of leaving the key
    // out.
    EXPECT_EQ(logged->data, (QJsonObject{{"reason", "unspecified"}}));
}

TEST_F(StartupTest, AStoredUserWithoutASessionToResumeIsForgottenBeforeTheContainerIsBuilt)
{
    {
        // The inner scope ends this writer before the start-up opens the same preferences file, so
        // the two never hold it together.
        DevicePreferences stored(file("brelvo-preferences.ini"));
        stored.setString(SessionPersistenceService::userIdKey, QStringLiteral("u1"));
        stored.setString(SessionPersistenceService::siteIdKey, QStringLiteral("s1"));
        // Stored as true, so the false expected at the end cannot be the stored value coming
        // through.
        stored.setBool(SessionPersistenceService::isAdminKey, true);
    }
    started();
    bool logged = false;
    for (const DebugLogEntry& entry : m_startup->debugLogger()->logs())
        logged |= entry.message == QLatin1String("Persisted user has no broker session to resume, clearing");
    EXPECT_TRUE(logged);
    const SessionPersistenceService& persisted = m_startup->container()->read(sessionPersistenceServiceProvider);
    EXPECT_FALSE(persisted.getUserId());
    EXPECT_FALSE(persisted.getSiteId());
    // The container is checked besides the store: had the clearing come after it was built, these
    // providers could still hold the old site and the admin flag.
    EXPECT_EQ(m_startup->container()->read(currentSiteIdProvider), std::nullopt);
    EXPECT_FALSE(m_startup->container()->read(currentUserIsAdminProvider));
}

TEST_F(StartupTest, SignedOutTheRootOpensOnTheWelcomeRoute)
{
    // Created before the start so that it also hears what the early steps log.
    test::LogCapture console;
    started();
    ASSERT_NE(m_startup->root(), nullptr);
    const Router* router = m_startup->root()->routerView()->router();
    ASSERT_NE(router, nullptr);
    EXPECT_EQ(router->location(), QStringLiteral("/welcome"));
    // The auth module's own page, in its normal mode.
    const auto* welcome = qobject_cast<WelcomeScreen*>(m_startup->root()->routerView()->topPage()->content());
    // The cast gives null for a placeholder or any other page, so this also proves that the
    // registered screen was used.
    ASSERT_NE(welcome, nullptr);
    EXPECT_FALSE(welcome->passwordReset());
    EXPECT_TRUE(welcome->isVisible());
    // Nothing failed: no site is chosen yet, which no reader takes for an error.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // The first check looks at one logging category, the second at the marker anywhere in the
    // output, so an error reported by either way is caught.
    EXPECT_EQ(console.problems().filter(QStringLiteral("brelvo.errors")), QStringList());
    EXPECT_FALSE(console.contains(QStringLiteral("[AppError]")));
}

namespace {

// What the recording module heard: the step each hook ran in, and what it was handed.
struct HeardByModule {
    // Points at the fixture's step list, whose last entry is the step running when a hook is
    // called. A step field left at 0 means its hook was never called, as steps count from 1.
    const QList<int>* trace = nullptr;
    int overridesStep = 0;
    int openedStep = 0;
    int storesStep = 0;
    int keepAliveStep = 0;
    bool userKeptFirst = false;      // the module's keep-alives come after the current user
    bool pendingKeptAfter = false;   // and before the pending count
    int entityTypesStep = 0;
    const SyncCoordinator* coordinator = nullptr;
    // Builds and disposals are counted apart: a provider dropped and built again would still read
    // correctly but would show two builds.
    int keptBuilds = 0;
    int keptDisposals = 0;
    QStringList leftoversFor;   // the current site at each call, "-" for none
    QStringList ticketsFor;     // the same for the lost changes of step 20
};
// At namespace scope because the constant providers and module below cannot capture anything from
// a test. A test assigns a fresh record, with its trace, before it starts a Startup with the
// module; the hooks dereference the trace unchecked.
HeardByModule heardByModule;

// These three providers have no value of their own, and each is bound by a different hook of the
// module: by addOverrides, while the database is opened, and over its stores. Reading one
// therefore proves that the bindings of that hook reached the container.
const Provider<QString> moduleValueProvider{MustOverride{"the recording module overrides it"}};
const Provider<QString> moduleOpenedProvider{MustOverride{"opened with the database"}};
const Provider<QString> moduleStoreProvider{MustOverride{"created over a named store"}};
// Disposed once nobody listens, so it survives only while the start-up holds on to the
// subscription the module hands it.
const Provider<int> moduleKeptProvider{AutoDispose, [](Ref& ref) {
    ++heardByModule.keptBuilds;
    ref.onDispose([] { ++heardByModule.keptDisposals; });
    return 1;
}};

// Fills in the hooks the tests ask about. Each one notes the current step or site, and those that
// bind or register something use a name the tests can look up afterwards.
const FeatureModule recordingModule{
    .openLocalRepositories = [](DocumentDatabase&, const Clock&, std::vector<Override>& bindings) -> QCoro::Task<void> {
        heardByModule.openedStep = heardByModule.trace->last();
        bindings.push_back(moduleOpenedProvider.overrideWithValue(QStringLiteral("opened")));
        co_return;
    },
    .createStoreRepositories = [](DocumentDatabase&, const Clock&, std::vector<Override>& bindings) {
        heardByModule.storesStep = heardByModule.trace->last();
        bindings.push_back(moduleStoreProvider.overrideWithValue(QStringLiteral("created")));
    },
    .addOverrides = [](std::vector<Override>& overrides) {
        heardByModule.overridesStep = heardByModule.trace->last();
        overrides.push_back(moduleValueProvider.overrideWithValue(QStringLiteral("from the module")));
    },
    .keepAlive = [](ProviderContainer& container, KeptAlive& kept) {
        heardByModule.keepAliveStep = heardByModule.trace->last();
        // Whether a provider exists at this moment tells the order of the keep-alives: the current
        // user must already be there and the pending count must not be yet.
        heardByModule.userKeptFirst = container.exists(currentUserProvider);
        heardByModule.pendingKeptAfter = !container.exists(pendingSyncProvider);
        // The subscription goes into the start-up's list; if it were dropped here, the provider
        // would be disposed of when the event loop next turns.
        kept.push_back(container.listen(moduleKeptProvider, [](int) {}));
    },
    .registerEntityTypes = [](ProviderContainer&, SyncCoordinator& coordinator, KeptAlive&) {
        heardByModule.entityTypesStep = heardByModule.trace->last();
        heardByModule.coordinator = &coordinator;
    },
    .queueLeftovers = [](ProviderContainer& container) {
        // Called for every run, with or without a site, so the list shows both how often the hook
        // ran and for which site.
        heardByModule.leftoversFor.append(container.read(currentSiteIdProvider).value_or(QStringLiteral("-")));
    },
    .ticketLeftovers = [](ProviderContainer& container) {
        heardByModule.ticketsFor.append(container.read(currentSiteIdProvider).value_or(QStringLiteral("-")));
    },
    .registerScreens = [](ScreenRegistrar& registrar, ProviderContainer&) {
        // Registered under the welcome screen's name because a signed-out start opens there, so
        // the module's page shows without any navigation.
        registrar.registerScreen(screens::welcomeScreen, [](const ScreenRequest&, const RouteState&, QWidget* parent) {
            auto* welcome = new QLabel(parent);
            welcome->setObjectName(QStringLiteral("moduleWelcome"));
            return welcome;
        });
    },
};

}  // namespace

TEST_F(StartupTest, FeatureModulesAreCalledFromTheirStepsAndTheirScreensShow)
{
    // Starts a clean record, so nothing heard in an earlier test is left, and ties it to this
    // fixture's trace before any hook can run.
    heardByModule = {.trace = &m_trace};
    // Replaces the fixture's Startup, which was never run, with one that knows this module alone;
    // the features' own modules take no part.
    m_startup = std::make_unique<Startup>(m_view, m_clock, FeatureModules{&recordingModule});
    // The trace belonged to the replaced Startup, so it has to be set again, or the hooks would
    // ask an empty list for its last step.
    m_startup->setStepTrace([this](int step) { m_trace << step; });
    started();
    QCoreApplication::processEvents();   // an unwatched provider goes when the loop turns

    EXPECT_EQ(heardByModule.openedStep, 3);
    EXPECT_EQ(heardByModule.storesStep, 6);
    EXPECT_EQ(heardByModule.overridesStep, 13);
    EXPECT_EQ(heardByModule.keepAliveStep, 15);
    EXPECT_TRUE(heardByModule.userKeptFirst);
    EXPECT_TRUE(heardByModule.pendingKeptAfter);
    EXPECT_EQ(heardByModule.entityTypesStep, 17);
    ProviderContainer& container = *m_startup->container();
    EXPECT_EQ(container.read(moduleValueProvider), QStringLiteral("from the module"));
    EXPECT_EQ(container.read(moduleOpenedProvider), QStringLiteral("opened"));
    EXPECT_EQ(container.read(moduleStoreProvider), QStringLiteral("created"));
    // Compared by address: the module must register its entity types with the very coordinator the
    // app reads later.
    EXPECT_EQ(heardByModule.coordinator, &container.read(syncCoordinatorProvider));
    // One build and no disposal after the loop has turned show that the module's subscription was
    // kept.
    EXPECT_EQ(heardByModule.keptBuilds, 1);
    EXPECT_EQ(heardByModule.keptDisposals, 0);
    const QWidget* welcome = m_startup->root()->routerView()->topPage()->content();
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(welcome->objectName(), QStringLiteral("moduleWelcome"));
    EXPECT_TRUE(welcome->isVisible());
}

TEST_F(StartupTest, LeftoversAreQueuedAtStartAndWheneverAnotherSiteOpens)
{
    heardByModule = {.trace = &m_trace};
    m_startup = std::make_unique<Startup>(m_view, m_clock, FeatureModules{&recordingModule});
    m_startup->setStepTrace([this](int step) {
        m_trace << step;
        // Puts a marker between the calls in both lists, so their order relative to step 19 can be
        // read from the lists themselves.
        if (step == 19) {
            heardByModule.leftoversFor.append(QStringLiteral("step 19"));
            heardByModule.ticketsFor.append(QStringLiteral("step 19"));
        }
    });
    started();
    // The hook ran once before step 19, while no site was open, which is why its entry is "-" and
    // stands ahead of the marker.
    EXPECT_EQ(heardByModule.leftoversFor, (QStringList{"-", "step 19"}));
    // The lost changes are looked for once the entity types of step 19 are registered.
    EXPECT_EQ(heardByModule.ticketsFor, (QStringList{"step 19", "-"}));

    // Signed in to an account, so the session keeps the sites it is given.
    signIn(*m_startup->container(), std::nullopt, QStringLiteral("acc"));
    auto& siteId = m_startup->container()->read(currentSiteIdProvider.notifier());
    // Each site is set twice, yet only a change counts: s1, s1, s2, s2 adds one "s1" and one "s2"
    // to each list.
    for (const char* site : {"s1", "s1", "s2", "s2"})
        siteId.set(QString::fromLatin1(site));
    // Closing the site calls neither hook, but it makes the s2 that follows a newly opened site
    // again, so a second "s2" is expected although it is the same site as before.
    siteId.set(std::nullopt);
    m_startup->container()->read(siteSessionProvider).openSite(QStringLiteral("acc"), QStringLiteral("s2"));
    EXPECT_EQ(heardByModule.leftoversFor, (QStringList{"-", "step 19", "s1", "s2", "s2"}));
    EXPECT_EQ(heardByModule.ticketsFor, (QStringList{"step 19", "-", "s1", "s2", "s2"}));
}

TEST_F(StartupTest, FailedStepShowsWhatFailedAndTryingAgainResumesThere)
{
    // Fills the database's file name with bytes that are no database, so that opening it fails for
    // its content and not for want of a file.
    QFile damaged(file("brelvo-local.db"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(4096, '\x5a'));
    damaged.close();
    test::LogCapture console;
    startAndShow();
    ASSERT_TRUE(test::waitUntil([&] { return m_view->findChild<StartupFailurePage*>() != nullptr; }));

    auto* page = m_view->findChild<StartupFailurePage*>();
    const QString details = page->findChild<QLabel*>(QStringLiteral("startupFailureDetails"))->text();
    EXPECT_TRUE(details.contains(QStringLiteral("damaged"))) << details.toStdString();
    EXPECT_EQ(console.problems().filter(QStringLiteral("brelvo.app: Start-up stopped at step 2")).size(), 1)
        << console.problems().join('\n').toStdString();
    // The trace ends with the failed step: nothing after step 2 may run over a database that did
    // not open.
    EXPECT_EQ(m_trace, (QList<int>{1, 2}));
    EXPECT_FALSE(m_startup->finished());

    // The damaged file is moved aside while the failure page is up, so the second attempt finds no
    // file and can create a new database.
    ASSERT_TRUE(QFile::rename(file("brelvo-local.db"), file("damaged-copy.db")));
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("startupTryAgain")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return m_startup->finished(); }));
    // Step 2 appears twice and step 1 once: trying again repeats the failed step and goes on from
    // there without starting over.
    EXPECT_EQ(m_trace, (QList<int>{1, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 27, 28, 29, 30}));
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(m_startup->root()->isVisible());
}

TEST_F(StartupTest, QuitClosesTheWindow)
{
    // Names a folder inside what the next line creates as a plain file, so the folder can never be
    // made and the start-up fails.
    LocalDatabase::setDocumentsDirectoryOverride(file("brelvo-local.db") + QStringLiteral("/inside"));
    QFile(file("brelvo-local.db")).open(QIODevice::WriteOnly);   // a file where a folder must go
    startAndShow();
    ASSERT_TRUE(test::waitUntil([&] { return m_view->findChild<StartupFailurePage*>() != nullptr; }));
    QTest::mouseClick(m_view->findChild<QPushButton*>(QStringLiteral("startupQuit")), Qt::LeftButton);
    EXPECT_FALSE(m_window.isVisible());
}

namespace {

// The splash is built with the fixture, before SetUp sets the range, so the static step has to
// reach a splash that already exists. The clock is declared first because the splash is built with
// it.
struct SplashTest : ::testing::Test {
    void SetUp() override { StartupSplash::step(0.04, 0.55); }
    // The override is static and would otherwise decide whether later tests see animations.
    void TearDown() override { ReducedMotion::setOverride(std::nullopt); }
    test::FakeClock clock;
    StartupSplash splash{QImage(192, 192, QImage::Format_ARGB32_Premultiplied), clock};
};

}  // namespace

TEST_F(SplashTest, JumpsToTheFloorAndCreepsATenthOfTheWayEvery300Milliseconds)
{
    EXPECT_DOUBLE_EQ(splash.progress(), 0.04);
    clock.advance(std::chrono::milliseconds(299));
    EXPECT_DOUBLE_EQ(splash.progress(), 0.04);
    clock.advance(std::chrono::milliseconds(1));
    // From floor 0.04 to ceiling 0.55 there is 0.51 to go, and a tenth of it is 0.051, so the bar
    // stands at 0.091 after the first 300 ms.
    EXPECT_DOUBLE_EQ(splash.progress(), 0.04 + 0.51 * 0.1);

    StartupSplash::step(0.55, 0.75);
    EXPECT_DOUBLE_EQ(splash.progress(), 0.55);
    // Sixty seconds are 200 ticks. With a tenth of the remaining way taken at each, 0.2 * 0.9^200
    // is left, far below a millionth, so the bar is past 0.749 and still under 0.75.
    clock.advance(std::chrono::seconds(60));
    EXPECT_GT(splash.progress(), 0.749);
    EXPECT_LT(splash.progress(), 0.75);   // never reaches the ceiling

    StartupSplash::step(0.2, 0.95);       // a lower floor never moves the bar back
    EXPECT_GT(splash.progress(), 0.749);
}

TEST_F(SplashTest, AnimatesEachMoveUnlessThePlatformAsksForReducedMotion)
{
    ReducedMotion::setOverride(true);
    StartupSplash::step(0.55, 0.75);
    // With reduced motion the drawn value is at the new floor at once, with no event loop turned
    // in between.
    EXPECT_DOUBLE_EQ(splash.animatedProgress(), 0.55);

    ReducedMotion::setOverride(false);
    StartupSplash::step(0.8, 0.95);
    // Read before the event loop turns, so the animation cannot have arrived yet.
    EXPECT_LT(splash.animatedProgress(), 0.8);
    // The fake clock is not advanced here, so the animation has to run on real time. The exact
    // comparison requires it to end on 0.8 itself and not close to it.
    EXPECT_TRUE(test::waitUntil([&] { return splash.animatedProgress() == 0.8; }, std::chrono::seconds(2)));
}

// One version string as the build gives it, and the label expected for it.
struct StampCase {
    const char* version;
    const char* label;
};
class VersionLabel : public ::testing::TestWithParam<StampCase> {};
TEST_P(VersionLabel, PutsTheBuildNumberInBrackets)
{
    EXPECT_EQ(VersionStamp::label(QString::fromLatin1(GetParam().version)), QString::fromLatin1(GetParam().label));
}
// The part after "+" goes into brackets, a version without one gets no brackets, and an empty
// version gives an empty label instead of a bare "Version".
INSTANTIATE_TEST_SUITE_P(Versions, VersionLabel, ::testing::Values(
    StampCase{"1.5.0+91", "Version 1.5.0 (91)"},
    StampCase{"1.5.0", "Version 1.5.0"},
    StampCase{"", ""}));

TEST(VersionStampWidget, ShowsThisBuildsVersion)
{
    // Pinned to the current version and build number, so it has to be changed together with them.
    EXPECT_EQ(VersionStamp(Qt::gray).text(), QStringLiteral("Version 1.5.0 (91)"));
}
