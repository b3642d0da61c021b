/*
 * Drives the account button and its pop-up menu in a provider container and a shown window, with
 * the site, staff list, router, dialogs and audit replaced for the test. start() builds the
 * container from those overrides, sets the current ids, waits for the loads and only then creates
 * the button; press() builds a fresh menu and triggers one row by its title. What a row did is
 * read back from the recorders, the container, the database or the window. The parameterised
 * suites cover the button's face, its colour on the bar and the rows for each kind of site.
 */
#include "layout/account_button.h"
#include "screen_check.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_messenger.h"
#include "common_widgets/snack_bar.h"
#include "core/session/auth_api_client.h"
#include "core/session/auth_providers.h"
#include "core/session/aws_credential_provider.h"
#include "core/session/secure_session_storage.h"
#include "core/session/session_persistence_service.h"
#include "utils/logging_providers.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/theme_controller.h"
#include "core/audit/audit_service.h"
#include "core/session/current_session.h"
#include "core/session/current_staff.h"
#include "core/session/current_staff_id.h"
#include "core/storage/document_database.h"
#include "core/session/loaded_site.h"
#include "core/session/staff_list.h"
#include "core/theme/pos_preset.h"
#include "features/auth/ui/pin_code_dialog.h"
#include "features/pos/data/current_cart_local_repository.h"
#include "features/settings/ui/staff_checkin_dialog.h"
#include "routing/app_route_table.h"
#include "routing/app_router_provider.h"

#include "fake_sign_in_service.h"
#include "recording_audit.h"
#include "run_task.h"
#include "session/session_fixture.h"
#include "tcp_relay.h"

#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Notes who was current when the lock opened, and how it was asked to open.
class ScriptedLock : public PinCodeDialogOpener {
public:
    // The fixture makes the lock before any container exists, so this keeps a reference to the
    // fixture's pointer, not a copy. start() fills that pointer later; a copy would stay null.
    explicit ScriptedLock(ProviderContainer*& container) : m_container(container) {}
    QCoro::Task<std::optional<bool>> open(QWidget*, PinCodeOptions options) override
    {
        staffWhenOpened = m_container->read(currentStaffIdProvider);
        asked.push_back(std::move(options));
        co_return true;
    }
    std::vector<PinCodeOptions> asked;
    std::optional<QString> staffWhenOpened;

private:
    ProviderContainer*& m_container;
};

// Records the window it was given and whether a staff member came with it, then finishes at once.
// With failWith set it throws instead, after recording, so the error reaches whoever awaits the
// task.
class RecordingCheckin : public StaffCheckinDialogOpener {
public:
    QCoro::Task<void> open(QWidget* context, std::optional<Staff> staff) override
    {
        contexts.push_back(context);
        passedStaff = staff.has_value();
        if (failWith)
            throw std::runtime_error(failWith->toStdString());
        co_return;
    }
    std::vector<QWidget*> contexts;
    bool passedStaff = false;
    std::optional<QString> failWith;
};

// The site is taken by value, so the coroutine owns it and no variable of the caller has to
// outlive the task.
QCoro::Task<std::optional<Site>> giveSite(std::optional<Site> site)
{
    co_return site;
}
QCoro::Task<QList<Staff>> giveStaff(QList<Staff> staff)
{
    co_return staff;
}

Site siteWith(bool requireStaffAuth, bool pickStaff)
{
    Site site;
    site.id = "s1";
    site.accountId = "a1";
    site.requireStaffAuth = requireStaffAuth;
    site.pickStaff = pickStaff;
    return site;
}

// Initials stay empty unless given, so most face cases must derive the letters from the name.
Staff member(QString id, QString name, QString initials = {})
{
    return Staff{.id = std::move(id), .pinHash = QStringLiteral("h"), .name = std::move(name),
                 .initials = std::move(initials), .permissions = {Permissions::staff}};
}

// The order of the members matters. The folder outlives the database file in it, `live` exists
// before the lock that refers to it, and the window is destroyed before the container, taking with
// it the button that was built on that container.
class AccountButtonTest : public testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(dir.filePath("brelvo-local.db"));
    ProviderContainer* live = nullptr;
    std::shared_ptr<ScriptedLock> lock = std::make_shared<ScriptedLock>(live);
    std::shared_ptr<RecordingCheckin> checkin = std::make_shared<RecordingCheckin>();
    std::shared_ptr<test::RecordingAudit> audit = std::make_shared<test::RecordingAudit>();
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    // Owned by the window as its Qt child; null until start() has run.
    AccountButton* button = nullptr;
    // Read anew each time the site provider is computed, so a test can change it and invalidate
    // the provider to see another site.
    std::optional<Site> siteNow;

    // Comes before press() or any look at the button. Without a site the current site id is left
    // unset, and without a staffId nobody is current. `more` brings overrides for providers that
    // the fixed list below doesn't cover.
    void start(std::optional<Site> site, QList<Staff> staff = {}, std::optional<QString> staffId = {},
               std::vector<Override> more = {})
    {
        DocumentDatabase& db = *database;
        siteNow = site;
        std::vector<Override> overrides{
            currentSiteProvider.overrideWith([this](Ref&) { return giveSite(siteNow); }),
            staffListFutureProvider.overrideWith([staff](Ref&) { return giveStaff(staff); }),
            currentCartLocalRepositoryProvider.overrideWith(
                [&db](Ref&) { return std::make_unique<CurrentCartLocalRepository>(db); }),
            appRouterProvider.overrideWith([](Ref&) {
                // The application's own routes, but with a redirect that lets every location
                // stand, so where the router ends up depends on the pressed row alone.
                return std::make_unique<Router>(appRouteTable(), [](const RouteLocation&) { return Redirect::stay(); },
                                                showScreen("NotFound"));
            }),
            pinCodeDialogProvider.overrideWithValue(std::static_pointer_cast<PinCodeDialogOpener>(lock)),
            staffCheckinDialogProvider.overrideWithValue(std::static_pointer_cast<StaffCheckinDialogOpener>(checkin)),
            auditServiceProvider.overrideWithValue(std::static_pointer_cast<AuditService>(audit)),
        };
        overrides.insert(overrides.end(), more.begin(), more.end());
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // Must be set before a row can open the lock, which reads the current staff id through
        // this pointer.
        live = container.get();
        container->read(currentUserIdProvider.notifier()).set(QString("u1"));
        if (site)
            container->read(currentSiteIdProvider.notifier()).set(site->id);
        container->read(currentStaffIdProvider.notifier()).set(staffId);
        // Site and staff load asynchronously, and the tests look at the face and the rows straight
        // after start(). Waiting here keeps them from seeing a half-loaded state.
        ASSERT_TRUE(test::waitUntil([&] {
            return !container->read(currentSiteProvider).isLoading() && !container->read(currentStaffStreamProvider).isLoading();
        }));
        button = new AccountButton(*container, &window);
        window.show();
    }

    // The row as the pop-up offers it, pressed.
    void press(const QString& title)
    {
        // Built for this one press, so the rows fit the state of the moment. The menu is never
        // shown, so no pop-up waits for input, and it is gone when press() returns.
        std::unique_ptr<QMenu> menu(button->buildMenu(&window));
        for (QAction* row : menu->actions()) {
            if (row->text() == title) {
                row->trigger();
                // Lets queued work run while the menu still exists. Work that takes longer is
                // awaited by the test itself, as in the change of site.
                QCoreApplication::processEvents();
                return;
            }
        }
        FAIL() << "no row " << title.toStdString();
    }
    // Hidden dialogs are passed over, since a closed one can remain a child of the window until it
    // is deleted. Gives null when none is open, so callers assert on the result first.
    AlertDialog* openAlert() const
    {
        for (AlertDialog* alert : window.findChildren<AlertDialog*>()) {
            if (alert->isVisible())
                return alert;
        }
        return nullptr;
    }
};

// One look of the button's face. An empty `shown` means that there are no initials, the case in
// which the person icon stands in.
struct FaceCase {
    const char* label;
    std::optional<Staff> staff;   // the site's one member, current unless `signedInAs` says
    std::optional<QString> shown;
    std::optional<QString> signedInAs = std::nullopt;
};

class AccountFace : public AccountButtonTest, public testing::WithParamInterface<FaceCase> {};

TEST_P(AccountFace, ShowsTheInitialsOrThePersonIcon)
{
    const FaceCase& c = GetParam();
    QList<Staff> staff;
    if (c.staff)
        staff.push_back(*c.staff);
    // An explicit id wins over the member's own: with Mia in the list and signedInAs "gone" the
    // current id is "gone", with Mia alone it is "m", and with neither nobody is current.
    start(siteWith(false, false), staff, c.signedInAs ? c.signedInAs : c.staff ? std::optional(c.staff->id) : std::nullopt);
    EXPECT_EQ(button->initials(), c.shown);
    EXPECT_EQ(button->toolTip(), "User actions");
}

// The letters are the upper-cased first ones of the first two words, so "jo van dyke" gives "JV"
// and not "JD". Extra blanks don't count as words: "  mia   tane " still gives "MT".
INSTANTIATE_TEST_SUITE_P(
    Staff, AccountFace,
    testing::Values(FaceCase{"TwoWords", member("m", "Mia Tane"), "MT"}, FaceCase{"OneWord", member("c", "Cher"), "C"},
                    FaceCase{"Stored", member("a", "Ana Bell", "AB"), "AB"},
                    FaceCase{"OnlyTheFirstTwoWords", member("j", "jo van dyke"), "JV"},
                    FaceCase{"StrayBlanks", member("t", "  mia   tane "), "MT"},
                    FaceCase{"NoNameNorInitials", member("u", ""), std::nullopt},
                    FaceCase{"NoStaffMember", std::nullopt, std::nullopt},
                    FaceCase{"IdNotInTheList", member("m", "Mia Tane"), std::nullopt, QString("gone")}),
    [](const testing::TestParamInfo<FaceCase>& info) { return info.param.label; });

// The fields are filled from the weakest to the strongest, so each step shows the newly set one
// taking over from the one before.
TEST(StaffEntryName, NameThenInitialsThenUsername)
{
    StaffEntry entry{"s1", "", true, true, {}};
    entry.username = "mtane";
    EXPECT_EQ(entry.displayName(), "mtane");
    entry.initials = "MT";
    EXPECT_EQ(entry.displayName(), "MT");
    entry.name = "Mia Tane";
    EXPECT_EQ(entry.displayName(), "Mia Tane");
}

struct BarCase {
    const char* preset;
    bool darkBar;
};

class AccountFaceColour : public AccountButtonTest, public testing::WithParamInterface<BarCase> {};

// The face is drawn over the bar's own colour, as on an app bar.
TEST_P(AccountFaceColour, AccentOnALightBarAndAQuarterOfTheInkOnADarkOne)
{
    const PosTokensPtr tokens = presetFor(GetParam().preset, false).tokens();
    // A bar counts as dark here when its colour differs from the canvas. Checking it first stops
    // the test if a preset changes kind, before the wrong expected colour is compared.
    ASSERT_EQ(tokens->bar != tokens->canvas, GetParam().darkBar);
    // Attached before start(), so the tokens are already in place when the button is created
    // inside the window.
    PosTokensContext::attach(&window, tokens);
    start(siteWith(false, false), {member("m", "Mia Tane")}, QString("m"));

    QImage face(button->size(), QImage::Format_ARGB32);
    face.fill(tokens->bar);
    // DrawChildren alone leaves out the widget's own background, so the bar colour filled in above
    // stays visible beneath the translucent face.
    button->render(&face, QPoint(), QRegion(), QWidget::DrawChildren);
    QColor expected = tokens->accentOnBar();
    if (GetParam().darkBar) {
        const QColor& ink = tokens->barInk;
        const QColor& bar = tokens->bar;
        // Each channel is three quarters bar and one quarter ink: a bar at 0.2 under an ink at 1.0
        // gives 0.15 + 0.25 = 0.40.
        expected = QColor::fromRgbF(bar.redF() * 0.75 + ink.redF() * 0.25, bar.greenF() * 0.75 + ink.greenF() * 0.25,
                                    bar.blueF() * 0.75 + ink.blueF() * 0.25);
    }
    // Inside the circle, above the letters.
    const QColor shown = face.pixelColor(AccountButton::kSize / 2, AccountButton::kSize / 2 - AccountButton::kFace / 2 + 3);
    // Two steps out of 255 leave room for rounding when the colours are blended.
    EXPECT_NEAR(shown.red(), expected.red(), 2);
    EXPECT_NEAR(shown.green(), expected.green(), 2);
    EXPECT_NEAR(shown.blue(), expected.blue(), 2);
    // Saving an image doesn't create missing folders. The enlarged picture is for looking at; its
    // saving isn't checked.
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    face.scaled(face.size() * 4).save((BRELVO_ARTIFACTS_DIR + "/account_button_%1.png").arg(GetParam().preset));
}

INSTANTIATE_TEST_SUITE_P(Bars, AccountFaceColour, testing::Values(BarCase{"paper", true}, BarCase{"linen", false}),
                         [](const testing::TestParamInfo<BarCase>& info) { return std::string(info.param.preset); });

// `rows` is the length of the whole menu, with "Lock now" included where it is offered.
struct RowsCase {
    const char* label;
    std::optional<Site> site;
    QString first;
    int rows;
};

class AccountRows : public AccountButtonTest, public testing::WithParamInterface<RowsCase> {};

TEST_P(AccountRows, LockNowLeadsOnlyWhereStaffIdentifyThemselves)
{
    ThemeController theme;   // the rows' height is the theme's
    theme.install(buildPosTheme(presetFor("paper", false).tokens()));
    start(GetParam().site);
    std::unique_ptr<QMenu> menu(button->buildMenu(&window));
    const QList<QAction*> rows = menu->actions();
    ASSERT_EQ(rows.size(), GetParam().rows);
    EXPECT_EQ(rows.front()->text(), GetParam().first);
    EXPECT_EQ(rows.back()->text(), "Sign out");
    // The menu hasn't been shown, so it is sized here before the geometry of its rows is asked
    // for.
    menu->adjustSize();
    for (QAction* row : rows) {
        EXPECT_FALSE(row->icon().isNull()) << row->text().toStdString();
        EXPECT_EQ(menu->actionGeometry(row).height(), AccountButton::kRowHeight) << row->text().toStdString();
    }
    const QImage shot = brelvo::test::expectScreenshot(*menu, QStringLiteral("account_menu_%1").arg(GetParam().label));
    // What it shows: each row's icon in the ink, in the row's leading 56 pixels.
    const QColor ink = presetFor("paper", false).tokens()->ink;
    // An icon that isn't null could still be painted invisibly, so pixels are counted. Only exact
    // matches with the ink count, which leaves out softened edges; more than 10 of them must
    // remain.
    for (QAction* row : rows) {
        const QRect lead = menu->actionGeometry(row);
        int inked = 0;
        for (int y = lead.top(); y <= lead.bottom(); ++y) {
            for (int x = lead.left(); x < lead.left() + 56; ++x)
                inked += shot.pixelColor(x, y).rgb() == ink.rgb() ? 1 : 0;
        }
        EXPECT_GT(inked, 10) << row->text().toStdString() << " shows no icon";
    }
}

// Either flag alone is enough to add "Lock now" and take the menu from four rows to five. Having
// no site counts like having neither flag.
INSTANTIATE_TEST_SUITE_P(
    Sites, AccountRows,
    testing::Values(RowsCase{"NoSite", std::nullopt, "Check-in/out", 4},
                    RowsCase{"NeitherPinNorPick", siteWith(false, false), "Check-in/out", 4},
                    RowsCase{"Pin", siteWith(true, false), "Lock now", 5},
                    RowsCase{"Pick", siteWith(false, true), "Lock now", 5}),
    [](const testing::TestParamInfo<RowsCase>& info) { return info.param.label; });

TEST_F(AccountButtonTest, TheRowsFollowTheSiteAtTheMomentThePopUpOpens)
{
    start(siteWith(false, false));
    EXPECT_EQ(button->rows().front().action, AccountAction::checkInOut);
    siteNow = siteWith(true, false);
    // Makes the provider compute again and pick up the changed siteNow. The wait below asks for
    // the new flag itself, because a loaded site alone could still be the old one.
    container->invalidate(currentSiteProvider);
    ASSERT_TRUE(test::waitUntil([&] {
        const std::optional<Site> site = loadedSite(container->read(currentSiteProvider));
        return site && site->requireStaffAuth;
    }));
    EXPECT_EQ(button->rows().front().action, AccountAction::lockNow);
}

TEST_F(AccountButtonTest, LockNowSignsTheMemberOutWithAnAuditEntryBeforeTheLockOpens)
{
    start(siteWith(true, false), {member("m", "Mia Tane")}, QString("m"));
    press("Lock now");
    EXPECT_EQ(container->read(currentStaffIdProvider), std::nullopt);
    // staffWhenOpened also starts out empty, so the next check means something only once it is
    // known that the lock was opened.
    ASSERT_EQ(lock->asked.size(), 1u);
    EXPECT_EQ(lock->staffWhenOpened, std::nullopt);
    EXPECT_TRUE(lock->asked[0].lock);
    EXPECT_TRUE(lock->asked[0].byRequest);
    EXPECT_EQ(lock->asked[0].debugCallerInfo, "HomeAppBar.lockNow");
    ASSERT_EQ(audit->events.size(), 1u);
    EXPECT_EQ(audit->events[0].action, AuditAction::staffLogout);
    // The entry still names Mia although the current staff id is already cleared, so her details
    // have to be taken before the sign-out.
    EXPECT_EQ(audit->events[0].details, (QJsonObject{{"staffId", "m"}, {"staffName", "Mia Tane"}, {"reason", "manual"}}));
}

TEST_F(AccountButtonTest, CheckInOutOpensTheCheckInDialogOverTheWindow)
{
    start(siteWith(false, false), {member("m", "Mia Tane")}, QString("m"));
    press("Check-in/out");
    ASSERT_EQ(checkin->contexts.size(), 1u);
    EXPECT_EQ(checkin->contexts[0], &window);
    // Mia is current, yet the row hands no member to the dialog.
    EXPECT_FALSE(checkin->passedStaff);
}

TEST_F(AccountButtonTest, AFailingActionIsShownNotLost)
{
    start(siteWith(false, false));
    checkin->failWith = "Clock times could not be read";
    press("Check-in/out");
    AlertDialog* alert = openAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), "Error");
    QStringList texts;
    for (QLabel* label : alert->findChildren<QLabel*>())
        texts << label->text();
    // The texts of all labels are joined, so the test doesn't depend on which of them carries the
    // message.
    EXPECT_TRUE(texts.join('\n').contains("Clock times could not be read")) << texts.join('\n').toStdString();
    // Turns null when the dialog is deleted, so the wait below proves that it is gone and not
    // merely hidden.
    QPointer<AlertDialog> closing = alert;
    alert->defaultButton()->click();
    EXPECT_TRUE(test::waitUntil([&] { return closing.isNull(); }));
}

TEST_F(AccountButtonTest, ChangeSiteDropsTheCartBeforeTheSite)
{
    database->put(mainStore, "cart", QJsonObject{{"id", "c1"}});
    start(siteWith(false, false));
    std::optional<bool> cartThereWhenSiteCleared;
    // Looks into the database at the very moment the site id becomes empty; checking after the
    // press would only show the end state, not the order.
    auto subscription = container->listen(currentSiteIdProvider, [&](const std::optional<QString>& siteId) {
        if (!siteId)
            cartThereWhenSiteCleared = database->get(mainStore, "cart").has_value();
    });
    press("Change site");
    ASSERT_TRUE(test::waitUntil([&] { return !container->read(currentSiteIdProvider); }));
    // Compared with false, not just tested for being unset: if the listener never ran, the
    // optional is empty and the check fails too.
    EXPECT_EQ(cartThereWhenSiteCleared, false);
}

TEST_F(AccountButtonTest, MyAccountOpensTheAccountPage)
{
    start(siteWith(false, false));
    press("My account");
    EXPECT_EQ(container->read(appRouterProvider).location(), "/account");
}

TEST_F(AccountButtonTest, SignOutAnsweredCancelKeepsTheUserSignedIn)
{
    start(siteWith(false, false));
    press("Sign out");
    AlertDialog* question = openAlert();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->windowTitle(), "Are you sure?");
    // Pressing the row only asks the question. After the cancel, the user id that start() set must
    // still be there.
    question->cancelButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(container->read(currentUserIdProvider), "u1");
}

// The sign-in service cut as the user signs out: signed out all the same, and the window says the
// session could not be forgotten everywhere, after the menu has gone.
TEST_F(AccountButtonTest, ASignOutThatCouldNotFinishSaysSoOverTheWindow)
{
    test::SessionDevice device;
    test::FakeSignInService service{device.clock};
    service.addUser("sam@harbourcafe.nz", "Kereru-Flat-White-81");
    test::TcpRelay wire(QStringLiteral("127.0.0.1"), static_cast<quint16>(QUrl(service.baseAddress()).port()));
    // The client reaches the service through the relay, so cutting the relay makes later calls
    // fail while the service itself keeps running.
    AuthApiClient api(wire.urlFor(QUrl(service.baseAddress())).toString());
    MemorySessionStorage storage;
    // Provider and service share the device's clock, so both judge the session's lifetime by the
    // same time.
    AwsCredentialProvider provider(api, storage, device.clock);
    const auto login = test::runTask(api.login("sam@harbourcafe.nz", "Kereru-Flat-White-81", true));
    ASSERT_TRUE(login.isOk());
    test::runTask(provider.seed(login.value().session));
    start(siteWith(false, false), {}, {},
          {awsCredentialProviderProvider.overrideWithValue(test::lent(&provider)),
           devicePreferencesProvider.overrideWithValue(test::lent(&device.preferences)),
           sessionPersistenceServiceProvider.overrideWithValue(test::lent(&device.persistence)),
           debugLoggerProvider.overrideWithValue(test::lent(&device.logger))});
    // Gives the messenger this window, where the snack bar is looked for below.
    appMessengerKey.install(&window);
    // Cut only now, because the sign-in above needed the service.
    wire.cut();

    press("Sign out");
    AlertDialog* question = openAlert();
    ASSERT_NE(question, nullptr);
    question->defaultButton()->click();
    // Gives the text of the visible snack bar, or an empty string while there is none, which is
    // what the wait tests for.
    const auto shown = [&] {
        for (SnackBar* bar : window.findChildren<SnackBar*>())
            if (bar->isVisible())
                return bar->text();
        return QString();
    };
    EXPECT_TRUE(test::waitUntil([&] { return !shown().isEmpty(); }));
    EXPECT_TRUE(shown().startsWith("Signed out, but this computer could not forget the session: ")) << shown().toStdString();
    // The failure at the service doesn't hold back the local part: the user id and the stored
    // session are both gone.
    EXPECT_EQ(container->read(currentUserIdProvider), std::nullopt);
    EXPECT_FALSE(storage.stored().has_value());
    // The key outlives this test but the window doesn't, so it must let go of the window here.
    appMessengerKey.install(nullptr);
}

}  // namespace
}  // namespace brelvo
