/*
 * Checks how PermissionGuard decides between running an action, asking for another staff member's
 * PIN and refusing. Fakes stand in for the signed-in staff, the PIN prompt and the audit log; the
 * holder of elevated access is the real one. A test scripts the PIN answers first, runs the
 * guard's coroutine to its end with runTask() and then reads what the fakes recorded.
 */
#include "core/permissions/permission_guard.h"

#include "run_task.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Staff member Sam is signed in, and the two listed capabilities need more than his level. The
// getters return the current members, so a test can change them after the guard has been built.
struct FakeContext : PermissionContext {
    PermissionService service{Permissions::staff, true, false,
                              {{Capability::applyDiscount, Permissions::manager},
                               {Capability::openSettings, Permissions::admin}}};
    std::optional<QString> staffId = QString("s1");
    QList<StaffEntry> staff{{"s1", "Sam", true, true, {Permissions::staff}},
                            {"m1", "Mia", true, true, {Permissions::manager}},
                            {"a1", "Ana", true, true, {Permissions::admin}}};

    PermissionService permissionService() const override { return service; }
    std::optional<QString> currentStaffId() const override { return staffId; }
    QList<StaffEntry> staffList() const override { return staff; }
};

// Answers each request with the next scripted approver; none is a cancel.
struct ScriptedPin : OverridePinPrompt {
    QList<std::optional<StaffEntry>> answers;
    QList<Permissions> asked;

    QCoro::Task<bool> requestApproval(Permissions minimumLevel,
                                      std::function<void(const StaffEntry&)> onApprover) override
    {
        asked.push_back(minimumLevel);
        // takeFirst() needs a non-empty list, so a test has to script one answer for every request
        // it causes.
        const std::optional<StaffEntry> answer = answers.takeFirst();
        if (answer)
            onApprover(*answer);
        // An approver is reported through the callback before the result is returned; a cancel
        // returns false and reports nobody.
        co_return answer.has_value();
    }
};

struct RecordingAudit : OverrideAuditLog {
    QList<QJsonObject> events;
    QCoro::Task<void> logPermissionOverride(QJsonObject details) override
    {
        events.push_back(details);
        co_return;
    }
};

class Guard : public testing::Test {
protected:
    FakeContext context;
    ScriptedPin pin;
    RecordingAudit audit;
    ElevatedAccessHolder elevation;
    // Built from the four members above it, so it must stay declared after them. It is also
    // destroyed before them.
    PermissionGuard guard{context, pin, audit, elevation};
    int ran = 0;

    PermissionGuard::Action action()
    {
        return [this]() -> QCoro::Task<void> {
            ++ran;
            co_return;
        };
    }
};

// voidSale is not in the context's table and runs at Sam's own level. openSettings needs an admin,
// but runs once enforcement is off. Neither may open the prompt.
TEST_F(Guard, AllowedActionsRunWithoutAPin)
{
    EXPECT_TRUE(test::runTask(guard.guard(Capability::voidSale, action())));
    context.service.enforced = false;
    EXPECT_TRUE(test::runTask(guard.guard(Capability::openSettings, action())));
    EXPECT_EQ(ran, 2);
    EXPECT_TRUE(pin.asked.isEmpty());
}

// The prompt must ask for the level the capability needs, and the record must name both people:
// Mia who approved and Sam who acted. Approving does not sign Mia in, so the staff id is still
// "s1" at the end.
TEST_F(Guard, AManagersPinRunsTheActionAndRecordsTheOverride)
{
    pin.answers = {context.staff[1]};
    std::optional<QString> overriddenBy;
    EXPECT_TRUE(test::runTask(guard.guard(Capability::applyDiscount, action(),
                                          [&](const StaffEntry& approver) { overriddenBy = approver.id; })));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(pin.asked, QList<Permissions>{Permissions::manager});
    EXPECT_EQ(overriddenBy, "m1");
    ASSERT_EQ(audit.events.size(), 1);
    EXPECT_EQ(audit.events[0], (QJsonObject{{"capability", "applyDiscount"},
                                            {"requiredLevel", "manager"},
                                            {"overrideStaffId", "m1"},
                                            {"overrideStaffName", "Mia"},
                                            {"staffId", "s1"},
                                            {"staffName", "Sam"}}));
    EXPECT_EQ(context.staffId, "s1");
}

// Refusal shows in the false result alone; no record is written, because nothing was overridden.
TEST_F(Guard, ACancelRunsNothingAndRecordsNothing)
{
    pin.answers = {std::nullopt};
    EXPECT_FALSE(test::runTask(guard.guard(Capability::applyDiscount, action())));
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(audit.events.isEmpty());
}

TEST_F(Guard, ErrorsOfTheActionReachTheCaller)
{
    auto failing = []() -> QCoro::Task<void> {
        throw std::runtime_error("drawer jammed");
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call itself instead of travelling through the task.
        co_return;
    };
    EXPECT_THROW(test::runTask(guard.guard(Capability::voidSale, failing)), std::runtime_error);
}

TEST_F(Guard, ANavigationOverrideHoldsUnderItsPrefixUntilTheStaffMemberChanges)
{
    // Tells the holder who is signed in before access is granted, so that the later calls can be
    // recognised as the same person or a different one.
    elevation.followStaff(context.staffId);
    pin.answers = {context.staff[2]};
    QString navigatedWith;
    EXPECT_TRUE(test::runTask(guard.guardNav(Capability::openSettings, "/settings", [&] {
        navigatedWith = elevation.current() ? elevation.current()->pathPrefix : "none";
    })));
    EXPECT_EQ(navigatedWith, "/settings");  // set before the navigation runs
    EXPECT_EQ(elevation.current(), (ElevatedAccess{"/settings", Permissions::admin}));

    // Reporting the same id again must keep the access; only a different id ends it.
    elevation.followStaff(context.staffId);
    EXPECT_TRUE(elevation.current());
    elevation.followStaff(QString("m1"));
    EXPECT_FALSE(elevation.current());
}

}  // namespace
}  // namespace brelvo
