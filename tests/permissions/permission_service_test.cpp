/*
 * Checks how levels and capabilities decide what a person may do. Codes and lists of levels are
 * read first, then a table of Decision rows asks a PermissionService for one answer each, and the
 * remaining tests look at default requirements and at the two functions that also take a staff
 * list. The tests share only constant data, so they can run in any order.
 */
#include "core/permissions/permission_service.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// The id doubles as the second field, since no test here looks at that one. The defaults describe
// a member who counts: PIN set and enabled.
StaffEntry member(QString id, QList<Permissions> levels, bool hasPin = true, bool enabled = true)
{
    return StaffEntry{id, id, hasPin, enabled, std::move(levels)};
}

TEST(Capability, StoredCodesMatchExactlyAndLevelCodesReadWithoutCase)
{
    for (Capability capability : kAllCapabilities)
        EXPECT_EQ(capabilityFromDbCode(dbCode(capability)), capability);
    // Capability codes are compared exactly, so "DSC" is refused, and a member name such as
    // "applyDiscount" is not a code either. Level codes are more lenient: "MGR" reads as manager.
    EXPECT_EQ(dbCode(Capability::viewPayRates), "pay");
    EXPECT_EQ(memberName(Capability::applyDiscount), "applyDiscount");
    EXPECT_FALSE(capabilityFromDbCode("DSC"));
    EXPECT_FALSE(capabilityFromDbCode("applyDiscount"));
    EXPECT_EQ(permissionsFromDbCode("MGR"), Permissions::manager);
    EXPECT_FALSE(permissionsFromDbCode("boss"));
    // An empty list counts as staff. Otherwise the highest level wins wherever it stands, here
    // admin in the middle.
    EXPECT_EQ(effectiveLevel({}), Permissions::staff);
    EXPECT_EQ(effectiveLevel({Permissions::staff, Permissions::admin, Permissions::manager}), Permissions::admin);
}

struct Decision {
    const char* label;
    // Rows fill this by position: level, enforced, operator flag, requirements. The two flags are
    // neighbouring bools, so swapping them still compiles but tests another case.
    PermissionService service;
    Capability capability;
    bool allowed;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside Decision.
void PrintTo(const Decision& d, std::ostream* out)
{
    *out << d.label;
}

class Decisions : public testing::TestWithParam<Decision> {};

TEST_P(Decisions, FollowTheRules)
{
    EXPECT_EQ(GetParam().service.can(GetParam().capability), GetParam().allowed);
}

const CapabilityRequirements kManagerDiscounts{{Capability::applyDiscount, Permissions::manager}};

// A missing level acts as staff: applyDiscount needs manager and is refused, while voidSale has no
// entry, needs only staff and passes. The operator flag passes even without a level.
INSTANTIATE_TEST_SUITE_P(PermissionService, Decisions, testing::Values(
    Decision{"not enforced", {Permissions::staff, false, false, kManagerDiscounts}, Capability::applyDiscount, true},
    Decision{"staff below", {Permissions::staff, true, false, kManagerDiscounts}, Capability::applyDiscount, false},
    Decision{"manager", {Permissions::manager, true, false, kManagerDiscounts}, Capability::applyDiscount, true},
    Decision{"nobody, above staff", {std::nullopt, true, false, kManagerDiscounts}, Capability::applyDiscount, false},
    Decision{"nobody, staff level", {std::nullopt, true, false, kManagerDiscounts}, Capability::voidSale, true},
    Decision{"operator", {std::nullopt, true, true, kManagerDiscounts}, Capability::applyDiscount, true},
    Decision{"pay rates default", {Permissions::manager, true, false, {}}, Capability::viewPayRates, false},
    Decision{"pay rates admin", {Permissions::admin, true, false, {}}, Capability::viewPayRates, true},
    Decision{"pay rates lowered", {Permissions::manager, true, false, {{Capability::viewPayRates, Permissions::manager}}},
             Capability::viewPayRates, true}));

TEST(PermissionService, DefaultsAreStaffExceptPayRatesAtAdmin)
{
    const PermissionService service{Permissions::staff, true, false, {}};
    // Walking the whole list makes a new capability with another default fail here.
    for (Capability capability : kAllCapabilities) {
        EXPECT_EQ(service.requiredLevelFor(capability),
                  capability == Capability::viewPayRates ? Permissions::admin : Permissions::staff);
    }
    EXPECT_FALSE(service.canViewPayRates());
}

TEST(PermissionService, CanNowTakesTheLevelFromTheFreshStaffList)
{
    const PermissionService service{Permissions::staff, true, false, kManagerDiscounts};
    const QList<StaffEntry> raised{member("s1", {Permissions::manager})};
    EXPECT_TRUE(canNow(service, Capability::applyDiscount, QString("s1"), raised));
    EXPECT_FALSE(canNow(service, Capability::applyDiscount, QString("s2"), raised));  // not listed: the service's level
    // Without a staff id the service's own manager level does not help, unlike an id that is
    // merely not listed.
    EXPECT_FALSE(canNow(PermissionService{Permissions::manager, true, false, kManagerDiscounts},
                        Capability::applyDiscount, std::nullopt, raised));
}

TEST(PermissionService, UnsatisfiableBarsCountOnlyEnabledMembersWithAPin)
{
    const CapabilityRequirements requirements{{Capability::applyDiscount, Permissions::manager},
                                              {Capability::openSettings, Permissions::admin}};
    const QList<StaffEntry> staff{member("m", {Permissions::manager}), member("s", {}),
                                  member("off", {Permissions::admin}, true, false),
                                  member("nopin", {Permissions::admin}, false)};
    // Only "m" counts for a bar above staff: manager meets applyDiscount, but both admins are left
    // out, one disabled and one without a PIN, so openSettings remains.
    EXPECT_EQ(unsatisfiableBars(requirements, staff), QList<Capability>{Capability::openSettings});
    EXPECT_EQ(unsatisfiableBars(requirements, {}),
              (QList<Capability>{Capability::applyDiscount, Capability::openSettings}));
}

}  // namespace
}  // namespace brelvo
