#pragma once

// A register's state as the open dialog and the close page show it, in five rows.

#include "base/clock.h"
#include "features/settings/model/site.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace brelvo {

struct RegisterStatusLook {
    QString status;   // the state's name
    QString setOn;    // "HH:mm, dd MMM" in the clock's zone; empty without a date
    QString setBy;    // "Kim (u2)"
    QString amount;   // two decimals, "0.00" when none
    QString note;
    bool operator==(const RegisterStatusLook&) const = default;
};

RegisterStatusLook registerStatusLook(const std::optional<RegisterState>& state, const Clock& clock);
// A stored state date in the clock's zone; invalid when unreadable.
QDateTime registerStateTime(const QString& date, const Clock& clock);

}  // namespace brelvo
