#pragma once

#include <QList>
#include <QString>

namespace brelvo {

// The rows the account button's pop-up offers, in order.
enum class AccountAction { lockNow, checkInOut, changeSite, myAccount, signOut };

struct AccountMenuRow {
    AccountAction action;
    QString title;

    bool operator==(const AccountMenuRow&) const = default;
};

// `staffMustIdentify`: a site is loaded and sets a staff PIN or a staff pick. Built each time the
// pop-up opens, so "Lock now" follows the site's settings of that moment.
QList<AccountMenuRow> accountMenuRows(bool staffMustIdentify);

}  // namespace brelvo
