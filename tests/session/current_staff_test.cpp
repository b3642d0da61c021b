/*
 * Checks who counts as working the till: the current staff id, the record found for it, the
 * sign-out event logged when it is cleared, and the actor derived from staff or user. The
 * fixture's user and staff list are served by overrides that read its members when they run, so a
 * test sets these members first, or invalidates the provider afterwards. A sign-out is logged only
 * after the list has arrived, which is why the tests let pending work finish before looking at the
 * recorded audit.
 */
#include "recording_audit.h"
#include "run_task.h"

#include "base/async/shared_result.h"
#include "core/audit/audit_service.h"
#include "core/session/current_session.h"
#include "core/session/current_staff.h"
#include "core/session/current_staff_id.h"
#include "core/session/current_user.h"
#include "core/session/session_actor.h"
#include "core/session/staff_list.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

Staff counterStaff(const QString& id, const QString& name, const QString& initials = {})
{
    return Staff{.id = id, .username = QStringLiteral("user-") + id, .timestamp = QStringLiteral("2026-03-01T09:00:00.000+13:00"),
                 .name = name, .initials = initials.isEmpty() ? std::nullopt : std::optional(initials)};
}

// One record for each way of naming: st1 has a name, st2 only initials, st3 neither, which leaves
// its username user-st3.
const QList<Staff> kCounter{counterStaff("st1", "Mia Tane"), counterStaff("st2", "", "JB"), counterStaff("st3", "")};

AppUser owner(QString name, QString first, QString last)
{
    AppUser user;
    user.id = QStringLiteral("u1");
    user.name = std::move(name);
    user.firstName = std::move(first);
    user.lastName = std::move(last);
    return user;
}

// The session's staff state over a staff list the test sets, the audit trail recorded.
class CurrentStaff : public testing::Test {
protected:
    std::shared_ptr<test::RecordingAudit> audit = std::make_shared<test::RecordingAudit>();
    // Called on every run of the list provider; assigning a new function changes nothing until the
    // next run.
    std::function<QCoro::Task<QList<Staff>>()> list = []() -> QCoro::Task<QList<Staff>> { co_return kCounter; };
    std::optional<AppUser> user = owner("", "Ana", "Ruru");
    std::unique_ptr<ProviderContainer> container;

    void SetUp() override
    {
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            auditServiceProvider.overrideWithValue(audit),
            currentUserProvider.overrideWith([this](Ref&) -> QCoro::Task<std::optional<AppUser>> { co_return user; }),
            staffListFutureProvider.overrideWith([this](Ref& ref) {
                // Watching the site makes a change of site load the list anew, even though the
                // list here does not depend on the id.
                ref.watch(currentSiteIdProvider);
                return list();
            })});
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    }
    CurrentStaffId& staff() { return container->read(currentStaffIdProvider.notifier()); }
    std::optional<QString> staffId() { return container->read(currentStaffIdProvider); }
    // Lets detached work finish: the staff list's arrival and what follows it.
    void settle() { test::waitUntil([] { return false; }, 50ms); }
    std::optional<SessionActor> actor()
    {
        // The listener keeps the actor provider in use while the user and the staff list arrive;
        // the value is read only after that.
        const ProviderSubscription held = container->listen(sessionActorProvider, [](const auto&) {});
        settle();
        return container->read(sessionActorProvider);
    }
};

TEST_F(CurrentStaff, AChangeOfSiteLeavesNoStaffMemberAndLogsNothing)
{
    staff().set(QStringLiteral("st1"));
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));   // the same site again
    EXPECT_EQ(staffId(), QStringLiteral("st1"));
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s2"));
    EXPECT_FALSE(staffId().has_value());
    settle();
    EXPECT_TRUE(audit->events.empty());

    staff().set(QStringLiteral("st1"));
    container->read(currentSiteIdProvider.notifier()).set(std::nullopt);
    EXPECT_FALSE(staffId().has_value());
    settle();
    EXPECT_TRUE(audit->events.empty());
}

struct ClearCase {
    const char* label;
    std::optional<QString> current;
    bool skipAuditLog;
    std::optional<QString> loggedName;   // none: no event
};

class ManualClear : public CurrentStaff, public testing::WithParamInterface<ClearCase> {};

TEST_P(ManualClear, LogsOneSignOutNamedFromTheList)
{
    const ClearCase& c = GetParam();
    if (c.current)
        staff().set(c.current);
    // This clear is direct, unlike the one a change of site causes, and so it is logged unless the
    // flag says otherwise.
    staff().set(std::nullopt, c.skipAuditLog);
    EXPECT_FALSE(staffId().has_value());
    settle();
    if (!c.loggedName) {
        EXPECT_TRUE(audit->events.empty());
        return;
    }
    ASSERT_EQ(audit->events.size(), 1u);
    EXPECT_EQ(audit->events[0].action, AuditAction::staffLogout);
    EXPECT_EQ(audit->events[0].details,
              (QJsonObject{{"staffId", *c.current}, {"staffName", *c.loggedName}, {"reason", "manual"}}));
}

// A staff id missing from the list (Deleted) is still logged; a clear that asks for silence, or
// one with nobody set, is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ManualClear,
    testing::Values(ClearCase{"Named", QStringLiteral("st1"), false, QStringLiteral("Mia Tane")},
                    ClearCase{"ByInitials", QStringLiteral("st2"), false, QStringLiteral("JB")},
                    ClearCase{"Deleted", QStringLiteral("gone"), false, QString()},
                    ClearCase{"Skipped", QStringLiteral("st1"), true, std::nullopt},
                    ClearCase{"NobodySet", std::nullopt, false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(CurrentStaff, AClearWaitsForTheListAndAListThatFailsLogsNothing)
{
    // Lets the test decide when the list ends, and how: false makes it throw.
    auto arrives = std::make_shared<SharedResult<bool>>();
    list = [arrives]() -> QCoro::Task<QList<Staff>> {
        if (!co_await *arrives)
            throw std::runtime_error("the staff list cannot be read");
        co_return kCounter;
    };
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s2"));   // a fresh list, loading
    staff().set(QStringLiteral("st1"));
    staff().set(std::nullopt);
    EXPECT_FALSE(staffId().has_value());   // at once, before any event
    settle();
    EXPECT_TRUE(audit->events.empty());
    arrives->setValue(false);
    settle();
    // Without the list the sign-out is dropped; it is not logged with the name left out.
    EXPECT_TRUE(audit->events.empty());
}

TEST_F(CurrentStaff, TheStreamGivesTheCurrentRecordOrItsListsFailure)
{
    const ProviderSubscription held = container->listen(currentStaffStreamProvider, [](const auto&) {});
    staff().set(QStringLiteral("st2"));
    ASSERT_TRUE(test::waitUntil([&] { return !container->read(currentStaffStreamProvider).isLoading(); }));
    const std::optional<Staff>* record = container->read(currentStaffStreamProvider).valueOrNull();
    // Two checks in one: the pointer is null when there is no value, the optional empty when there
    // is no record.
    ASSERT_TRUE(record && *record);
    EXPECT_EQ((*record)->initials, "JB");

    // The co_return after the throw is never reached, but it makes the lambda a coroutine, so the
    // failure arrives through the task and not at the call.
    list = []() -> QCoro::Task<QList<Staff>> {
        throw std::runtime_error("the staff list cannot be read");
        co_return QList<Staff>{};
    };
    container->invalidate(staffListFutureProvider);
    ASSERT_TRUE(test::waitUntil([&] { return container->read(currentStaffStreamProvider).hasError(); }));

    staff().set(std::nullopt, true);
    // The list still fails, yet with no staff id set the stream gives an empty value and not the
    // failure.
    EXPECT_EQ(*container->read(currentStaffStreamProvider).valueOrNull(), std::nullopt);
}

struct ActorCase {
    const char* label;
    std::optional<QString> staffId;
    AppUser user;
    SessionActor expected;
};

class Actor : public CurrentStaff, public testing::WithParamInterface<ActorCase> {};

TEST_P(Actor, IsTheStaffMemberAtTheTillElseTheUser)
{
    // Set before actor() first listens, since the override copies the member when it runs.
    user = GetParam().user;
    if (GetParam().staffId)
        staff().set(GetParam().staffId);
    EXPECT_EQ(actor(), GetParam().expected);
}

// A staff id wins over the user, even when it is not in the list and gets the plain name Staff.
// Staff are named by name before username, users by name, then by first and last joined: Ana and
// Ruru give Ana Ruru, Ruru alone stays Ruru.
INSTANTIATE_TEST_SUITE_P(
    Cases, Actor,
    testing::Values(ActorCase{"Staff", QStringLiteral("st1"), owner("Ana", "", ""), {"STAFF#st1", "Mia Tane"}},
                    ActorCase{"StaffByUsername", QStringLiteral("st3"), owner("Ana", "", ""), {"STAFF#st3", "user-st3"}},
                    ActorCase{"StaffNotInList", QStringLiteral("gone"), owner("Ana", "", ""), {"STAFF#gone", "Staff"}},
                    ActorCase{"UserName", std::nullopt, owner("Ana", "Ana", "Ruru"), {"USER#u1", "Ana"}},
                    ActorCase{"UserFullName", std::nullopt, owner("", "Ana", "Ruru"), {"USER#u1", "Ana Ruru"}},
                    ActorCase{"UserLastNameAlone", std::nullopt, owner("", "", "Ruru"), {"USER#u1", "Ruru"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(CurrentStaff, NoActorWithoutAUserOrAStaffMember)
{
    user = std::nullopt;
    EXPECT_EQ(actor(), std::nullopt);
}

}  // namespace
