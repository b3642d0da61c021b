/*
 * Builds the pop-up's rows in a fixed order, with "Lock now" in front only where staff must
 * identify themselves.
 */
#include "layout/account_menu.h"

namespace brelvo {

QList<AccountMenuRow> accountMenuRows(bool staffMustIdentify)
{
    QList<AccountMenuRow> rows;
    if (staffMustIdentify)
        rows.push_back({AccountAction::lockNow, QStringLiteral("Lock now")});
    // Appended after the optional row, so the list holds four rows or five.
    rows += {
        {AccountAction::checkInOut, QStringLiteral("Check-in/out")},
        {AccountAction::changeSite, QStringLiteral("Change site")},
        {AccountAction::myAccount, QStringLiteral("My account")},
        {AccountAction::signOut, QStringLiteral("Sign out")},
    };
    return rows;
}

}  // namespace brelvo
