// Staff users: the edit controller against DynamoDB Local (ids, dates and PIN hashes kept, the
// roster switch offline), the level rules with their audit events, new PINs from the injected
// source, the roster draft, the lockout warning, and the check-in dialog's note.

#include "dynamo_table.h"
#include "fake_clock.h"
#include "local_cloud.h"
#include "recording_audit.h"
#include "run_task.h"
#include "tcp_relay.h"

#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "core/permissions/permission_providers.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_staff_id.h"
#include "core/storage/document_database.h"
#include "core/sync/local_event_log.h"
#include "features/settings/data/staff_list_providers.h"
#include "features/settings/data/staff_time_sync_repository.h"
#include "features/settings/model/staff_roster_draft.h"
#include "features/settings/services/staff_clock_service.h"
#include "features/settings/services/staff_edit_controller.h"
#include "features/settings/services/staff_level_gate.h"
#include "features/settings/services/staff_pins.h"
#include "features/settings/ui/staff/lockout_warning.h"
#include "features/settings/ui/staff/users_page.h"
#include "features/settings/ui/staff_checkin_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace staff_users_test_cases {

QJsonObject text(const QString& value)
{
    return {{"S", value}};
}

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
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top))
                delete dialog;
        container.reset();
    }

    void open(PermissionService permissions = {}, std::optional<Site> site = std::nullopt)
    {
        const QString name = table.name();
        std::vector<Override> overrides{
            clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
            staffLocalRepositoryProvider.overrideWithValue(local),
            localEventLogProvider.overrideWithValue(log),
            staffRemoteRepositoryProvider.overrideWith([this, name](Ref& ref) {
                ProviderContainer& owner = ref.container();
                return std::make_unique<StaffRemoteRepository>(
                    DecimalDocumentClient(test::localDynamoClient(wire.urlFor(table.endpoint()), "BRELVOTEST", {}, 3s)),
                    [name] { return name; }, [&owner] { return owner.read(currentSiteIdProvider); }, clock);
            }),
            staffTimeSyncRepositoryProvider.overrideWith([this](Ref& ref) {
                return std::make_unique<StaffTimeSyncRepository>(ref.container(), database.get());
            }),
            staffTimeRefreshRemoteProvider.overrideWith([this, name](Ref& ref) {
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
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    }
    StaffEditController& controller() { return container->read(staffEditControllerProvider); }
    StaffRemoteRepository& remote() { return container->read(staffRemoteRepositoryProvider); }
    QJsonObject stored(const QString& id) const
    {
        return test::dynamoCall("GetItem", {{"TableName", table.name()},
                                            {"ConsistentRead", true},
                                            {"Key", QJsonObject{{"pk", text("SITE#s1")}, {"sk", text("STAFF#" + id)}}}})
            .value("Item")
            .toObject();
    }
    QList<Staff> settledList()
    {
        const auto held = container->listen(staffListFutureProvider, [](const auto&) {});
        EXPECT_TRUE(test::waitUntil([&] { return !container->read(staffListFutureProvider).isLoading(); }));
        return container->read(staffListFutureProvider).value();
    }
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

    test::TestTable table;
    test::TcpRelay wire{table.endpoint().host(), static_cast<quint16>(table.endpoint().port())};
    QTemporaryDir directory;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("local.db"));
    test::FakeClock clock;
    std::shared_ptr<StaffLocalRepository> local = std::make_shared<StaffLocalRepository>(*database, clock);
    std::shared_ptr<LocalEventLog> log = std::make_shared<LocalEventLog>(*database, clock);
    std::shared_ptr<test::RecordingAudit> audit = std::make_shared<test::RecordingAudit>();
    std::shared_ptr<test::ScriptedRandomSource> random = std::make_shared<test::ScriptedRandomSource>(std::vector<quint32>{});
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(StaffUsers, AnEditKeepsIdDateAndPinHashWhileAnAddMakesANewMember)
{
    open();
    const Staff sam = memberNamed("st1", "sam", QStringLiteral("4821"));
    test::runTask(remote().upsertStaff(sam));
    const QString hash = stored("st1").value("pinHash").toObject().value("S").toString();
    ASSERT_FALSE(hash.isEmpty());

    StaffEdit rename = editOf(sam);
    rename.name = QStringLiteral("  Sam Carter ");
    rename.phone = QString();   // an empty text stays an empty text
    const std::optional<Staff> saved = test::runTask(controller().upsertStaff(rename));
    ASSERT_TRUE(saved);
    const QJsonObject item = stored("st1");
    EXPECT_EQ(item.value("pinHash").toObject().value("S").toString(), hash);
    EXPECT_EQ(item.value("date").toObject().value("S").toString(), sam.timestamp);
    EXPECT_EQ(saved->name, std::optional<QString>("Sam Carter"));
    EXPECT_TRUE(saved->pinMatches("4821"));
    EXPECT_EQ(controller().state().status, StaffEditController::Status::done);

    StaffEdit added{.username = QStringLiteral("kiri"), .initials = QStringLiteral("KT"), .pin = QStringLiteral("7310"), .enabled = true};
    const std::optional<Staff> kiri = test::runTask(controller().upsertStaff(added));
    ASSERT_TRUE(kiri);
    EXPECT_NE(kiri->id, sam.id);
    EXPECT_EQ(kiri->id.size(), 14);
    EXPECT_TRUE(stored(kiri->id).contains("pinHash"));
    EXPECT_FALSE(stored(kiri->id).contains("pin"));
    EXPECT_TRUE(controller().isUsernameUnique(sam, "sam"));   // keeps its own name
}

TEST_F(StaffUsers, TheRosterSwitchAnswersFalseOfflineAndOnlineWritesTheCloudAndTheDeviceCopy)
{
    open();
    const Staff sam = memberNamed("st1", "sam");
    test::runTask(remote().upsertStaff(sam));
    local->setStaff("s1", {sam});

    wire.cut();
    EXPECT_FALSE(test::runTask(controller().setOnRoster(sam, false), 20s));
    EXPECT_TRUE(local->fetchStaff("s1").first().onRoster);
    EXPECT_FALSE(stored("st1").value("onRoster").toObject().contains("BOOL")
                 && !stored("st1").value("onRoster").toObject().value("BOOL").toBool());

    wire.restore();
    EXPECT_TRUE(test::runTask(controller().setOnRoster(sam, false), 20s));
    EXPECT_FALSE(local->fetchStaff("s1").first().onRoster);
    EXPECT_FALSE(test::runTask(remote().fetchStaff("st1"))->onRoster);
}

TEST_F(StaffUsers, AStaffWriteThatFailsLeavesItsReasonInTheState)
{
    open();
    wire.cut();
    const std::optional<Staff> saved = test::runTask(controller().upsertStaff(StaffEdit{.username = "sam", .initials = "S"}), 20s);
    EXPECT_FALSE(saved);
    EXPECT_EQ(controller().state().status, StaffEditController::Status::failed);
    EXPECT_TRUE(controller().state().error);
}

TEST(StaffLevelRules, WhoMayGiveWhichLevelAndMoveWhichBar)
{
    const StaffEditor manager{.level = Permissions::manager, .staffId = QStringLiteral("me")};
    const StaffEditor operatorUser{.exempt = true, .level = Permissions::staff};
    const QString upToManager = QStringLiteral("You can only give levels up to your own (Manager).");
    struct Case {
        const char* name;
        StaffEditor editor;
        bool enforced;
        std::optional<QString> member;
        Permissions stored;
        Permissions wanted;
        std::optional<QString> refusal;
    };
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
    EXPECT_EQ(barLevelRefusal(manager, true, Permissions::staff, Permissions::admin), upToManager);
    EXPECT_EQ(barLevelRefusal(manager, true, Permissions::staff, Permissions::manager), std::nullopt);
    EXPECT_EQ(barLevelRefusal(operatorUser, true, Permissions::admin, Permissions::staff), std::nullopt);
}

TEST_F(StaffUsers, AManagerCannotMakeAnAdminUnlessLetInByTheAccountPasswordAndEachLevelChangeIsAudited)
{
    open(PermissionService{.level = Permissions::manager, .enforced = true});
    container->read(currentStaffIdProvider.notifier()).set(QStringLiteral("me"));
    const Staff kiri = memberNamed("st2", "kiri");
    test::runTask(remote().upsertStaff(kiri));

    StaffEdit toAdmin = editOf(kiri);
    toAdmin.permissions = QList<Permissions>{Permissions::admin};
    EXPECT_FALSE(test::runTask(controller().upsertStaff(toAdmin)));
    EXPECT_FALSE(stored("st2").contains("perms"));
    EXPECT_TRUE(audit->events.empty());

    // "Forgot PIN": the account password opened the page.
    container->read(elevatedAccessProvider).set(ElevatedAccess{QStringLiteral("/settings/users"), Permissions::superadmin});
    const std::optional<Staff> saved = test::runTask(controller().upsertStaff(toAdmin));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->level(), Permissions::admin);
    ASSERT_EQ(audit->events.size(), 1u);
    EXPECT_EQ(audit->events[0].action, AuditAction::userUpdated);
    EXPECT_EQ(audit->events[0].details, (QJsonObject{{"staffId", "st2"}, {"level", "admin"}}));
}

TEST_F(StaffUsers, NewPinsComeFromTheInjectedSourceAndClashWithNoMembersHash)
{
    // Draws of 0 and 1 give 1000 and 1001, which members hold; a repeat is refused as well.
    std::vector<quint32> draws{0, 1, 2, 2};
    for (quint32 i = 3; i < 20; ++i)
        draws.push_back(i);
    random = std::make_shared<test::ScriptedRandomSource>(draws);
    const QList<Staff> staff{memberNamed("st1", "sam", QStringLiteral("1000")), memberNamed("st2", "kiri", QStringLiteral("1001"))};
    QStringList offered;
    while (offered.size() < kOfferedPins)
        generateAndAddUniquePin(offered, staff, *random);
    EXPECT_EQ(offered.first(), "1002");
    EXPECT_EQ(offered.size(), QSet<QString>(offered.begin(), offered.end()).size());
    for (const QString& pin : offered)
        for (const Staff& member : staff)
            EXPECT_FALSE(member.pinMatches(pin)) << pin.toStdString();

    test::ScriptedRandomSource stuck({0});
    QStringList none;
    EXPECT_THROW(generateAndAddUniquePin(none, staff, stuck), PinGenerationException);
}

TEST(StaffRosterDraftRules, HoursRolesLimitsAndProblems)
{
    StaffRosterDraft draft = StaffRosterDraft::from(std::nullopt);
    EXPECT_TRUE(draft.onRoster);
    draft.addHours();
    draft.addHours();
    ASSERT_EQ(draft.availability.size(), 2);
    EXPECT_EQ(draft.availability[0], (AvailabilityWindow{{1, 2, 3, 4, 5, 6, 7}, "09:00", "17:00"}));
    EXPECT_EQ(draft.availability[1], (AvailabilityWindow{{1, 2, 3, 4, 5, 6, 7}, "17:00", "21:00"}));
    EXPECT_EQ(draft.problem(), std::nullopt);
    draft.availability[1] = draft.availability[1].copyWith(QList<int>{});
    EXPECT_EQ(draft.problem(), std::optional<QString>("Choose at least one day"));

    draft.toggleRole("Bar", true);
    draft.toggleRole("bar", true);   // already held in another spelling
    EXPECT_EQ(draft.roles, QStringList{"Bar"});
    EXPECT_EQ(allRoleNames({" kitchen", "BAR", ""}, draft.roles), (QStringList{"BAR", "kitchen"}));
    draft.toggleRole("BAR", false);
    EXPECT_TRUE(draft.roles.isEmpty());

    const std::pair<const char*, std::optional<int>> limits[] = {{"40", 40}, {" 12 ", 12}, {"0", std::nullopt},
                                                                 {"-3", std::nullopt}, {"7.5", std::nullopt}, {"", std::nullopt}};
    for (const auto& [typed, stored] : limits) {
        draft.setMaxHoursText(QString::fromUtf8(typed));
        EXPECT_EQ(draft.maxHoursPerWeek, stored) << typed;
    }
}

TEST(StaffCheckinNotes, ACheckOutNoteAddsToTheCheckInNote)
{
    EXPECT_EQ(checkOutNote(QStringLiteral("y"), QStringLiteral("x")), std::optional<QString>("y\n---\nx"));
    EXPECT_EQ(checkOutNote(QStringLiteral("y"), QString()), std::optional<QString>("y"));
    EXPECT_EQ(checkOutNote(std::nullopt, QStringLiteral("x")), std::optional<QString>("x"));
    EXPECT_EQ(checkOutNote(std::nullopt, QString()), std::nullopt);
}

TEST(StaffLockoutWarning, NamesTheBarsAndWarnsAboutSettings)
{
    EXPECT_EQ(lockoutRiskMessage({{Capability::refund, Permissions::admin}}),
              "No staff PIN on this site is Admin or higher — nobody could approve \"Refund\".\n\n"
              "Your account password can always recover via 'Forgot PIN' on the PIN screen.");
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
    site.capabilityRequirements = {{Capability::manageStaff, Permissions::admin}};
    open(PermissionService{.enforced = true, .isAdmin = true}, site);
    const Staff admin = memberNamed("st1", "ana", QStringLiteral("5555"), {Permissions::admin});
    const Staff other = memberNamed("st2", "kiri", QStringLiteral("6666"));
    local->setStaff("s1", {admin, other});
    test::runTask(remote().upsertStaff(admin));
    test::runTask(remote().upsertStaff(other));
    ASSERT_EQ(settledList().size(), 2);

    UsersPage page(*container);
    page.show();
    ASSERT_TRUE(test::waitUntil([&] { return page.row("st1") != nullptr; }));
    std::optional<bool> answer;
    Staff disabled = admin.copyWith(StaffChanges{.enabled = false});
    auto asking = [](UsersPage& on, Staff after, std::optional<bool>& into) -> QCoro::Task<void> {
        into = co_await on.confirmNoLockout(after, after.id, &on);
    }(page, disabled, answer);
    AlertDialog* warning = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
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
    warning->cancelButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);

    // Disabling the member without a level changes nothing that matters.
    answer.reset();
    auto quiet = [](UsersPage& on, Staff after, std::optional<bool>& into) -> QCoro::Task<void> {
        into = co_await on.confirmNoLockout(after, after.id, &on);
    }(page, other.copyWith(StaffChanges{.enabled = false}), answer);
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
    auto opening = showStaffCheckinDialog(*container, &host, sam);
    QPlainTextEdit* note = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = top->findChild<QPlainTextEdit*>("checkin-note"); found && found->isVisible())
                note = found;
        return note != nullptr;
    }));
    note->setPlainText(QStringLiteral("Late due to traffic"));
    container->invalidate(staffTimeListFutureProvider(StaffTimeRange{sam.id}));
    QTest::qWait(100);
    EXPECT_EQ(note->toPlainText(), "Late due to traffic");
    auto* action = note->window()->findChild<QPushButton*>("checkin-action");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "Check in ");
}

}  // namespace staff_users_test_cases
