/*
 * Ranks the staff levels and converts them to and from their stored codes, all from one table.
 * Comparisons go through rank, and effectiveLevel reduces a member's several levels to the highest
 * one.
 */
#include "core/permissions/permissions.h"

#include <algorithm>
#include <array>

namespace brelvo {

namespace {

struct LevelRow {
    Permissions level;
    int rank;
    const char* code;
    const char* name;
};

// The enum runs from highest to lowest, so its own values order the wrong way round; compare by
// these ranks. A new level needs a row, as levelRowOf dereferences its result unchecked.
constexpr std::array<LevelRow, 4> kLevels{{
    {Permissions::superadmin, 3, "sa", "superadmin"},
    {Permissions::admin, 2, "adm", "admin"},
    {Permissions::manager, 1, "mgr", "manager"},
    {Permissions::staff, 0, "stf", "staff"},
}};

const LevelRow& levelRowOf(Permissions level)
{
    return *std::find_if(kLevels.begin(), kLevels.end(), [level](const LevelRow& row) { return row.level == level; });
}

}  // namespace

int rank(Permissions level)
{
    return levelRowOf(level).rank;
}

bool atLeast(Permissions level, Permissions other)
{
    return rank(level) >= rank(other);
}

Permissions effectiveLevel(const QList<Permissions>& levels)
{
    // Starting from staff covers the empty list. For staff, admin, manager the best goes from 0 to
    // 2 and stays there.
    Permissions best = Permissions::staff;
    for (Permissions level : levels) {
        if (rank(level) > rank(best))
            best = level;
    }
    return best;
}

QString dbCode(Permissions level)
{
    return QString::fromLatin1(levelRowOf(level).code);
}

std::optional<Permissions> permissionsFromDbCode(const QString& code)
{
    for (const LevelRow& row : kLevels) {
        if (code.compare(QLatin1String(row.code), Qt::CaseInsensitive) == 0)
            return row.level;
    }
    return std::nullopt;
}

// "stf", "xyz", "adm" gives staff and admin. Writing that back through permissionsToDbNames gives
// "stf" and "adm", so an unknown code does not survive the round trip.
QList<Permissions> permissionsFromDbNames(const QStringList& codes)
{
    QList<Permissions> levels;
    for (const QString& code : codes)
        if (const std::optional<Permissions> level = permissionsFromDbCode(code))
            levels.append(*level);
    return levels;
}

QStringList permissionsToDbNames(const QList<Permissions>& levels)
{
    QStringList codes;
    for (Permissions level : levels)
        codes.append(dbCode(level));
    return codes;
}

QString memberName(Permissions level)
{
    return QString::fromLatin1(levelRowOf(level).name);
}

}  // namespace brelvo
