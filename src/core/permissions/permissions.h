#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

// Staff permission levels, highest first.
enum class Permissions { superadmin, admin, manager, staff };

int rank(Permissions level);  // superadmin 3, admin 2, manager 1, staff 0
// True when `level` ranks no lower than `other`.
bool atLeast(Permissions level, Permissions other);
// The highest of the levels; staff when there are none.
Permissions effectiveLevel(const QList<Permissions>& levels);

QString dbCode(Permissions level);  // "sa", "adm", "mgr", "stf"
// Reads a stored code without regard to case.
std::optional<Permissions> permissionsFromDbCode(const QString& code);
// The levels of stored codes, in order; codes that name no level are left out.
QList<Permissions> permissionsFromDbNames(const QStringList& codes);
QStringList permissionsToDbNames(const QList<Permissions>& levels);
QString memberName(Permissions level);  // "superadmin", "admin", "manager", "staff"

}  // namespace brelvo
