/*
 * Keeps food safety units as JSON documents in the device database and turns them back into
 * objects on reading, with times in the clock's zone. Both list methods go through unitsOf, while
 * single units are reached by id alone, whatever their site. Database and clock are held by
 * reference and must outlive the repository.
 */
#include "features/food_safety/data/food_safety_local_repository.h"

#include <algorithm>

namespace brelvo {

// Nothing is awaited here; the task only gives the repository the asynchronous form of opening.
QCoro::Task<std::unique_ptr<FoodSafetyLocalRepository>> FoodSafetyLocalRepository::makeDefault(DocumentDatabase& database,
                                                                                                 const Clock& clock)
{
    co_return std::make_unique<FoodSafetyLocalRepository>(database, clock);
}

QList<FoodSafetyUnit> FoodSafetyLocalRepository::unitsOf(const QString& siteId, bool activeOnly) const
{
    QList<FoodSafetyUnit> units;
    // The database narrows by site; the active flag is checked after parsing. A unit is found here
    // only if its JSON carries "siteId".
    for (const Record<QString>& record : m_database.find(store, Finder{.filter = Filter::equals("siteId", siteId)})) {
        FoodSafetyUnit unit = FoodSafetyUnit::fromJson(record.value.toObject(), m_clock.timeZone());
        if (!activeOnly || unit.isActive)
            units.append(std::move(unit));
    }
    // "freezer", "Bar", "Fridge" come out as "Bar", "Fridge", "freezer". Units with equal names
    // keep the order the database gave.
    std::stable_sort(units.begin(), units.end(), [](const FoodSafetyUnit& a, const FoodSafetyUnit& b) {
        return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
    });
    return units;
}

QList<FoodSafetyUnit> FoodSafetyLocalRepository::getActiveUnitsForSite(const QString& siteId) const
{
    return unitsOf(siteId, true);
}

QList<FoodSafetyUnit> FoodSafetyLocalRepository::getUnitsForSite(const QString& siteId) const
{
    return unitsOf(siteId, false);
}

std::optional<FoodSafetyUnit> FoodSafetyLocalRepository::getUnit(const QString& id) const
{
    const std::optional<QJsonValue> stored = m_database.get(store, id);
    if (!stored)
        return std::nullopt;
    return FoodSafetyUnit::fromJson(stored->toObject(), m_clock.timeZone());
}

void FoodSafetyLocalRepository::saveUnit(const FoodSafetyUnit& unit)
{
    m_database.put(store, unit.id, unit.toJson());
}

void FoodSafetyLocalRepository::deleteUnit(const QString& id)
{
    m_database.remove(store, id);
}

}  // namespace brelvo
