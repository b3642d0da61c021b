#pragma once

// The site's units on the device: store "food_safety_units", one record per unit under its id.

#include "base/clock.h"
#include "base/di/provider.h"
#include "core/storage/document_database.h"
#include "features/food_safety/model/food_safety_unit.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace brelvo {

class FoodSafetyLocalRepository {
public:
    static inline const StringStore store{QStringLiteral("food_safety_units")};

    FoodSafetyLocalRepository(DocumentDatabase& database, const Clock& clock) : m_database(database), m_clock(clock) {}
    static QCoro::Task<std::unique_ptr<FoodSafetyLocalRepository>> makeDefault(DocumentDatabase& database,
                                                                               const Clock& clock);

    // By name, compared by character code (upper case before lower case).
    QList<FoodSafetyUnit> getActiveUnitsForSite(const QString& siteId) const;
    QList<FoodSafetyUnit> getUnitsForSite(const QString& siteId) const;
    std::optional<FoodSafetyUnit> getUnit(const QString& id) const;
    void saveUnit(const FoodSafetyUnit& unit);
    void deleteUnit(const QString& id);

private:
    QList<FoodSafetyUnit> unitsOf(const QString& siteId, bool activeOnly) const;

    DocumentDatabase& m_database;
    const Clock& m_clock;
};

inline const Provider<FoodSafetyLocalRepository> foodSafetyLocalRepositoryProvider{
    MustOverride{"foodSafetyLocalRepositoryProvider is opened at start-up"}};

}  // namespace brelvo
