#pragma once

// The site's temperature-controlled units. Units and the settings of a linked sensor are
// written straight to the device and the cloud, never queued.

#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "features/food_safety/model/food_safety_unit.h"
#include "features/food_safety/model/form_entry.h"
#include "features/food_safety/model/temperature_check.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

class FoodSafetyService {
public:
    explicit FoodSafetyService(ProviderContainer& container) : m_container(container) {}

    // Each writes the device copy and the cloud copy at once; the first failure is raised after
    // both have finished. Without a current site: "No site selected".
    QCoro::Task<FoodSafetyUnit> createUnit(QString name, UnitType type, double minTemp, double maxTemp,
                                           std::optional<QString> location = std::nullopt);
    // "Unit not found" when the device does not hold it. A linked sensor follows the unit's name,
    // place and range; a failure there is only logged.
    QCoro::Task<FoodSafetyUnit> updateUnit(QString unitId, QString name, UnitType type, double minTemp, double maxTemp,
                                           std::optional<QString> location = std::nullopt);
    QCoro::Task<void> deleteUnit(QString unitId);
    // Links the sensor to the unit and takes it off every other unit; with no unit, only takes it off.
    QCoro::Task<void> linkSensorToUnit(QString sensorId, std::optional<QString> unitId);
    // From the cloud (kept on the device), else the device's copy when the cloud cannot be read.
    QCoro::Task<QList<FoodSafetyUnit>> getActiveUnits();


private:
    QString requireSite() const;
    QCoro::Task<void> syncLinkedSensor(QString siteId, FoodSafetyUnit before, FoodSafetyUnit after);
    QCoro::Task<void> writeUnits(QString siteId, QList<FoodSafetyUnit> units);

    ProviderContainer& m_container;
};

std::unique_ptr<FoodSafetyService> makeFoodSafetyService(Ref& ref);
inline const Provider<FoodSafetyService> foodSafetyServiceProvider{&makeFoodSafetyService};

extern const FutureProvider<QList<FoodSafetyUnit>> activeUnitsProvider;

}  // namespace brelvo
