/*
 * Runs the PIN dialog in a real window, from the opening request to the answer, with staff coming
 * from a list the test sets and from a DynamoDB table reached through a relay that can be cut.
 * start() builds the container and must come before open(), which returns at once with an Answer
 * that is filled in later. Tests then press pad keys, wait for the effect, and check the acting
 * staff member, the alerts and the audit events. Lock and waiting times run on a fake clock, so
 * they pass only when a test advances it. The later tests ask for approvals through the permission
 * guard.
 */
#include "console_capture.h"
#include "dynamo_table.h"
#include "screen_check.h"
#include "fake_clock.h"
#include "local_cloud.h"
#include "recording_audit.h"
#include "run_task.h"
#include "signed_in_session.h"
#include "tcp_relay.h"

#include "base/async/start_detached.h"
#include "base/clock_provider.h"
#include "base/di/settled.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/theme_controller.h"
#include "core/audit/audit_service.h"
#include "core/permissions/permission_providers.h"
#include "core/session/auth_providers.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_staff_id.h"
#include "core/session/current_user.h"
#include "core/session/skip_pin_once.h"
#include "core/session/staff_list.h"
#include "core/storage/device_preferences.h"
#include "core/storage/document_database.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "exceptions/app_exception.h"
#include "features/auth/auth_module.h"
#include "features/auth/services/pin_attempts.h"
#include "features/auth/ui/pin_code/lock_backdrop.h"
#include "features/auth/ui/pin_code/pin_dialog_opener.h"
#include "features/auth/ui/pin_code_dialog.h"
#include "features/auth/ui/verify_credentials/verify_credentials_dialog.h"
#include "features/settings/data/staff_list_providers.h"
#include "features/settings/services/pub_profile_provider.h"
#include "layout/account_button.h"
#include "routing/app_router_provider.h"
#include "routing/screen_names.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// A shared_ptr whose deleter does nothing, for objects owned by the fixture. They must outlive the
// container that is given them.
template <typename T>
std::shared_ptr<T> unowned(T* object)
{
    return std::shared_ptr<T>(object, [](T*) {});
}

// The username is the name in lower case, and the timestamp is fixed so that two members differ
// only in what the test passes.
Staff withPin(const char* id, const char* name, const char* pin, Permissions level, bool enabled = true)
{
    return Staff::create({.username = QString(name).toLower(),
                          .id = QString(id),
                          .timestamp = QStringLiteral("2026-03-01T09:00:00.000+13:00"),
                          .pin = QString(pin),
                          .name = QString(name),
                          .enabled = enabled,
                          .permissions = {level}});
}

Site pinSite(bool requireStaffAuth = true, bool pickStaff = false)
{
    Site site;
    // The same id that start() sets as the current site and that the local staff list is fetched
    // by.
    site.id = "s1";
    site.accountId = "a1";
    site.name = "Harbour Cafe";
    site.requireStaffAuth = requireStaffAuth;
    site.pickStaff = pickStaff;
    // A discount needs a manager, which is what makes the approval tests below ask for a second
    // PIN.
    site.capabilityRequirements = {{Capability::applyDiscount, Permissions::manager}};
    return site;
}

// The site record as the test hands it out; none while it "loads".
class TestSite : public Notifier<std::optional<Site>> {
public:
    void set(std::optional<Site> site) { setState(std::move(site)); }

protected:
    std::optional<Site> build(Ref&) override { return std::nullopt; }
};
const NotifierProvider<TestSite> testSiteProvider;

// Stays pending while there is no site, so the provider built on it reads as loading. The watch
// has to come before the wait: setting a site then causes a new run, which replaces this one and
// returns the site.
QCoro::Task<std::optional<Site>> siteOrLoading(Ref& ref)
{
    const std::optional<Site> site = ref.watch(testSiteProvider);
    if (site)
        co_return site;
    co_await untilReplaced(ref);
    co_return std::nullopt;
}

// What one showPinCodeDialog call answered, once it has.
struct Answer {
    // The outer optional is empty until the call has answered; the inner one is the answer itself,
    // where nullopt means the request was turned away. It is shared so that the copy inside the
    // running coroutine and the copy held by the test see the same value.
    std::shared_ptr<std::optional<std::optional<bool>>> value = std::make_shared<std::optional<std::optional<bool>>>();
    bool done() const { return value->has_value(); }
    // Call only after done(): dereferencing the outer optional while it is empty is undefined.
    std::optional<bool> result() const { return **value; }
};

// Takes its arguments by value because the coroutine goes on after open() has returned, and a
// reference to a local there would dangle.
QCoro::Task<void> recordAnswer(QCoro::Task<std::optional<bool>> opening, Answer answer)
{
    answer.value->emplace(co_await std::move(opening));
}

QCoro::Task<void> recordGuard(QCoro::Task<bool> guarding, std::shared_ptr<std::optional<bool>> into)
{
    into->emplace(co_await std::move(guarding));
}

// The dialog in a window of the test's own, the device's staff list as the test sets it, and the
// refetch reading the site's staff items from DynamoDB Local through a relay the test can cut.
class PinDialog : public testing::Test {
protected:
    test::SignedInSession session;
    // The session's own clock, so sign-in, lock times and the clock line all move together.
    test::FakeClock& clock = session.clock;
    test::TestTable table;
    test::TcpRelay wire{table.endpoint().host(), static_cast<quint16>(table.endpoint().port())};
    QTemporaryDir directory;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("local.db"));
    DevicePreferences preferences{directory.filePath("prefs.ini")};
    std::shared_ptr<StaffLocalRepository> local = std::make_shared<StaffLocalRepository>(*database, clock);
    std::shared_ptr<test::RecordingAudit> audit = std::make_shared<test::RecordingAudit>();
    // Copied out whenever the staff list provider runs, so a change here shows after that provider
    // is invalidated.
    QList<Staff> listed;
    std::exception_ptr listFailure;  // the staff list's read fails with it while set
    std::optional<PubProfile> profile;
    // Declared after the repositories and preferences it is given, so it is destroyed before them.
    // The window comes after it in turn, so the dialogs inside the window go before their
    // container.
    std::unique_ptr<ProviderContainer> container;
    QWidget window;

    // The table's name is copied into its lambda, but the container is held by reference and asked
    // for the site id at the time of use. The container must therefore outlive the repository.
    StaffRemoteRepository remoteAt(const QUrl& at, ProviderContainer& siteOf)
    {
        const QString name = table.name();
        return StaffRemoteRepository(DecimalDocumentClient(test::localDynamoClient(at)), [name] { return name; },
                                     [&siteOf] { return siteOf.read(currentSiteIdProvider); });
    }

    // Passing no site leaves the site provider loading. Calling it a second time replaces the
    // container but keeps the preferences, database and audit, which is how a restart is imitated.
    void start(std::optional<Site> site, QList<Staff> staff, std::vector<Override> more = {})
    {
        listed = std::move(staff);
        // A fixed zone keeps the displayed times independent of the machine running the test.
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        std::vector<Override> overrides{
            clockProvider.overrideWithValue(unowned<Clock>(&clock)),
            currentSiteProvider.overrideWith(&siteOrLoading),
            staffListFutureProvider.overrideWith([this](Ref&) -> QCoro::Task<QList<Staff>> {
                // Thrown inside the provider's task, so the dialog meets it as a failed read of
                // the list.
                if (listFailure)
                    std::rethrow_exception(listFailure);
                co_return QList<Staff>(listed);
            }),
            staffLocalRepositoryProvider.overrideWithValue(local),
            staffListRefresherProvider.overrideWith([this](Ref& ref) {
                // Reads pass through the relay, while seedCloud() writes straight to the table.
                // Cutting the relay therefore affects the dialog's refetch and not the test's own
                // writes.
                return std::make_unique<StaffListRefresher>(ref.container(), remoteAt(wire.urlFor(table.endpoint()), ref.container()));
            }),
            pubProfileFutureProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<std::optional<PubProfile>> { co_return std::optional<PubProfile>(profile); }),
            auditServiceProvider.overrideWithValue(std::static_pointer_cast<AuditService>(audit)),
            devicePreferencesProvider.overrideWithValue(unowned(&preferences)),
        };
        // As the application does: the guard's approvals go to this dialog.
        authModule.addOverrides(overrides);
        overrides.insert(overrides.end(), more.begin(), more.end());
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        container->read(testSiteProvider.notifier()).set(site);
        // The site arrives asynchronously. Without this wait a test could open the dialog while
        // the site still counts as loading; with no site there would be nothing to wait for.
        if (site)
            ASSERT_TRUE(test::waitUntil([&] { return container->read(currentSiteProvider).hasValue(); }));
        window.resize(1024, 768);
        window.show();
        // Keyboard focus needs an active window, and some tests check where typed keys go.
        window.activateWindow();
    }

    Answer open(PinCodeOptions options)
    {
        Answer answer;
        // The returned task is dropped; the coroutine carries on and writes to the shared answer,
        // so the test is free to press keys meanwhile.
        recordAnswer(showPinCodeDialog(*container, &window, std::move(options)), answer);
        return answer;
    }
    static PinCodeOptions lockNow() { return {.lock = true, .byRequest = true, .debugCallerInfo = "test"}; }

    // The first visible dialog, or null. Hidden ones that are waiting to be deleted do not count.
    PinCodeDialog* dialog() const
    {
        for (PinCodeDialog* shown : window.findChildren<PinCodeDialog*>())
            if (shown->isVisible())
                return shown;
        return nullptr;
    }
    // Needs an open dialog, because the result of dialog() is used without a check.
    QAbstractButton* key(const QString& label) const
    {
        return dialog()->findChild<QAbstractButton*>(QStringLiteral("pin-key-") + label);
    }
    // Waits for the pad and then clicks one key per digit. A click on a disabled key does nothing,
    // so digits typed on a shut pad are simply lost.
    void type(const QString& pin)
    {
        ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
        for (QChar digit : pin)
            key(digit)->click();
    }
    AlertDialog* alert() const
    {
        for (AlertDialog* shown : window.findChildren<AlertDialog*>())
            if (shown->isVisible())
                return shown;
        return nullptr;
    }
    // The alert's title and text, once it shows; then "OK".
    QString answerAlert()
    {
        // A missing alert comes back as the text "no alert", so the caller's comparison fails with
        // a readable message instead of a crash on a null pointer.
        if (!test::waitUntil([&] { return alert() != nullptr; }))
            return QStringLiteral("no alert");
        QStringList lines;
        for (QLabel* label : alert()->findChildren<QLabel*>())
            lines.append(label->text());
        alert()->defaultButton()->click();
        // Waits for the check to end as well as for the alert to close, so that the next type()
        // meets a pad that is ready for digits.
        test::waitUntil([&] { return alert() == nullptr && (!dialog() || !dialog()->isChecking()); });
        return lines.join(" / ");
    }
    // Call it after start(): the repository takes the current site's id from the container.
    void seedCloud(const QList<Staff>& staff)
    {
        StaffRemoteRepository remote = remoteAt(table.endpoint(), *container);
        for (const Staff& member : staff)
            test::runTask(remote.upsertStaff(member));
    }
    std::vector<test::RecordedEvent> eventsOf(AuditAction action) const
    {
        std::vector<test::RecordedEvent> found;
        for (const test::RecordedEvent& event : audit->events)
            if (event.action == action)
                found.push_back(event);
        return found;
    }
};

// Both PINs match, and Mia is first in the list, so she becomes the acting member. The single
// login event shows that the search did not go on to Sam.
TEST_F(PinDialog, TwoStaffSharingAPinTheFirstInListOrderActsWithOneLogin)
{
    start(pinSite(), {withPin("m1", "Mia", "4821", Permissions::manager), withPin("s1", "Sam", "4821", Permissions::staff)});
    const Answer answer = open(lockNow());
    type("4821");
    ASSERT_TRUE(test::waitUntil([&] { return answer.done(); }));
    EXPECT_EQ(answer.result(), true);
    EXPECT_EQ(container->read(currentStaffIdProvider), "m1");
    const auto logins = eventsOf(AuditAction::staffLogin);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].details, (QJsonObject{{"staffId", "m1"}, {"staffName", "Mia"}, {"loginMethod", "pin"}}));
    EXPECT_FALSE(container->read(isPinDialogOpenProvider));
}

TEST_F(PinDialog, APinAddedInTheCloudAfterLoadingIsFoundByTheRefetch)
{
    const Staff mia = withPin("m1", "Mia", "4821", Permissions::manager);
    const Staff tui = withPin("t1", "Tui", "7306", Permissions::staff);
    start(pinSite(), {mia});
    // The device's list has only Mia, while the table has both. 7306 misses locally and is found
    // only because the dialog reads the table before giving up.
    seedCloud({mia, tui});
    const Answer answer = open(lockNow());
    type("7306");
    ASSERT_TRUE(test::waitUntil([&] { return answer.done(); }));
    EXPECT_EQ(answer.result(), true);
    EXPECT_EQ(container->read(currentStaffIdProvider), "t1");
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(local->fetchStaff("s1").size(), 2);   // the fresh copy is kept for the next check
}

TEST_F(PinDialog, PadKeysBackspaceAndTheFourthDigitStartingTheCheck)
{
    start(pinSite(), {withPin("m1", "Mia", "4821", Permissions::manager)});
    open(lockNow());
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    // Deleting from an empty pad has to be harmless.
    key("<")->click();
    EXPECT_EQ(dialog()->enteredDigits(), "");
    type("482");
    EXPECT_EQ(dialog()->enteredDigits(), "482");
    EXPECT_FALSE(dialog()->isChecking());
    // Dots are numbered from 0, so three digits fill 0 to 2 and leave 3, the fourth dot, empty.
    EXPECT_TRUE(dialog()->findChild<QWidget*>("pin-dot-2")->property("filled").toBool());
    EXPECT_FALSE(dialog()->findChild<QWidget*>("pin-dot-3")->property("filled").toBool());
    key("<")->click();
    EXPECT_EQ(dialog()->enteredDigits(), "48");
}

// The pad takes the keyboard the moment it shows, from whatever field of the page had it: the
// first digits typed go into the PIN, not into the till's search field beneath.
TEST_F(PinDialog, ThePadTakesTheKeyboardFromThePageAtOnce)
{
    start(pinSite(), {withPin("m1", "Mia", "4821", Permissions::manager)});
    auto* search = new QLineEdit(&window);
    search->show();
    search->setFocus();
    // The field must really have the focus first, or the check that the pad takes it over would
    // prove nothing.
    ASSERT_TRUE(test::waitUntil([&] { return search->hasFocus(); }));
    open(lockNow());
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    // Types into whichever widget has the focus instead of addressing the pad, so the digits would
    // land in the search field if the pad had not taken over.
    QWidget* typedInto = QApplication::focusWidget();
    ASSERT_NE(typedInto, nullptr);
    QTest::keyClicks(typedInto, QStringLiteral("48"));
    EXPECT_EQ(dialog()->enteredDigits(), "48");
    EXPECT_EQ(search->text(), QString());
}

TEST_F(PinDialog, ASecondRequestWithin30SecondsGetsNoneAndAStuckMarkIsResetAfter31)
{
    start(pinSite(), {withPin("m1", "Mia", "4821", Permissions::manager)});
    const Answer first = open(lockNow());
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    clock.advance(10s);
    const Answer second = open(lockNow());
    // No waiting here: a request turned away is answered before the call returns.
    ASSERT_TRUE(second.done());
    EXPECT_EQ(second.result(), std::nullopt);
    EXPECT_EQ(window.findChildren<PinCodeDialog*>().size(), 1);
    EXPECT_FALSE(first.done());

    // 10 and 21 seconds make 31 since the first request, past the 30 for which an open dialog
    // blocks another. The first dialog is still there, so the window now has two.
    clock.advance(21s);
    const Answer third = open(lockNow());
    EXPECT_FALSE(third.done());
    EXPECT_EQ(window.findChildren<PinCodeDialog*>().size(), 2);
    EXPECT_TRUE(container->read(isPinDialogOpenProvider));
}

TEST_F(PinDialog, TheClockLineShowsTheLocalTimeAndTicksEachMinute)
{
    clock.setTimeZone(QTimeZone("Pacific/Auckland"));
    EXPECT_EQ(lockClockText(QDateTime(QDate(2026, 12, 14), QTime(9, 5), QTimeZone("Pacific/Auckland"))),
              QStringLiteral("9:05 AM  ·  Monday 14 December"));

    // Switches animation off so that the screenshot does not depend on its timing. The setting is
    // global, so the last line of the test clears it again.
    ReducedMotion::setOverride(true);
    ThemeController theme;
    theme.install(buildPosTheme(presetFor("paper", false).tokens()));
    start(pinSite(), {});
    // Half a minute before the hour: 60 seconds later it is 22:00:30, so a single step changes the
    // minute and the hour together.
    clock.setNow(QDateTime(QDate(2026, 12, 14), QTime(21, 59, 30), QTimeZone("Pacific/Auckland")));
    open(lockNow());
    ASSERT_TRUE(test::waitUntil([&] { return window.findChild<LockBackdrop*>() != nullptr; }));
    auto* lock = window.findChild<LockBackdrop*>();
    EXPECT_EQ(lock->clock()->text(), QStringLiteral("9:59 PM  ·  Monday 14 December"));
    EXPECT_EQ(lock->siteName()->text(), "Harbour Cafe");
    EXPECT_EQ(lock->wordmark()->text(), "B R E L V O");
    clock.advance(60s);
    // Read straight after the advance, with no events processed between: moving the fake clock
    // must itself run the timer behind this line.
    EXPECT_EQ(lock->clock()->text(), QStringLiteral("10:00 PM  ·  Monday 14 December"));
    QApplication::processEvents();
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    brelvo::test::expectScreenshot(window, QStringLiteral("pin_lock_screen"));
    ReducedMotion::setOverride(std::nullopt);
}

TEST_F(PinDialog, LockNowOnTheAccountButtonOpensThePad)
{
    start(pinSite(), {withPin("m1", "Mia", "4821", Permissions::manager)});
    // Gives the lock somebody to sign out, so the empty staff id checked below means something.
    container->read(currentStaffIdProvider.notifier()).set(QStringLiteral("m1"));
    auto* button = new AccountButton(*container, &window);
    // The action is left running, since the PIN is typed further down in the same body.
    startDetached(button->activate(AccountAction::lockNow));
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    EXPECT_NE(window.findChild<LockBackdrop*>(), nullptr);
    EXPECT_FALSE(dialog()->showsPicker());
    // The acting member is cleared while the pad is still waiting, not only once somebody else
    // signs in.
    EXPECT_EQ(container->read(currentStaffIdProvider), std::nullopt);
    type("4821");
    ASSERT_TRUE(test::waitUntil([&] { return container->read(currentStaffIdProvider) == QStringLiteral("m1"); }));
}

TEST_F(PinDialog, FiveWrongPinsShutThePadFor30SecondsWithForgotPinStillOpenAndNoDigitsLogged)
{
    start(pinSite(), {withPin("m1", "Mia", "4821", Permissions::manager)});
    // A PIN missing from the device's list is looked for in the table too, so the table holds the
    // same staff and the miss is a plain wrong PIN.
    seedCloud({withPin("m1", "Mia", "4821", Permissions::manager)});
    open(lockNow());
    for (int attempt = 0; attempt < 5; ++attempt) {
        type("1397");
        EXPECT_EQ(answerAlert(), "Incorrect pin / Please try again.") << attempt;
        EXPECT_EQ(dialog()->enteredDigits(), "");
    }
    EXPECT_FALSE(key("1")->isEnabled());
    // Goes past the disabled button to the dialog's own method: the lock has to hold there too.
    dialog()->press("1");
    EXPECT_EQ(dialog()->enteredDigits(), "");
    EXPECT_TRUE(dialog()->findChild<QWidget*>("pin-locked")->isVisible());

    auto* forgot = dialog()->findChild<QPushButton*>("pin-forgot");
    ASSERT_TRUE(forgot->isEnabled());
    forgot->click();
    ASSERT_TRUE(test::waitUntil([] {
        // The credentials dialog is a window of its own, so it is looked for among the top-level
        // widgets and not under the test's window.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<VerifyCredentialsDialog*>(top) && top->isVisible())
                return true;
        return false;
    }));
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* verify = qobject_cast<VerifyCredentialsDialog*>(top))
            verify->cancelButton()->click();

    const auto failures = eventsOf(AuditAction::authenticationFailed);
    ASSERT_EQ(failures.size(), 6u);   // five misses and the lock they earned
    // No other kind of event may be recorded, and none may contain the digits that were tried.
    for (const test::RecordedEvent& event : audit->events) {
        EXPECT_EQ(event.action, AuditAction::authenticationFailed);
        EXPECT_FALSE(QJsonDocument(event.details).toJson().contains("1397"));
    }
    EXPECT_EQ(failures.back().details, (QJsonObject{{"loginMethod", "pin"}, {"lockedSeconds", 30}}));

    // Exactly the length of the lock: at 30 seconds the pad is open again.
    clock.advance(30s);
    EXPECT_TRUE(key("1")->isEnabled());
    type("4821");
    ASSERT_TRUE(test::waitUntil([&] { return container->read(currentStaffIdProvider) == QStringLiteral("m1"); }));
}

// Someone who knows their own PIN types it between guesses: the guesses still count, every run
// of five shuts the pad for longer, and a restart over the same preferences finds it shut.
TEST_F(PinDialog, GuessesCountAcrossOwnPinsAndRestartsAndEachLockIsLonger)
{
    const QList<Staff> staff{withPin("m1", "Mia", "4821", Permissions::manager)};
    start(pinSite(), staff);
    seedCloud(staff);
    // Started before the first PIN is typed, so that the search at the end covers the output of
    // the whole test.
    test::ConsoleCapture console;
    // Being cancellable gives the pad the close button that is used before the restart.
    const PinCodeOptions closable{.lock = true, .byRequest = true, .debugCallerInfo = "test", .allowCancel = true};
    const QStringList guesses{"1397", "2604", "3715", "5938", "6042", "7153", "8264", "9375", "0486", "1597", "2608"};
    int next = 0;
    // Types the PIN on the open pad; a miss is answered. False when the pad took no key.
    const auto tryPin = [&](const QString& pin) {
        if (!key("1")->isEnabled())
            return false;
        type(pin);
        if (pin != "4821")
            EXPECT_EQ(answerAlert(), "Incorrect pin / Please try again.") << pin.toStdString();
        return true;
    };
    // The text of the lock line, or an empty string when the pad takes keys.
    const auto shutFor = [&]() -> QString {
        auto* line = dialog()->findChild<QLabel*>("pin-locked");
        return !key("1")->isEnabled() && line->isVisible() ? line->text() : QString();
    };

    open(closable);
    // Four misses, one short of a lock, and then the right PIN. If signing in cleared the count,
    // the next miss would not shut the pad.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(tryPin(guesses[next++]));
    ASSERT_TRUE(tryPin("4821"));
    // Waits for the open mark to clear as well as for the sign-in; while it is set, the next
    // open() would be turned away as a second request.
    ASSERT_TRUE(test::waitUntil([&] {
        return container->read(currentStaffIdProvider) == QStringLiteral("m1") && !container->read(isPinDialogOpenProvider);
    }));
    open(closable);
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    int taken = 0;
    for (int i = 0; i < 5; ++i)   // four more and one: the first of them is the fifth guess
        taken += tryPin(guesses[next++]) ? 1 : 0;
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(shutFor(), "Too many incorrect PINs. Try again in 30 second(s).");
    // 29 seconds is still inside the lock and the next second ends it, which fixes the boundary
    // from both sides.
    clock.advance(29s);
    EXPECT_FALSE(key("1")->isEnabled());
    clock.advance(1s);
    EXPECT_EQ(shutFor(), "");

    // The shut pad took only the guess at index 4, but the loop moved next on to 9. Going back to
    // 5 continues with the first guess that was not typed.
    next = 5;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(tryPin(guesses[next++]));
    // The second run of five doubles the lock from 30 to 60 seconds.
    EXPECT_EQ(shutFor(), "Too many incorrect PINs. Try again in 60 second(s).");

    // A restart: a new container over the same device preferences.
    dialog()->findChild<QPushButton*>("pin-close")->click();
    // The dialogs were built with the old container, which start() is about to destroy, so they
    // have to be gone first.
    ASSERT_TRUE(test::waitUntil([&] { return window.findChildren<PinCodeDialog*>().isEmpty(); }));
    start(pinSite(), staff);
    open(closable);
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    // The fake clock has not moved since the lock began, so the full 60 seconds remain after the
    // restart.
    EXPECT_EQ(shutFor(), "Too many incorrect PINs. Try again in 60 second(s).");
    clock.advance(60s);
    EXPECT_EQ(shutFor(), "");

    std::vector<QJsonObject> locks;
    int misses = 0;
    for (const test::RecordedEvent& event : eventsOf(AuditAction::authenticationFailed)) {
        // Misses and locks share one audit action; only a lock carries this key.
        if (event.details.contains("lockedSeconds"))
            locks.push_back(event.details);
        else
            ++misses;
    }
    // Four before the first sign-in, one after it and five in the second run. Attempts on the shut
    // pad add nothing.
    EXPECT_EQ(misses, 10);
    EXPECT_EQ(locks, (std::vector<QJsonObject>{{{"loginMethod", "pin"}, {"lockedSeconds", 30}},
                                                {{"loginMethod", "pin"}, {"lockedSeconds", 60}}}));
    EXPECT_EQ(eventsOf(AuditAction::staffLogin).size(), 1u);
    // Joins everything printed with the attempts as they are stored in the preferences, so that
    // one search covers both.
    const QString printed = console.stop() + preferences.getString(PinAttemptsNotifier::key).value_or(QString());
    for (const QString& pin : guesses + QStringList{"4821"}) {
        EXPECT_FALSE(printed.contains(pin)) << pin.toStdString();
        for (const test::RecordedEvent& event : audit->events)
            EXPECT_FALSE(QJsonDocument(event.details).toJson().contains(pin.toUtf8())) << pin.toStdString();
    }
}

// How the staff list's read fails: the cloud out of reach, or the read's own failure.
struct LookUpFailure {
    // A row either cuts the relay or supplies an exception. The exception is made by a function so
    // that the test creates it when it runs; a null function means the list reads normally.
    const char* name;
    bool cutWire;
    std::function<std::exception_ptr()> failure;
    const char* alert;
};

class FailedLookUp : public PinDialog, public testing::WithParamInterface<LookUpFailure> {};

TEST_P(FailedLookUp, SaysNetworkErrorOrTheErrorAfterItsLeadAndClearsThePadWithoutAMiss)
{
    // Set before start(), so that it is in place from the first read of the list.
    listFailure = GetParam().failure ? GetParam().failure() : nullptr;
    start(pinSite(), {});
    // The list is empty in this row and its read succeeds, so the network error can only come from
    // the refetch through the cut relay.
    if (GetParam().cutWire)
        wire.cut();
    open(lockNow());
    type("4821");
    EXPECT_EQ(answerAlert(), GetParam().alert);
    EXPECT_EQ(dialog()->enteredDigits(), "");
    // A PIN that could not be looked up is not a wrong one: it must not be audited as a failure or
    // bring the lock nearer.
    EXPECT_TRUE(eventsOf(AuditAction::authenticationFailed).empty());
    EXPECT_EQ(container->read(pinAttemptsProvider).misses, 0);
}

// Title and text, joined in the way answerAlert() joins them.
const char* const kNetworkAlert =
    "Network Error / Unable to verify PIN code. Please check your internet connection and try again.";

// The kind of alert depends on the failure: one that names the network gets the same sentence as a
// cut connection, while others are shown after a fixed lead, whether they are a standard exception
// or the application's own.
INSTANTIATE_TEST_SUITE_P(
    Reads, FailedLookUp,
    testing::Values(
        LookUpFailure{"AnEmptyListWithTheCloudOutOfReach", true, nullptr, kNetworkAlert},
        LookUpFailure{"AFailureNamingTheNetwork", false,
                      [] { return std::make_exception_ptr(std::runtime_error("Network is unreachable")); },
                      kNetworkAlert},
        LookUpFailure{"AnyOtherFailure", false,
                      [] { return std::make_exception_ptr(std::runtime_error("database disk image is malformed")); },
                      "Error / An error occurred: database disk image is malformed"},
        LookUpFailure{"AFailureWithItsOwnSentence", false,
                      [] {
                          return std::make_exception_ptr(AppException(QStringLiteral("The staff list is damaged.")));
                      },
                      "Error / An error occurred: The staff list is damaged."}),
    [](const testing::TestParamInfo<LookUpFailure>& info) { return std::string(info.param.name); });

TEST_F(PinDialog, ForgotPinWithAcceptedCredentialsOpensTheStaffUsersPage)
{
    AppUser user;
    // The same id that start() sets as the current user.
    user.id = "u1";
    user.email = session.identifier;
    session.signIn();
    start(pinSite(), {withPin("m1", "Mia", "4821", Permissions::manager)},
          {authApiClientProvider.overrideWithValue(unowned(&session.api)),
           awsCredentialProviderProvider.overrideWithValue(unowned(&session.provider)),
           currentUserProvider.overrideWithValue(std::optional<AppUser>(user))});
    container->read(currentSiteProvider);
    container->read(currentUserProvider);
    Router& router = container->read(appRouterProvider);
    // Twelve characters are just the path "/selectStaff"; whatever follows it in the location is
    // ignored.
    ASSERT_EQ(router.location().left(12), "/selectStaff");

    const Answer answer = open(lockNow());
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    dialog()->findChild<QPushButton*>("pin-forgot")->click();
    VerifyCredentialsDialog* verify = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // Assigned inside the condition so that the dialog that ends the search is still in verify
        // afterwards.
        for (QWidget* top : QApplication::topLevelWidgets())
            if ((verify = qobject_cast<VerifyCredentialsDialog*>(top)) && top->isVisible())
                return true;
        return false;
    }));
    verify->emailField()->setText(session.identifier);
    verify->passwordField()->setText(session.password);
    verify->verify();

    ASSERT_TRUE(test::waitUntil([&] { return answer.done(); }, 10s))
        << (verify->isVisible() ? verify->errorLabel()->text().toStdString() : "verify closed") << router.location().toStdString();
    // Done, but with false: the pad closed without a PIN, so nobody has been signed in as staff.
    EXPECT_EQ(answer.result(), false);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(router.location(), "/settings/users");
    EXPECT_EQ(router.topPage()->screen.screen, screens::usersPage);
    EXPECT_FALSE(container->read(skipPinOnceProvider));   // let one navigation through, then cleared
    EXPECT_EQ(container->read(currentStaffIdProvider), std::nullopt);
}

TEST_F(PinDialog, ThePickerShowsEnabledStaffAndATapSignsThemInWithoutAPin)
{
    // Without required PINs but with picking switched on, the same request shows staff tiles
    // instead of the pad.
    start(pinSite(false, true),
          {withPin("m1", "Mia", "4821", Permissions::manager), withPin("x1", "Xavier", "1111", Permissions::staff, false)});
    const Answer answer = open(lockNow());
    ASSERT_TRUE(test::waitUntil([&] { return dialog() && dialog()->findChild<QAbstractButton*>("pick-staff-m1"); }));
    EXPECT_TRUE(dialog()->showsPicker());
    // The disabled member gets no tile, although the list contains him.
    EXPECT_EQ(dialog()->findChild<QAbstractButton*>("pick-staff-x1"), nullptr);
    // A member added meanwhile gets a tile; the tiles already shown stay as they are.
    QAbstractButton* mia = dialog()->findChild<QAbstractButton*>("pick-staff-m1");
    listed.append(withPin("a1", "Aroha", "2222", Permissions::staff));
    // Makes the provider run again and copy the longer list.
    container->invalidate(staffListFutureProvider);
    ASSERT_TRUE(test::waitUntil([&] { return dialog()->findChild<QAbstractButton*>("pick-staff-a1") != nullptr; }));
    EXPECT_EQ(dialog()->findChild<QAbstractButton*>("pick-staff-m1"), mia);
    dialog()->findChild<QAbstractButton*>("pick-staff-m1")->click();
    ASSERT_TRUE(test::waitUntil([&] { return answer.done(); }));
    EXPECT_EQ(answer.result(), true);
    ASSERT_EQ(eventsOf(AuditAction::staffLogin).size(), 1u);
    // Picking is audited as a login like a PIN, but under its own method name.
    EXPECT_EQ(eventsOf(AuditAction::staffLogin)[0].details.value("loginMethod"), "pick");
}

// Approvals asked through the permission guard, as the till and the menu ask them.
class Approval : public PinDialog {
protected:
    // Empty until the guard has answered, then whether the action was allowed. It is shared with
    // the coroutine that writes it.
    std::shared_ptr<std::optional<bool>> guarded = std::make_shared<std::optional<bool>>();
    int ran = 0;

    // Sam, who is below the level a discount needs, becomes the acting member. The staff list is
    // then settled, so that it is loaded before any permission is asked about.
    void startAt(std::optional<Site> site)
    {
        start(site, {withPin("s1", "Sam", "2580", Permissions::staff), withPin("m1", "Mia", "4821", Permissions::manager)});
        container->read(currentStaffIdProvider.notifier()).set(QStringLiteral("s1"));
        test::runTask(settledValue(*container, staffListFutureProvider));
    }
    void guardDiscount()
    {
        recordGuard(container->read(permissionGuardProvider).guard(Capability::applyDiscount, [this]() -> QCoro::Task<void> {
            // Counts runs of the protected action, so a test can tell one run from none or two.
            ++ran;
            co_return;
        }),
                    guarded);
    }
};

TEST_F(Approval, AStaffPinIsRefusedAndAManagersRunsTheActionWithoutSigningThemIn)
{
    startAt(pinSite());
    guardDiscount();
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    EXPECT_FALSE(dialog()->showsPicker());
    // A valid PIN of too low a level. It gets its own alert instead of "Incorrect pin", and the
    // pad stays open for another try.
    type("2580");
    EXPECT_EQ(answerAlert(), "This PIN doesn't have permission / A manager PIN is required. Please try again.");
    EXPECT_EQ(dialog()->enteredDigits(), "");
    type("4821");
    ASSERT_TRUE(test::waitUntil([&] { return guarded->has_value(); }));
    EXPECT_EQ(*guarded, true);
    EXPECT_EQ(ran, 1);
    // An approval lends the manager's level to one action: Sam is still acting, no login is
    // recorded, and the override event names Mia.
    EXPECT_EQ(container->read(currentStaffIdProvider), "s1");
    EXPECT_TRUE(eventsOf(AuditAction::staffLogin).empty());
    const auto overrides = eventsOf(AuditAction::permissionOverride);
    ASSERT_EQ(overrides.size(), 1u);
    EXPECT_EQ(overrides[0].details.value("overrideStaffId"), "m1");
}

TEST_F(Approval, TheDialogTellsWhoApprovedBeforeItAnswers)
{
    startAt(pinSite());
    std::optional<QString> approver;
    const Answer answer =
        open({.allowCancel = true, .overrideMinLevel = Permissions::manager, .onOverrideStaff = [&](const Staff& staff) {
                  approver = staff.id;
              }});
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    // An approval pad does not offer the forgotten PIN route that the lock pad has.
    EXPECT_EQ(dialog()->findChild<QPushButton*>("pin-forgot"), nullptr);
    type("4821");
    ASSERT_TRUE(test::waitUntil([&] { return answer.done(); }));
    EXPECT_EQ(answer.result(), true);
    EXPECT_EQ(approver, "m1");
}

struct GrantCase {
    const char* label;
    bool requireStaffAuth;
    bool pickStaff;
};
class GrantedAtOnce : public Approval, public testing::WithParamInterface<GrantCase> {};

TEST_P(GrantedAtOnce, WithoutRequireStaffAuthAnApprovalIsGrantedWithoutADialog)
{
    startAt(pinSite(GetParam().requireStaffAuth, GetParam().pickStaff));
    guardDiscount();
    // Checked without waiting: with PINs not required the guard answers before its call returns.
    ASSERT_TRUE(guarded->has_value());
    EXPECT_EQ(*guarded, true);
    // Asks for an administrator, above what the discount needs, to show that the level plays no
    // part here.
    const Answer answer = open({.overrideMinLevel = Permissions::admin});
    ASSERT_TRUE(answer.done());
    EXPECT_EQ(answer.result(), true);
    EXPECT_EQ(dialog(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sites, GrantedAtOnce,
                         testing::Values(GrantCase{"PickStaffOnly", false, true}, GrantCase{"NeitherFlag", false, false}),
                         [](const testing::TestParamInfo<GrantCase>& info) { return info.param.label; });

TEST_F(Approval, WhileTheSiteLoadsARequestWaitsAndIsRefusedAfter15Seconds)
{
    start(std::nullopt, {withPin("m1", "Mia", "4821", Permissions::manager)});
    ASSERT_TRUE(container->read(permissionServiceProvider).siteLoading);
    EXPECT_FALSE(container->read(permissionServiceProvider).can(Capability::applyDiscount));
    // Two requests wait side by side, one through the guard and one made directly to the dialog,
    // and both must keep to the same limit.
    guardDiscount();
    const Answer answer = open({.overrideMinLevel = Permissions::manager});
    clock.advance(14s);
    // Lets anything queued by the clock step run, so that the missing answers mean waiting and not
    // merely unprocessed events.
    QCoreApplication::processEvents();
    EXPECT_FALSE(guarded->has_value());
    EXPECT_FALSE(answer.done());
    // The fifteenth second. Both requests are now refused, the action has not run and no dialog
    // has appeared.
    clock.advance(1s);
    ASSERT_TRUE(test::waitUntil([&] { return guarded->has_value() && answer.done(); }));
    EXPECT_EQ(*guarded, false);
    EXPECT_EQ(answer.result(), false);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(Approval, ASiteArrivingWithinTheWaitAsksForItsApproval)
{
    start(std::nullopt, {withPin("m1", "Mia", "4821", Permissions::manager)});
    guardDiscount();
    clock.advance(5s);
    // Five of the fifteen seconds have passed. The arriving site ends the wait, and because it
    // requires PINs the pad opens instead of the action running at once.
    container->read(testSiteProvider.notifier()).set(pinSite());
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    type("4821");
    ASSERT_TRUE(test::waitUntil([&] { return guarded->has_value(); }));
    EXPECT_EQ(*guarded, true);
    EXPECT_EQ(ran, 1);
}

}  // namespace
