/*
 * Checks the titles of the account menu's rows and their order: with true, accountMenuRows puts
 * "Lock now", whose action is lockNow, ahead of the same four rows it gives for false.
 */
#include "layout/account_menu.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

QStringList titles(const QList<AccountMenuRow>& rows)
{
    QStringList out;
    for (const AccountMenuRow& row : rows)
        out << row.title;
    return out;
}

TEST(AccountMenu, LockNowLeadsOnlyWhereStaffMustIdentify)
{
    EXPECT_EQ(titles(accountMenuRows(true)),
              (QStringList{"Lock now", "Check-in/out", "Change site", "My account", "Sign out"}));
    EXPECT_EQ(titles(accountMenuRows(false)), (QStringList{"Check-in/out", "Change site", "My account", "Sign out"}));
    EXPECT_EQ(accountMenuRows(true).front().action, AccountAction::lockNow);
}

}  // namespace
}  // namespace brelvo
