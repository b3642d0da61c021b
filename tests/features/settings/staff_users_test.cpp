// Staff users: the edit controller against DynamoDB Local (ids, dates and PIN hashes kept, the
// roster switch offline), the level rules with their audit events, new PINs from the injected
// source, the roster draft, the lockout warning, and the check-in dialog's note.

#include "dynamo_table.h"
#include "fake_clock.h"
#include "http_relay.h"
#include "local_cloud.h"
#include "recording_audit.h"
#include "run_task.h"
#include "screen_check.h"
#include "tcp_relay.h"
#include "wheel_input.h"

#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/theme_controller.h"
#include "common_widgets/wheel_guard.h"
#include "core/permissions/permission_providers.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_staff_id.h"
#include "core/storage/document_database.h"
#include "core/sync/local_event_log.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/settings/data/staff_list_providers.h"
#include "features/settings/data/staff_pay_repository.h"
#include "features/settings/data/staff_time_sync_repository.h"
#include "features/settings/model/staff_roster_draft.h"
#include "features/settings/services/staff_clock_service.h"
#include "features/settings/services/staff_edit_controller.h"
#include "features/settings/services/staff_level_gate.h"
#include "features/settings/services/staff_pins.h"
#include "features/settings/ui/staff/lockout_warning.h"
#include "features/settings/ui/staff/permissions_settings_page.h"
#include "features/settings/ui/staff/set_pin_dialog.h"
#include "features/settings/ui/staff/staff_roster_section.h"
#include "features/settings/ui/staff/users_page.h"
#include "features/settings/ui/staff_checkin_dialog.h"
#include "layout/account_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace staff_users_test_cases {

// Wraps a string the way DynamoDB's JSON expects it, for keys and query values sent to the table
// directly.
QJsonObject text(const QString& value)
{
    return {{"S", value}};
}

// The timestamp is fixed so that a test can compare the stored date with it. The PIN is given in
// clear and create hashes it with the id, so the same PIN yields another hash under another id.
Staff memberNamed(const QString& id, const QString& username, std::optional<QString> pin = std::nullopt,
                  QList<Permissions> levels = {})
{
    return Staff::create(StaffFields{.username = username, .id = id, .timestamp = QStringLiteral("2026-03-01T09:00:00.000+13:00"),
                                     .pin = std::move(pin), .permissions = std::move(levels)});
}

// Site s1's staff on DynamoDB Local behind a line the test can cut, the device copy in a database
// of the test's own, and a container whose permissions, audit and PIN source the test sets.
class StaffUsers : public testing::Test {
protected:
    // Number and date texts such as "27.5" and "05 Jan 2027" are compared literally, so the
    // default locale must not come from the machine.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override
    {
        // Dialogs left open by a test were built from the container, so they are deleted before it
        // goes. This also keeps them from being found by the next test's search for top-level
        // windows.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top))
                delete dialog;
        container.reset();
    }

    // Builds the container and selects site s1; nothing else in the fixture works before it. A
    // second call in one test replaces the container, and with it whatever was set in the old one.
    // The random source must be replaced before the call, because its override takes the pointer
    // held at that moment.
    void open(PermissionService permissions = {}, std::optional<Site> site = std::nullopt)
    {
        const QString name = table.name();
        // The clock is a member of the fixture, so the shared pointer made for it has a deleter
        // that does nothing; dropping the pointer must not free the member.
        std::vector<Override> overrides{
            clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
            staffLocalRepositoryProvider.overrideWithValue(local),
            localEventLogProvider.overrideWithValue(log),
            staffRemoteRepositoryProvider.overrideWith([this, name](Ref& ref) {
                // The container is captured by reference so that the repository can ask for the
                // current site whenever it needs it.
                ProviderContainer& owner = ref.container();
                // A test's own endpoint takes the place of the wire here. With staffEndpoint set,
                // cutting the wire no longer affects this repository. The value is read when the
                // provider builds the repository, so it has to be set before that.
                const QUrl endpoint = staffEndpoint.value_or(wire.urlFor(table.endpoint()));
                return std::make_unique<StaffRemoteRepository>(
                    DecimalDocumentClient(test::localDynamoClient(endpoint, "BRELVOTEST", {}, 3s)),
                    [name] { return name; }, [&owner] { return owner.read(currentSiteIdProvider); }, clock);
            }),
            staffPayRatesProvider.overrideWith([this](Ref&) -> QCoro::Task<QMap<QString, StaffPay>> {
                QMap<QString, StaffPay> copy = payRates;   // a copy: the member is read again on each load
                co_return copy;
            }),
            staffTimeSyncRepositoryProvider.overrideWith([this](Ref& ref) {
                return std::make_unique<StaffTimeSyncRepository>(ref.container(), database.get());
            }),
            staffTimeRefreshRemoteProvider.overrideWith([this, name](Ref& ref) {
                // The staff repository used for refreshing times goes over the wire in every case;
                // staffEndpoint does not redirect it.
                ProviderContainer& owner = ref.container();
                return std::make_unique<StaffRemoteRepository>(
                    DecimalDocumentClient(test::localDynamoClient(wire.urlFor(table.endpoint()), "BRELVOTEST", {}, 3s)),
                    [name] { return name; }, [&owner] { return owner.read(currentSiteIdProvider); }, clock);
            }),
            permissionServiceProvider.overrideWithValue(std::make_shared<PermissionService>(permissions)),
            auditServiceProvider.overrideWithValue(std::static_pointer_cast<AuditService>(audit)),
            staffPinRandomProvider.overrideWithValue(std::static_pointer_cast<RandomSource>(random)),
            currentSiteProvider.overrideWith([site](Ref&) -> QCoro::Task<std::optional<Site>> { co_return site; })};
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // Set on the new container after each build, since the repositories read the site from it.
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    }
    StaffEditController& controller() { return container->read(staffEditControllerProvider); }
    StaffRemoteRepository& remote() { return container->read(staffRemoteRepositoryProvider); }
    // Fetches the raw item straight from the table, past the repository and the wire, so a test
    // can look at what is really stored. The consistent read makes a write that has just finished
    // visible. A missing item comes back as an empty object.
    QJsonObject stored(const QString& id) const
    {
        return test::dynamoCall("GetItem", {{"TableName", table.name()},
                                            {"ConsistentRead", true},
                                            {"Key", QJsonObject{{"pk", text("SITE#s1")}, {"sk", text("STAFF#" + id)}}}})
            .value("Item")
            .toObject();
    }
    // Waits for the staff list to finish loading and returns it. Tests also call it before they
    // build a page, so that the list is already there.
    QList<Staff> settledList()
    {
        // Held until the return so that the list provider keeps a listener while it loads.
        const auto held = container->listen(staffListFutureProvider, [](const auto&) {});
        EXPECT_TRUE(test::waitUntil([&] { return !container->read(staffListFutureProvider).isLoading(); }));
        return container->read(staffListFutureProvider).value();
    }
    // Fills an edit with the member's present values, turning unset texts into empty ones. PIN,
    // levels and the rest are not set, so a test adds just the change it is about.
    static StaffEdit editOf(const Staff& member)
    {
        return StaffEdit{.staff = member,
                         .username = member.username,
                         .name = member.name.value_or(QString()),
                         .initials = member.initials.value_or(QString()),
                         .email = member.email.value_or(QString()),
                         .phone = member.phone.value_or(QString()),
                         .enabled = member.enabled};
    }

    // The visible alert over any window, none when there is none.
    static AlertDialog* shownAlert()
    {
        // An alert can be a window itself or a child of one, so both are looked at. Hidden ones
        // are passed over, because a closed dialog may exist until the event loop deletes it.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* itself = qobject_cast<AlertDialog*>(top); itself && itself->isVisible())
                return itself;
            for (AlertDialog* found : top->findChildren<AlertDialog*>())
                if (found->isVisible())
                    return found;
        }
        return nullptr;
    }
    // Finds a visible widget by its object name, as a top-level window or below one, and returns
    // null when there is none. Tests therefore use it both to wait for a dialog to open and to
    // wait for it to close.
    template <typename W = QDialog>
    static W* shownDialog(const QString& key)
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* itself = qobject_cast<W*>(top); itself && itself->objectName() == key && itself->isVisible())
                return itself;
            for (W* found : top->findChildren<W*>(key))
                if (found->isVisible())
                    return found;
        }
        return nullptr;
    }
    // Collects labels first and buttons after them, so the list does not follow the order on
    // screen; check it for contents, not for positions.
    static QStringList textsOf(QWidget* root)
    {
        QStringList texts;
        // Visibility is judged relative to the root, so a text counts even if the root itself is
        // not shown, while texts in hidden parts are left out.
        for (QLabel* label : root->findChildren<QLabel*>())
            if (label->isVisibleTo(root))
                texts << label->text();
        // Buttons without a text, such as those that show only an icon, would add empty entries
        // and are skipped.
        for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
            if (button->isVisibleTo(root) && !button->text().isEmpty())
                texts << button->text();
        return texts;
    }

    // Unset, staff requests go over the wire; set, they go to this address instead.
    std::optional<QUrl> staffEndpoint;
    // Stands behind the pay rates provider, so a test can fill it after open and the next load
    // picks it up.
    QMap<QString, StaffPay> payRates;
    // The order of these members matters. The wire asks the table for its endpoint, the database
    // needs the directory, and the local repository and the log need the database and the clock.
    // The container is last, so it is destroyed before anything it refers to.
    test::TestTable table;
    test::TcpRelay wire{table.endpoint().host(), static_cast<quint16>(table.endpoint().port())};
    QTemporaryDir directory;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("local.db"));
    test::FakeClock clock;
    std::shared_ptr<StaffLocalRepository> local = std::make_shared<StaffLocalRepository>(*database, clock);
    std::shared_ptr<LocalEventLog> log = std::make_shared<LocalEventLog>(*database, clock);
    std::shared_ptr<test::RecordingAudit> audit = std::make_shared<test::RecordingAudit>();
    // The script is empty at first; a test that draws PINs puts in a source with draws of its own.
    std::shared_ptr<test::ScriptedRandomSource> random = std::make_shared<test::ScriptedRandomSource>(std::vector<quint32>{});
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(StaffUsers, AnEditKeepsIdDateAndPinHashWhileAnAddMakesANewMember)
{
    open();
    const Staff sam = memberNamed("st1", "sam", QStringLiteral("4821"));
    test::runTask(remote().upsertStaff(sam));
    // Read before the edit for the comparison below. The assertion that follows it matters, since
    // two missing hashes would also be equal.
    const QString hash = stored("st1").value("pinHash").toObject().value("S").toString();
    ASSERT_FALSE(hash.isEmpty());

    // The edit carries no new PIN, so the hash must come through untouched. The spaces around the
    // name are there to be trimmed.
    StaffEdit rename = editOf(sam);
    rename.name = QStringLiteral("  Sam Carter ");
    rename.phone = QString();   // an empty text stays an empty text
    const std::optional<Staff> saved = test::runTask(controller().upsertStaff(rename));
    ASSERT_TRUE(saved);
    const QJsonObject item = stored("st1");
    // An upsert writes the member again, so hash and creation date have to be carried over from
    // the existing one or they would be lost.
    EXPECT_EQ(item.value("pinHash").toObject().value("S").toString(), hash);
    EXPECT_EQ(item.value("date").toObject().value("S").toString(), sam.timestamp);
    EXPECT_EQ(saved->name, std::optional<QString>("Sam Carter"));
    EXPECT_TRUE(saved->pinMatches("4821"));
    EXPECT_EQ(controller().state().status, StaffEditController::Status::done);

    // There is no member in this edit, and that is what makes the controller treat it as an add.
    StaffEdit added{.username = QStringLiteral("kiri"), .initials = QStringLiteral("KT"), .pin = QStringLiteral("7310"), .enabled = true};
    const std::optional<Staff> kiri = test::runTask(controller().upsertStaff(added));
    ASSERT_TRUE(kiri);
    EXPECT_NE(kiri->id, sam.id);
    // The new id is generated and 14 characters long; nothing in the edit supplies it.
    EXPECT_EQ(kiri->id.size(), 14);
    EXPECT_TRUE(stored(kiri->id).contains("pinHash"));
    // The PIN was typed in clear, but only its hash may reach the table.
    EXPECT_FALSE(stored(kiri->id).contains("pin"));
    EXPECT_TRUE(controller().isUsernameUnique(sam, "sam"));   // keeps its own name
}

TEST_F(StaffUsers, TheRosterSwitchAnswersFalseOfflineAndOnlineWritesTheCloudAndTheDeviceCopy)
{
    open();
    const Staff sam = memberNamed("st1", "sam");
    test::runTask(remote().upsertStaff(sam));
    // The device copy is filled separately so that the switch has a local member to change and
    // first() below has something to return.
    local->setStaff("s1", {sam});

    // From here on the repository cannot reach the table.
    wire.cut();
    // Being offline shows as a false result, not as an exception. The longer limit leaves the
    // client time to give up.
    EXPECT_FALSE(test::runTask(controller().setOnRoster(sam, false), 20s));
    // The device copy must not run ahead of the cloud: a write that failed there leaves the local
    // member on the roster.
    EXPECT_TRUE(local->fetchStaff("s1").first().onRoster);
    EXPECT_FALSE(stored("st1").value("onRoster").toObject().contains("BOOL")
                 && !stored("st1").value("onRoster").toObject().value("BOOL").toBool());

    // The same call succeeds once the line is back, so the earlier failure leaves nothing behind
    // that blocks it.
    wire.restore();
    EXPECT_TRUE(test::runTask(controller().setOnRoster(sam, false), 20s));
    // Both places are checked, because a change made in only one of them would bring back the old
    // value or show it on this device.
    EXPECT_FALSE(local->fetchStaff("s1").first().onRoster);
    EXPECT_FALSE(test::runTask(remote().fetchStaff("st1"))->onRoster);
}

TEST_F(StaffUsers, AStaffWriteThatFailsLeavesItsReasonInTheState)
{
    open();
    wire.cut();
    // The caller gets an empty result and no exception; the reason is kept in the controller's
    // state for whoever shows it.
    const std::optional<Staff> saved = test::runTask(controller().upsertStaff(StaffEdit{.username = "sam", .initials = "S"}), 20s);
    EXPECT_FALSE(saved);
    EXPECT_EQ(controller().state().status, StaffEditController::Status::failed);
    EXPECT_TRUE(controller().state().error);
}

TEST(StaffLevelRules, WhoMayGiveWhichLevelAndMoveWhichBar)
{
    // The editor's staffId is compared with the member's id to tell a change to one's own level
    // from a change to another's.
    const StaffEditor manager{.level = Permissions::manager, .staffId = QStringLiteral("me")};
    // Exempt outweighs the level: this editor is only staff and may still give superadmin.
    const StaffEditor operatorUser{.exempt = true, .level = Permissions::staff};
    const QString upToManager = QStringLiteral("You can only give levels up to your own (Manager).");
    // An empty member stands for one being added, and an empty refusal means that the change is
    // allowed.
    struct Case {
        const char* name;
        StaffEditor editor;
        bool enforced;
        std::optional<QString> member;
        Permissions stored;
        Permissions wanted;
        std::optional<QString> refusal;
    };
    // A manager may give manager but not admin, so the limit includes one's own level. In "own
    // level up" the editor counts as admin and admin would be within reach; it is refused only
    // because the member is the editor, stored as manager. With enforcement off this rule refuses
    // nothing; the controller adds the password check tested further down.
    const Case cases[] = {
        {"another to admin", manager, true, QStringLiteral("st2"), Permissions::staff, Permissions::admin, upToManager},
        {"a new member as admin", manager, true, std::nullopt, Permissions::staff, Permissions::admin, upToManager},
        {"another to manager", manager, true, QStringLiteral("st2"), Permissions::staff, Permissions::manager, std::nullopt},
        {"own level up", StaffEditor{.level = Permissions::admin, .staffId = QStringLiteral("me")}, true,
         QStringLiteral("me"), Permissions::manager, Permissions::admin, QStringLiteral("You cannot raise your own level.")},
        {"own level down", manager, true, QStringLiteral("me"), Permissions::manager, Permissions::staff, std::nullopt},
        {"no PINs asked", manager, false, QStringLiteral("st2"), Permissions::staff, Permissions::admin, std::nullopt},
        {"operator", operatorUser, true, QStringLiteral("st2"), Permissions::staff, Permissions::superadmin, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(staffLevelRefusal(c.editor, c.enforced, c.member, c.stored, c.wanted), c.refusal) << c.name;

    // Pay rates sit at admin until lowered: a manager may not lower them, nor raise a bar past themselves.
    EXPECT_EQ(barLevelRefusal(manager, true, shownBarLevel(Capability::viewPayRates, {}), Permissions::manager), upToManager);
    // Raising a bar is limited by its new level: from staff to admin goes past a manager, while
    // the next case stops at manager and passes.
    EXPECT_EQ(barLevelRefusal(manager, true, Permissions::staff, Permissions::admin), upToManager);
    EXPECT_EQ(barLevelRefusal(manager, true, Permissions::staff, Permissions::manager), std::nullopt);
    // An exempt editor may also lower a bar that stands above their level.
    EXPECT_EQ(barLevelRefusal(operatorUser, true, Permissions::admin, Permissions::staff), std::nullopt);
}

TEST_F(StaffUsers, AManagerCannotMakeAnAdminUnlessLetInByTheAccountPasswordAndEachLevelChangeIsAudited)
{
    open(PermissionService{.level = Permissions::manager, .enforced = true});
    // Names the person who is signed in. It differs from st2, so the change counts as one to
    // another member.
    container->read(currentStaffIdProvider.notifier()).set(QStringLiteral("me"));
    const Staff kiri = memberNamed("st2", "kiri");
    test::runTask(remote().upsertStaff(kiri));

    StaffEdit toAdmin = editOf(kiri);
    toAdmin.permissions = QList<Permissions>{Permissions::admin};
    // The refusal comes back as an empty result, and the checks below see to it that neither the
    // table nor the audit took note of the attempt.
    EXPECT_FALSE(test::runTask(controller().upsertStaff(toAdmin)));
    EXPECT_FALSE(stored("st2").contains("perms"));
    EXPECT_TRUE(audit->events.empty());

    // "Forgot PIN": the account password opened the page.
    container->read(elevatedAccessProvider).set(ElevatedAccess{QStringLiteral("/settings/users"), Permissions::superadmin});
    // The very same edit is sent again, so the elevated access alone makes the difference.
    const std::optional<Staff> saved = test::runTask(controller().upsertStaff(toAdmin));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->level(), Permissions::admin);
    // Exactly one event: the refused attempt and the direct write through the repository at the
    // start leave no trace here.
    ASSERT_EQ(audit->events.size(), 1u);
    EXPECT_EQ(audit->events[0].action, AuditAction::userUpdated);
    // The details name the member and the level after the change; neither a name nor a PIN is
    // among them.
    EXPECT_EQ(audit->events[0].details, (QJsonObject{{"staffId", "st2"}, {"level", "admin"}}));
}

// The rule reads the member as stored: a Manager may change nothing of an Admin's, and while staff
// sign in without a PIN nobody's level or PIN changes without the account password.
TEST_F(StaffUsers, AManagerCannotSetAnAdminsPinDisableOrDeleteThemAndWithoutPinsLevelsNeedThePassword)
{
    open(PermissionService{.level = Permissions::manager, .enforced = true});
    container->read(currentStaffIdProvider.notifier()).set(QStringLiteral("me"));
    const Staff ana = memberNamed("st9", "ana", QStringLiteral("8642"), {Permissions::admin});
    test::runTask(remote().upsertStaff(ana));
    // The whole item is kept, so the comparison at the end of this part also notices a change in a
    // key that the test does not name.
    const QJsonObject before = stored("st9");
    const QString refusal = QStringLiteral("You can only change staff up to your own level (Manager).");
    // Rethrows the error kept in the state to get at its type and message. Any other exception
    // gives an empty text, which then fails the comparison. Call it only after a write that
    // failed, since rethrow_exception needs an exception to throw.
    const auto refusedWith = [&]() -> QString {
        try {
            std::rethrow_exception(controller().state().error);
        } catch (const StaffLevelRefusedException& refused) {
            return refused.userMessage();
        } catch (...) {
        }
        return {};
    };
    // The dialog sends the member without their level: the stored one counts.
    Staff sent = ana;
    // With the levels removed, ana looks like plain staff, whom a manager may edit. A check that
    // trusted the member sent along would let these edits pass.
    sent.permissions.clear();
    StaffEdit pin = editOf(sent);
    pin.pin = QStringLiteral("1111");
    StaffEdit disable = editOf(sent);
    disable.enabled = false;
    // A new PIN and a disabled account are tried one by one, and each must leave its own refusal
    // in the state.
    for (const StaffEdit& edit : {pin, disable}) {
        EXPECT_FALSE(test::runTask(controller().upsertStaff(edit)));
        EXPECT_EQ(refusedWith(), refusal);
    }
    // Deleting returns nothing, so the state is the only place where its refusal can be seen.
    test::runTask(controller().deleteStaff(sent));
    EXPECT_EQ(refusedWith(), refusal);
    EXPECT_EQ(stored("st9"), before);
    EXPECT_TRUE(audit->events.empty());

    // PINs off: a level or a PIN needs the account password, anything else goes.
    open(PermissionService{.enforced = false});
    const Staff kiri = memberNamed("st2", "kiri");
    test::runTask(remote().upsertStaff(kiri));
    // Two edits that touch sign-in rights, a higher level and a new PIN. Each is refused alone, so
    // neither can slip through with the other.
    StaffEdit raise = editOf(kiri);
    raise.permissions = QList<Permissions>{Permissions::manager};
    StaffEdit newPin = editOf(kiri);
    newPin.pin = QStringLiteral("2468");
    for (const StaffEdit& edit : {raise, newPin}) {
        EXPECT_FALSE(test::runTask(controller().upsertStaff(edit)));
        EXPECT_TRUE(refusedWith().contains("account password")) << refusedWith().toStdString();
    }
    // A new name has no bearing on who may do what, so it goes through without the password.
    StaffEdit renamed = editOf(kiri);
    renamed.name = QStringLiteral("Kiri Tane");
    EXPECT_TRUE(test::runTask(controller().upsertStaff(renamed)));
    container->read(elevatedAccessProvider)
        .set(ElevatedAccess{QStringLiteral("/settings/users"), Permissions::superadmin});
    // After the password the raise that was refused above is accepted, with enforcement still off.
    EXPECT_TRUE(test::runTask(controller().upsertStaff(raise)));
}

TEST_F(StaffUsers, NewPinsComeFromTheInjectedSourceAndClashWithNoMembersHash)
{
    // Draws of 0 and 1 give 1000 and 1001, which members hold; a repeat is refused as well.
    std::vector<quint32> draws{0, 1, 2, 2};
    // Adds draws 3 to 19. Counting on from 0 for 1000, the free PINs run from 1002 to 1019,
    // eighteen in all; if kOfferedPins grows past that, this loop has to grow too.
    for (quint32 i = 3; i < 20; ++i)
        draws.push_back(i);
    random = std::make_shared<test::ScriptedRandomSource>(draws);
    const QList<Staff> staff{memberNamed("st1", "sam", QStringLiteral("1000")), memberNamed("st2", "kiri", QStringLiteral("1001"))};
    QStringList offered;
    // Each call adds one PIN to the list, after skipping those that clash with a member or with
    // one already offered.
    while (offered.size() < kOfferedPins)
        generateAndAddUniquePin(offered, staff, *random);
    // Draws 0 and 1 gave 1000 and 1001, both taken, so draw 2 supplies the first offer.
    EXPECT_EQ(offered.first(), "1002");
    // A set drops duplicates, so equal sizes mean that the repeated draw of 2 was not offered
    // twice.
    EXPECT_EQ(offered.size(), QSet<QString>(offered.begin(), offered.end()).size());
    // Members keep only hashes, so a clash can be found only by testing each offered PIN against
    // each member.
    for (const QString& pin : offered)
        for (const Staff& member : staff)
            EXPECT_FALSE(member.pinMatches(pin)) << pin.toStdString();

    // The only draw in this script gives 1000, which sam holds. The search has to end in an
    // exception and must not go on forever.
    test::ScriptedRandomSource stuck({0});
    QStringList none;
    EXPECT_THROW(generateAndAddUniquePin(none, staff, stuck), PinGenerationException);
}

TEST(StaffRosterDraftRules, HoursRolesLimitsAndProblems)
{
    // An empty argument stands for a member who does not exist yet; such a draft starts on the
    // roster.
    StaffRosterDraft draft = StaffRosterDraft::from(std::nullopt);
    EXPECT_TRUE(draft.onRoster);
    // Added twice because the second window depends on the first: it begins at 17:00, where the
    // first one ends, and runs to 21:00.
    draft.addHours();
    draft.addHours();
    ASSERT_EQ(draft.availability.size(), 2);
    EXPECT_EQ(draft.availability[0], (AvailabilityWindow{{1, 2, 3, 4, 5, 6, 7}, "09:00", "17:00"}));
    EXPECT_EQ(draft.availability[1], (AvailabilityWindow{{1, 2, 3, 4, 5, 6, 7}, "17:00", "21:00"}));
    EXPECT_EQ(draft.problem(), std::nullopt);
    // An empty list given to copyWith replaces the days, it is not read as "no change", and a
    // window without days is a problem to report.
    draft.availability[1] = draft.availability[1].copyWith(QList<int>{});
    EXPECT_EQ(draft.problem(), std::optional<QString>("Choose at least one day"));

    draft.toggleRole("Bar", true);
    draft.toggleRole("bar", true);   // already held in another spelling
    EXPECT_EQ(draft.roles, QStringList{"Bar"});
    // Merges the site's roles with the draft's. " kitchen" is trimmed, the empty name is dropped,
    // and BAR and Bar count as one, in the spelling of the first list. The result comes out
    // sorted.
    EXPECT_EQ(allRoleNames({" kitchen", "BAR", ""}, draft.roles), (QStringList{"BAR", "kitchen"}));
    // Removing a role ignores case as well: "BAR" takes away the held "Bar".
    draft.toggleRole("BAR", false);
    EXPECT_TRUE(draft.roles.isEmpty());

    const std::pair<const char*, std::optional<int>> limits[] = {{"40", 40}, {" 12 ", 12}, {"0", std::nullopt},
                                                                 {"-3", std::nullopt}, {"7.5", std::nullopt}, {"", std::nullopt}};
    // One draft goes through all the texts, so a text that is no positive whole number must also
    // clear an earlier limit: "0" comes right after " 12 " and has to remove the 12.
    for (const auto& [typed, stored] : limits) {
        draft.setMaxHoursText(QString::fromUtf8(typed));
        EXPECT_EQ(draft.maxHoursPerWeek, stored) << typed;
    }
}

TEST(StaffRosterViews, RolesRowsAndExceptionsReadAsTheSectionShowsThem)
{
    StaffRosterDraft draft = StaffRosterDraft::from(std::nullopt);
    // The draft holds "kitchen" and the site knows "Kitchen"; they must become one chip. "Barista"
    // is not among the site's roles and must still be listed, or it could not be taken off.
    draft.roles = {"kitchen", "Barista"};
    // The four windows cover an ordinary day, one past midnight, one without times, and one whose
    // start and end are equal.
    draft.availability = {AvailabilityWindow{{1, 2}, "09:00", "17:00"}, AvailabilityWindow{{5}, "22:00", "02:00"},
                          AvailabilityWindow{{6}, "", ""}, AvailabilityWindow{{7}, "10:00", "10:00"}};
    draft.availabilityExceptions = {AvailabilityException{.date = "2027-01-05", .off = true},
                                    AvailabilityException{.date = "2027-01-06", .from = "12:00"},
                                    AvailabilityException{.date = "not a date"}};
    const StaffRosterView view = StaffRosterView::of(draft, {"Bar", "Kitchen"});

    // Name and held mark are joined into one text, so a failing comparison can be read at once.
    QStringList roles;
    for (const RosterRoleLook& role : view.roles)
        roles << role.name + (role.held ? " (held)" : "");
    EXPECT_EQ(roles, (QStringList{"Bar", "Barista (held)", "Kitchen (held)"}));

    struct WindowCase {
        QList<int> days;
        const char* from;
        const char* until;
        bool nextDay;
    };
    // A window ends on the next day unless its end is later than its start. So 22:00 to 02:00
    // counts, as do 10:00 to 10:00 and the window whose times are both empty, where "From" and
    // "Until" stand in for the times.
    const WindowCase windows[] = {{{1, 2}, "09:00", "17:00", false},
                                  {{5}, "22:00", "02:00", true},
                                  {{6}, "From", "Until", true},
                                  {{7}, "10:00", "10:00", true}};
    ASSERT_EQ(view.windows.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(view.windows[i],
                  (RosterWindowLook{i, windows[i].days, windows[i].from, windows[i].until, windows[i].nextDay}));
    }
    // Exceptions follow a slightly different rule: with both times empty they do not count as
    // ending the next day, but a start of 12:00 without an end does. A date that cannot be read
    // shows "Pick a date".
    EXPECT_EQ(view.exceptions, (QList<RosterExceptionLook>{{0, "05 Jan 2027", true, "From", "Until", false},
                                                           {1, "06 Jan 2027", false, "12:00", "Until", true},
                                                           {2, "Pick a date", false, "From", "Until", false}}));
}

TEST(StaffRosterSectionRows, ATapRedrawsItsOwnRowAndKeepsTheOtherRowsAndTheChips)
{
    // The section and the test share this draft, so a tap in the section can be checked on the
    // draft without asking the widget.
    auto draft = std::make_shared<StaffRosterDraft>(StaffRosterDraft::from(std::nullopt));
    draft->addHours();
    draft->addHours();
    test::FakeClock clock;
    StaffRosterSection section(draft, {"Bar", "Kitchen"}, clock);
    section.show();
    // These pointers are kept to tell a redrawn row from one that stayed: the names are the same
    // afterwards, but a new row is another widget.
    QWidget* first = section.findChild<QWidget*>("roster-window-0");
    QWidget* second = section.findChild<QWidget*>("roster-window-1");
    auto* bar = section.findChild<QPushButton*>("roster-chip-Bar");
    ASSERT_TRUE(first && second && bar);

    // Monday off in the first row: that row is drawn again, the second stays the same widget.
    QTest::mouseClick(first->findChild<QPushButton*>("roster-day-1"), Qt::LeftButton);
    // After the redraw the old row may be gone, so its pointer is only compared and no longer used
    // to reach the widget.
    ASSERT_TRUE(test::waitUntil([&] { return section.findChild<QWidget*>("roster-window-0") != first; }));
    // Days are numbered from Monday as 1, so switching off day 1 leaves 2 to 7.
    EXPECT_EQ(draft->availability[0].days, (QList<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(section.findChild<QWidget*>("roster-window-1"), second);

    QTest::mouseClick(bar, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return draft->holdsRole("Bar"); }));
    // Gives a pending redraw the chance to run; without it the chip could look unchanged merely
    // because the redraw was still to come.
    QApplication::processEvents();
    EXPECT_EQ(section.findChild<QPushButton*>("roster-chip-Bar"), bar);
    EXPECT_TRUE(bar->isChecked());
    EXPECT_EQ(section.findChild<QWidget*>("roster-window-1"), second);
}

// Past 11 a.m. UTC on 31 December it is already New Year's Day in Auckland: the picker opens on
// the shop's today and its years run from the shop's last year to its next.
TEST(StaffRosterDates, AddADateOpensOnTheShopsTodayAndStoresTheDayChosen)
{
    auto draft = std::make_shared<StaffRosterDraft>(StaffRosterDraft::from(std::nullopt));
    // Auckland is 13 hours ahead in December, so 12:30 UTC on 31 December 2026 is 01:30 on 1
    // January 2027 in the shop. Code that used the UTC date would open a day and a year too early.
    test::FakeClock clock(QDateTime(QDate(2026, 12, 31), QTime(12, 30), QTimeZone::utc()));
    clock.setTimeZone(QTimeZone("Pacific/Auckland"));
    StaffRosterSection section(draft, {}, clock);
    section.show();
    // The picker opens over the section's window.
    const auto calendar = [&section] {
        // A picker that was closed may still exist as a child of the section, so the search takes
        // only one whose window is visible.
        for (QCalendarWidget* shown : section.findChildren<QCalendarWidget*>("roster-date"))
            if (shown->window()->isVisible())
                return shown;
        // The cast gives both returns the same type, which the lambda needs to deduce its result.
        return static_cast<QCalendarWidget*>(nullptr);
    };

    section.findChild<QPushButton*>("roster-add-date")->click();
    ASSERT_TRUE(test::waitUntil([&] { return calendar() != nullptr; }));
    EXPECT_EQ(calendar()->selectedDate(), QDate(2027, 1, 1));
    // The shop's year is 2027, so the range runs from the start of 2026 to the end of 2028.
    // Counted from UTC's 2026 it would start a year earlier.
    EXPECT_EQ(calendar()->minimumDate(), QDate(2026, 1, 1));
    EXPECT_EQ(calendar()->maximumDate(), QDate(2028, 12, 31));
    calendar()->setSelectedDate(QDate(2027, 1, 3));
    calendar()->window()->findChild<QPushButton*>("roster-date-ok")->click();
    // The chosen day reaches the draft only after the OK button, as an ISO date, and a new
    // exception starts as a day off.
    ASSERT_TRUE(test::waitUntil([&] { return draft->availabilityExceptions.size() == 1; }));
    EXPECT_EQ(draft->availabilityExceptions[0].date, "2027-01-03");
    EXPECT_TRUE(draft->availabilityExceptions[0].off);

    // The exception's own date opens the picker on that date, within the same years.
    ASSERT_TRUE(test::waitUntil([&] { return calendar() == nullptr; }));
    // The first picker has to be gone by now, otherwise the wait below would find it and not the
    // one opened from the exception's row.
    section.findChild<QWidget*>("roster-exception-0")->findChild<QPushButton*>("roster-exception-date")->click();
    ASSERT_TRUE(test::waitUntil([&] { return calendar() != nullptr; }));
    EXPECT_EQ(calendar()->selectedDate(), QDate(2027, 1, 3));
    EXPECT_EQ(calendar()->minimumDate(), QDate(2026, 1, 1));
    // Cancelling must leave the stored date as it is.
    calendar()->window()->findChild<QPushButton*>("roster-date-cancel")->click();
    ASSERT_TRUE(test::waitUntil([&] { return calendar() == nullptr; }));
    EXPECT_EQ(draft->availabilityExceptions[0].date, "2027-01-03");
}

TEST(StaffCheckinNotes, ACheckOutNoteAddsToTheCheckInNote)
{
    // The check-in note comes first, then a line of dashes, then the check-out note.
    EXPECT_EQ(checkOutNote(QStringLiteral("y"), QStringLiteral("x")), std::optional<QString>("y\n---\nx"));
    // With one note missing or empty the other stands alone, without the dashes; with neither the
    // result is no note, not an empty one.
    EXPECT_EQ(checkOutNote(QStringLiteral("y"), QString()), std::optional<QString>("y"));
    EXPECT_EQ(checkOutNote(std::nullopt, QStringLiteral("x")), std::optional<QString>("x"));
    EXPECT_EQ(checkOutNote(std::nullopt, QString()), std::nullopt);
}

TEST(StaffLockoutWarning, NamesTheBarsAndWarnsAboutSettings)
{
    // With a single bar the required level is part of the sentence, so it is not repeated behind
    // the action.
    EXPECT_EQ(lockoutRiskMessage({{Capability::refund, Permissions::admin}}),
              "No staff PIN on this site is Admin or higher — nobody could approve \"Refund\".\n\n"
              "Your account password can always recover via 'Forgot PIN' on the PIN screen.");
    // With several bars each action carries its own level in brackets. The words about leaving
    // Settings belong to managing staff, which is among the bars here.
    EXPECT_EQ(lockoutRiskMessage({{Capability::refund, Permissions::manager}, {Capability::manageStaff, Permissions::admin}}),
              "No staff PIN on this site could approve these actions: \"Refund\" (Manager), \"Manage users\" (Admin), "
              "and if you leave Settings you may not be able to get back in.\n\n"
              "Your account password can always recover via 'Forgot PIN' on the PIN screen.");
}

TEST_F(StaffUsers, DisablingTheOnlyAdminWithAPinAsksFirst)
{
    Site site;
    site.accountId = "a1";
    site.id = "s1";
    site.requireStaffAuth = true;
    // Only an admin with a PIN can meet this bar, so it all hangs on ana; kiri has a PIN but no
    // level.
    site.capabilityRequirements = {{Capability::manageStaff, Permissions::admin}};
    open(PermissionService{.enforced = true, .isAdmin = true}, site);
    const Staff admin = memberNamed("st1", "ana", QStringLiteral("5555"), {Permissions::admin});
    const Staff other = memberNamed("st2", "kiri", QStringLiteral("6666"));
    local->setStaff("s1", {admin, other});
    test::runTask(remote().upsertStaff(admin));
    test::runTask(remote().upsertStaff(other));
    // The list is loaded before the page exists, so the lockout question is answered from both
    // members.
    ASSERT_EQ(settledList().size(), 2);

    UsersPage page(*container);
    page.show();
    ASSERT_TRUE(test::waitUntil([&] { return page.row("st1") != nullptr; }));
    // Stays empty until the coroutine has finished, which tells "not answered yet" from the answer
    // false.
    std::optional<bool> answer;
    Staff disabled = admin.copyWith(StaffChanges{.enabled = false});
    // The coroutine gets everything as parameters and captures nothing. Parameters are kept in the
    // coroutine's frame, while captures would live in the lambda object, which is gone by the time
    // the coroutine resumes.
    auto asking = [](UsersPage& on, Staff after, std::optional<bool>& into) -> QCoro::Task<void> {
        into = co_await on.confirmNoLockout(after, after.id, &on);
    }(page, disabled, answer);
    AlertDialog* warning = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // The warning may be a child of a window or a window itself, so both are tried for each
        // top-level widget.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = top->findChild<AlertDialog*>(); found && found->isVisible())
                warning = found;
            else if (auto* itself = qobject_cast<AlertDialog*>(top); itself && itself->isVisible())
                warning = itself;
        return warning != nullptr;
    }));
    QStringList texts;
    for (QLabel* label : warning->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Nobody could approve this"));
    EXPECT_TRUE(texts.join('|').contains("\"Manage users\""));
    // Cancelling means that the change should not go ahead, so the answer is false.
    warning->cancelButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);

    // Disabling the member without a level changes nothing that matters.
    answer.reset();
    auto quiet = [](UsersPage& on, Staff after, std::optional<bool>& into) -> QCoro::Task<void> {
        into = co_await on.confirmNoLockout(after, after.id, &on);
    }(page, other.copyWith(StaffChanges{.enabled = false}), answer);
    // Nobody clicks anything this time: the answer arrives by itself, because ana can still
    // approve with her PIN.
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
}

TEST_F(StaffUsers, ARefreshOfTheEntriesKeepsTheNoteBeingTyped)
{
    open();
    const Staff sam = memberNamed("st1", "sam");
    QWidget host;
    host.resize(800, 600);
    host.show();
    // The task is kept in a variable while the dialog is open, as the test goes on working with
    // the dialog.
    auto opening = showStaffCheckinDialog(*container, &host, sam);
    QPlainTextEdit* note = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = top->findChild<QPlainTextEdit*>("checkin-note"); found && found->isVisible())
                note = found;
        return note != nullptr;
    }));
    note->setPlainText(QStringLiteral("Late due to traffic"));
    // Makes the provider load sam's entries again, as a refresh in the background would while
    // someone is typing.
    container->invalidate(staffTimeListFutureProvider(StaffTimeRange{sam.id}));
    // The refreshed entries need time to reach the dialog; checked at once, the note would still
    // be there whatever the refresh does to it.
    QTest::qWait(100);
    EXPECT_EQ(note->toPlainText(), "Late due to traffic");
    auto* action = note->window()->findChild<QPushButton*>("checkin-action");
    ASSERT_NE(action, nullptr);
    // Sam has no entry, so the button offers a check-in. The space at the end is part of its text.
    EXPECT_EQ(action->text(), "Check in ");
}

// "Add new user" as a person fills it, clicked before the site's staff list has loaded: the save
// waits for the list, then the member is in the table with a hashed PIN and in the list. The
// waits run the event loop as the application's does, deferred deletions included.
TEST_F(StaffUsers, AddingAUserThroughTheDialogWaitsForTheListAndStoresTheMember)
{
    std::vector<quint32> draws;
    // As 37 and 9000 share no factor, the 400 draws all differ: 0, 37, 74 and so on up to 8991,
    // then 28. The dialog can fill its offers without running into repeats.
    for (quint32 i = 0; i < 400; ++i)
        draws.push_back(i * 37 % 9000);
    random = std::make_shared<test::ScriptedRandomSource>(draws);
    test::HttpRelay held{table.endpoint()};
    // DynamoDB names the operation at the end of this header, so only queries are held back. The
    // list cannot load, while writes pass.
    held.holdWhen(
        [](const test::RecordedRequest& request) { return request.header("X-Amz-Target").endsWith(".Query"); });
    // Set before open so that the repository is built on the relay and not on the wire.
    staffEndpoint = held.url();
    open();
    const auto waitFor = [](auto condition) { return QTest::qWaitFor(condition, 15000); };
    UsersPage page(*container);
    page.resize(800, 900);
    page.show();
    // Once a query is held, the page is known to be waiting for its list, which is the state the
    // click below has to meet.
    ASSERT_TRUE(waitFor([&] { return held.held() > 0; }));

    QTest::mouseClick(page.findChild<QPushButton*>("users-add"), Qt::LeftButton);
    QDialog* dialog = nullptr;
    // The condition also stores the dialog it finds, so the pointer is set when the wait succeeds.
    ASSERT_TRUE(waitFor([&] { return (dialog = shownDialog("user-dialog")) != nullptr; }));
    const QStringList labels = textsOf(dialog);
    for (const char* label : {"Add new user", "Username", "Initials for avatar display", "Full name"})
        EXPECT_TRUE(labels.contains(label)) << label;
    QTest::keyClicks(dialog->findChild<QLineEdit*>("user-username"), "aroha");
    QTest::keyClicks(dialog->findChild<QLineEdit*>("user-initials"), "AK");
    QTest::keyClicks(dialog->findChild<QLineEdit*>("user-name"), "Aroha Kingi");
    QTest::mouseClick(dialog->findChild<QPushButton*>("user-pin"), Qt::LeftButton);
    QDialog* pins = nullptr;
    ASSERT_TRUE(waitFor([&] { return (pins = shownDialog("set-pin-dialog")) != nullptr; }));
    // The pattern takes the buttons with four digits and leaves out others such as
    // "set-pin-close". value(0) gives null for an empty list, which the next line catches.
    QPushButton* first = pins->findChildren<QPushButton*>(QRegularExpression("^set-pin-\\d{4}$")).value(0);
    ASSERT_NE(first, nullptr);
    // Read before the click, because the button goes away with its dialog; the PIN is needed later
    // to test the stored hash.
    const QString pin = first->text();
    QTest::mouseClick(first, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shownDialog("set-pin-dialog") == nullptr; }));

    QTest::mouseClick(dialog->findChild<QPushButton*>("user-save"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shownDialog("user-dialog") == nullptr; }));
    // Holding is switched off before the waiting requests are released, otherwise the next query
    // would be caught again.
    held.holdWhen([](const test::RecordedRequest&) { return false; });
    held.release();

    // Asks the table directly, not through the relay. The prefix on the sort key limits the result
    // to staff items of this site.
    const auto storedMembers = [&] {
        return test::dynamoCall("Query", {{"TableName", table.name()},
                                          {"ConsistentRead", true},
                                          {"KeyConditionExpression", "pk = :pk AND begins_with(sk, :staff)"},
                                          {"ExpressionAttributeValues",
                                           QJsonObject{{":pk", text("SITE#s1")}, {":staff", text("STAFF#")}}}})
            .value("Items")
            .toArray();
    };
    // The dialog has closed already but the save may still be running, so the test waits for the
    // item itself.
    ASSERT_TRUE(waitFor([&] { return storedMembers().size() == 1; }));
    const QJsonObject item = storedMembers().first().toObject();
    EXPECT_EQ(item.value("uname").toObject().value("S").toString(), "aroha");
    EXPECT_EQ(item.value("name").toObject().value("S").toString(), "Aroha Kingi");
    EXPECT_EQ(item.value("initials").toObject().value("S").toString(), "AK");
    EXPECT_FALSE(item.contains("pin"));
    const QList<Staff> members = test::runTask(remote().fetchStaffList());
    ASSERT_EQ(members.size(), 1);
    // The stored hash must fit the PIN that was picked, which ties the choice in the PIN dialog to
    // what was written.
    EXPECT_TRUE(members.first().pinMatches(pin));
    ASSERT_TRUE(waitFor([&] { return page.row(members.first().id) != nullptr; }));
    EXPECT_TRUE(textsOf(page.row(members.first().id)).contains("Aroha Kingi"));
    // Waiting for the list must not have been reported to the user as an error.
    EXPECT_EQ(shownAlert(), nullptr);
}

TEST_F(StaffUsers, AStaffWriteRefusedByTheTableIsShownWithTheMembersName)
{
    test::HttpRelay refusing{table.endpoint()};
    refusing.answerWith([](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        // Returning no answer leaves the other operations alone, so only the write meets the
        // refusal.
        if (!request.header("X-Amz-Target").endsWith(".PutItem"))
            return std::nullopt;
        return test::HttpRelay::Answer{
            .status = 400,
            .body = R"({"__type":"com.amazonaws.dynamodb.v20120810#ValidationException","message":"Item size has exceeded the maximum allowed size"})",
            .forwardFirst = false};
    });
    staffEndpoint = refusing.url();
    open();
    const Staff sam = memberNamed("st1", "sam");
    // The member comes from the device copy, so the page has someone to edit although nothing was
    // put in the table.
    local->setStaff("s1", {sam});
    ASSERT_EQ(settledList().size(), 1);
    UsersPage page(*container);
    page.resize(800, 700);
    page.show();
    auto editing = page.userDialog(sam);
    QDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = shownDialog("user-dialog")) != nullptr; }));
    dialog->findChild<QLineEdit*>("user-name")->setText(QStringLiteral("Sam Carter"));
    dialog->findChild<QLineEdit*>("user-initials")->setText(QStringLiteral("SC"));
    dialog->findChild<QPushButton*>("user-save")->click();
    AlertDialog* alert = nullptr;
    // When no alert turns up, the message tells how far the save got: the controller's status,
    // whether the dialog is still open and how many requests went out.
    ASSERT_TRUE(test::waitUntil([&] { return (alert = shownAlert()) != nullptr; }, 15s))
        << "controller status " << int(controller().state().status) << ", dialog still open "
        << (shownDialog("user-dialog") != nullptr) << ", requests " << refusing.requests().size();
    const QString shown = textsOf(alert).join('|');
    EXPECT_TRUE(shown.contains("Could not save sam.")) << shown.toStdString();  // the table's words go to the log
    EXPECT_EQ(controller().state().status, StaffEditController::Status::failed);
    // Closes the alert so that the save and the dialog behind it can go on before the page is
    // destroyed.
    alert->defaultButton()->click();
}

TEST_F(StaffUsers, TheAccountButtonsCheckInOutListsTheStaffAndChoosingOneShowsTheirForm)
{
    open();
    const Staff sam = memberNamed("st1", "sam");
    // Kiri is disabled so that the list can be checked for members who may not be enabled but
    // still clock in.
    const Staff kiri = memberNamed("st2", "kiri").copyWith(StaffChanges{.enabled = false});
    local->setStaff("s1", {sam, kiri});
    test::runTask(remote().upsertStaff(sam));
    test::runTask(remote().upsertStaff(kiri));
    ASSERT_EQ(settledList().size(), 2);
    QWidget window;
    window.resize(800, 700);
    auto* button = new AccountButton(*container, &window);
    window.show();
    // Declared after the window and so destroyed before it; should the window be the menu's
    // parent, it finds the menu already gone.
    std::unique_ptr<QMenu> menu(button->buildMenu(&window));
    QAction* checkIn = nullptr;
    for (QAction* row : menu->actions())
        if (row->text() == "Check-in/out")
            checkIn = row;
    ASSERT_NE(checkIn, nullptr);
    // Triggering the action runs what a click would, without opening the menu, whose own event
    // loop would block the test.
    checkIn->trigger();

    QDialog* list = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (list = shownDialog("staff-checkin-dialog")) != nullptr; }));
    EXPECT_TRUE(textsOf(list).contains("Staff check-in/out"));
    EXPECT_TRUE(textsOf(list).contains("Click to choose staff member"));
    // The dialog can appear before its staff rows do, so the wait is for the row and not just for
    // the window.
    ASSERT_TRUE(test::waitUntil([&] { return list->findChild<QPushButton*>("checkin-staff-st2") != nullptr; }));
    ASSERT_NE(list->findChild<QPushButton*>("checkin-staff-st1"), nullptr);
    list->findChild<QPushButton*>("checkin-staff-st2")->click();   // a disabled member may clock in too

    QDialog* form = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // The list and the form have the same object name, so only the heading with the member's
        // name shows that the form has taken over.
        form = shownDialog("staff-checkin-dialog");
        return form && textsOf(form).contains("kiri, check-in/out");
    }));
    QPushButton* action = nullptr;
    // The button is looked up anew on each try, since it may be made or shown only when the
    // member's entries have loaded.
    ASSERT_TRUE(test::waitUntil([&] {
        action = form->findChild<QPushButton*>("checkin-action");
        return action && action->isVisible();
    }, 15s));
    EXPECT_EQ(action->text(), "Check in ");
    form->findChild<QPushButton*>("checkin-close")->click();
}

TEST_F(StaffUsers, AManagerCannotRaiseTheirOwnLevel)
{
    open(PermissionService{.level = Permissions::manager, .enforced = true});
    // The same id as the member stored below, so the edit is one to the person's own record.
    container->read(currentStaffIdProvider.notifier()).set(QStringLiteral("me"));
    const Staff me = memberNamed("me", "mere", QStringLiteral("2468"), {Permissions::manager});
    test::runTask(remote().upsertStaff(me));
    StaffEdit toAdmin = editOf(me);
    toAdmin.permissions = QList<Permissions>{Permissions::admin};
    EXPECT_FALSE(test::runTask(controller().upsertStaff(toAdmin)));
    // Asserted because rethrowing below needs an exception to be there.
    ASSERT_TRUE(controller().state().error);
    try {
        std::rethrow_exception(controller().state().error);
    } catch (const StaffLevelRefusedException& refusal) {
        EXPECT_EQ(refusal.userMessage(), "You cannot raise your own level.");
    }
    // Read back from the table, since a refusal in the state alone would not show that nothing was
    // written.
    EXPECT_EQ(test::runTask(remote().fetchStaff("me"))->level(), Permissions::manager);
    EXPECT_TRUE(audit->events.empty());
}

// The staff page, the edit dialog, the set-PIN dialog, the permission levels with the warning and
// the check-in dialog (list and form), as a person sees them in both looks and widths.
TEST_F(StaffUsers, PicturesOfTheStaffPagesAndDialogs)
{
    std::vector<quint32> draws;
    // The same spread of draws as in the test of the add dialog, all of them different, and the
    // same on each run so that the pictures do not change.
    for (quint32 i = 0; i < 400; ++i)
        draws.push_back(i * 37 % 9000);
    random = std::make_shared<test::ScriptedRandomSource>(draws);
    Site site;
    site.accountId = "a1";
    site.id = "s1";
    site.requireStaffAuth = true;
    site.capabilityRequirements = {{Capability::manageStaff, Permissions::admin}, {Capability::refund, Permissions::manager}};
    open(PermissionService{.enforced = true, .isAdmin = true}, site);
    Staff ana = memberNamed("st1", "ana", QStringLiteral("5555"), {Permissions::admin})
                    .copyWith(StaffChanges{.name = QStringLiteral("Ana Ngata"), .email = QStringLiteral("ana@kowhai.nz"),
                                           .phone = QStringLiteral("021 555 0101"), .roles = QStringList{"Bar", "Front"},
                                           .availability = QList<AvailabilityWindow>{{{1, 2, 3, 4, 5}, "07:00", "15:00"}}});
    const Staff sam = memberNamed("st2", "sam", QStringLiteral("6666"), {Permissions::manager})
                          .copyWith(StaffChanges{.name = QStringLiteral("Sam Carter")});
    const Staff kiri = memberNamed("st3", "kiri").copyWith(StaffChanges{.enabled = false});
    // Feeds the pay field of the edit dialog, which is expected to show "27.5" further down.
    payRates.insert("st1", StaffPay{.staffId = "st1", .rate = 27.5, .unit = PayUnit::hour});
    local->setStaff("s1", {ana, sam, kiri});
    // The first entry began three hours ago and has no end, so ana is checked in and the form must
    // offer a check-out. The second is a finished one of eight hours, from nine hours to one hour
    // before this time yesterday.
    test::runTask(container->read(staffTimeSyncRepositoryProvider)
                      .cache("s1", "st1", {StaffTime{"st1", clock.now().addSecs(-3 * 3600), std::nullopt, QStringLiteral("Opening")},
                                           StaffTime{"st1", clock.now().addDays(-1).addSecs(-9 * 3600),
                                                     clock.now().addDays(-1).addSecs(-1 * 3600)}}));
    ASSERT_EQ(settledList().size(), 3);
    // Creates the folder, with its parents if need be, before the first picture is taken.
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    // Two looks times two widths make four rounds of seven pictures each, 28 in all.
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        const QColor canvas = presetFor(preset, dark).tokens()->canvas;
        for (const int width : {1280, 480}) {
            // Look and width go into each name, as in "paper_1280"; without both, one round would
            // overwrite another's pictures.
            const QString suffix = QStringLiteral("%1_%2").arg(preset).arg(width);
            {
                // Each page has a block of its own, so it is destroyed before the next is built
                // and the searches across all windows cannot find its leftovers.
                UsersPage page(*container);
                page.resize(width, 900);
                test::paintCanvas(page, canvas);
                page.show();
                // The row of the last member shows that the list has been drawn, so the picture
                // does not catch a half-filled page.
                ASSERT_TRUE(test::waitUntil([&] { return page.row("st3") != nullptr; }));
                test::expectScreenshot(page, "staff_users_page_" + suffix);
                const QStringList texts = textsOf(&page);
                for (const char* shown : {"ana", "Ana Ngata", "Admin", "sam", "Manager", "kiri", "Staff enter their PIN"})
                    EXPECT_TRUE(texts.contains(shown)) << shown << " " << suffix.toStdString();
                EXPECT_TRUE(page.findChild<QRadioButton*>("sign-in-pin")->isChecked());

                auto editing = page.userDialog(ana);
                QDialog* dialog = nullptr;
                ASSERT_TRUE(test::waitUntil([&] { return (dialog = shownDialog("user-dialog")) != nullptr; }));
                test::expectScreenshot(page, "staff_edit_dialog_" + suffix);
                EXPECT_EQ(dialog->findChild<QLineEdit*>("user-username")->text(), "ana");
                EXPECT_EQ(dialog->findChild<QComboBox*>("user-level")->currentText(), "Admin");
                EXPECT_EQ(dialog->findChild<QLineEdit*>("user-pay")->text(), "27.5");
                EXPECT_TRUE(textsOf(dialog).contains("Edit user"));
                EXPECT_TRUE(textsOf(dialog).contains("Rostering"));

                // Opened directly over the edit dialog; its result is not used here, only its
                // looks and its number of offers.
                auto choosing = showSetPinCodeDialog(dialog, *container);
                QDialog* pins = nullptr;
                ASSERT_TRUE(test::waitUntil([&] { return (pins = shownDialog("set-pin-dialog")) != nullptr; }));
                test::expectScreenshot(page, "staff_set_pin_dialog_" + suffix);
                EXPECT_TRUE(textsOf(pins).contains("Choose new pin code"));
                EXPECT_EQ(pins->findChildren<QPushButton*>(QRegularExpression("^set-pin-\\d{4}$")).size(), kOfferedPins);
                pins->findChild<QPushButton*>("set-pin-close")->click();
                // The dialogs are closed from the inside out, each one being waited for, so that
                // none is open when the page goes out of scope.
                ASSERT_TRUE(test::waitUntil([&] { return shownDialog("set-pin-dialog") == nullptr; }));
                dialog->findChild<QPushButton*>("user-cancel")->click();
                ASSERT_TRUE(test::waitUntil([&] { return shownDialog("user-dialog") == nullptr; }));
            }
            {
                PermissionsSettingsPage page(*container);
                page.resize(width, 900);
                test::paintCanvas(page, canvas);
                page.show();
                QApplication::processEvents();
                // Refund has the level set on the site above. The other two are not in the site's
                // list and show their defaults, admin for pay rates and staff for discounts.
                EXPECT_EQ(page.levelChoice(Capability::refund)->currentText(), "Manager");
                EXPECT_EQ(page.levelChoice(Capability::viewPayRates)->currentText(), "Admin");
                EXPECT_EQ(page.levelChoice(Capability::applyDiscount)->currentText(), "Staff");
                test::expectScreenshot(page, "staff_permissions_page_" + suffix);
                // The risk is handed in directly, so the warning appears whatever PINs the members
                // have.
                auto warning = confirmLockoutRisk({{Capability::manageStaff, Permissions::superadmin}}, &page);
                AlertDialog* alert = nullptr;
                ASSERT_TRUE(test::waitUntil([&] { return (alert = shownAlert()) != nullptr; }));
                test::expectScreenshot(page, "staff_permissions_warning_" + suffix);
                const QString said = textsOf(alert).join('|');
                EXPECT_TRUE(said.contains("Nobody could approve this"));
                EXPECT_TRUE(said.contains("No staff PIN on this site is Superadmin or higher — nobody could approve \"Manage users\""));
                EXPECT_TRUE(said.contains("Save anyway"));
                // Cancelling ends the waiting question before the page it belongs to is destroyed.
                alert->cancelButton()->click();
                ASSERT_TRUE(test::waitUntil([&] { return shownAlert() == nullptr; }));
            }
            {
                QWidget window;
                window.resize(width, 800);
                test::paintCanvas(window, canvas);
                window.show();
                auto listing = showStaffCheckinDialog(*container, &window);
                QDialog* list = nullptr;
                // Waits for the row of st3, who is disabled, so the list in the picture includes
                // members that are not enabled.
                ASSERT_TRUE(test::waitUntil([&] {
                    list = shownDialog("staff-checkin-dialog");
                    return list && list->findChild<QPushButton*>("checkin-staff-st3");
                }));
                test::expectScreenshot(window, "staff_checkin_list_" + suffix);
                EXPECT_TRUE(textsOf(list).contains("ana"));
                list->findChild<QPushButton*>("checkin-close")->click();
                ASSERT_TRUE(test::waitUntil([&] { return shownDialog("staff-checkin-dialog") == nullptr; }));

                auto checking = showStaffCheckinDialog(*container, &window, ana);
                QDialog* form = nullptr;
                QPushButton* action = nullptr;
                ASSERT_TRUE(test::waitUntil([&] {
                    form = shownDialog("staff-checkin-dialog");
                    // The button is looked for only once a form is found, as the form may not be
                    // open on the first tries.
                    action = form ? form->findChild<QPushButton*>("checkin-action") : nullptr;
                    return action && action->isVisible();
                }));
                test::expectScreenshot(window, "staff_checkin_form_" + suffix);
                // Comes from the entry without an end; its note "Opening" must be on the form as
                // well.
                EXPECT_EQ(action->text(), "Check out ");
                EXPECT_TRUE(textsOf(form).contains("Opening"));
                EXPECT_TRUE(textsOf(form).contains("Recent checkins"));
                form->findChild<QPushButton*>("checkin-close")->click();
                ASSERT_TRUE(test::waitUntil([&] { return shownDialog("staff-checkin-dialog") == nullptr; }));
            }
        }
    }
}

// Scrolling the permissions with the wheel passes over their drop-downs: the page moves and no
// level changes or is stored, until a drop-down is chosen.
TEST_F(StaffUsers, TheWheelOverThePermissionsScrollsThePageAndStoresNoLevel)
{
    // The guard has to be in place before the wheel is turned, as it is what keeps the drop-downs
    // from taking the movement.
    installWheelGuard();
    Site site;
    site.accountId = "a1";
    site.id = "s1";
    site.requireStaffAuth = true;
    site.capabilityRequirements = {{Capability::refund, Permissions::manager}};
    open(PermissionService{.enforced = true, .isAdmin = true}, site);
    PermissionsSettingsPage page(*container);
    // The page is kept low so that its content does not fit and there is something to scroll.
    page.resize(800, 500);
    page.show();
    // The site's level must have arrived first, or a later change to Manager could be mistaken for
    // one made by the wheel.
    ASSERT_TRUE(test::waitUntil([&] { return page.levelChoice(Capability::refund)->currentText() == "Manager"; }));
    QScrollArea* scroll = page.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // Qt counts 120 for one notch of the wheel, and the minus sign turns it downwards. The three
    // drop-downs stand at different levels, Manager, Staff and Admin.
    for (const Capability capability : {Capability::refund, Capability::applyDiscount, Capability::viewPayRates})
        test::wheelOver(page.levelChoice(capability), -120);
    QApplication::processEvents();
    // The page itself must have moved; a guard that merely swallowed the wheel would leave the
    // levels alone but fail here.
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    EXPECT_EQ(page.levelChoice(Capability::refund)->currentText(), "Manager");
    EXPECT_TRUE(audit->events.empty()) << "no level was stored";
}

}  // namespace staff_users_test_cases
