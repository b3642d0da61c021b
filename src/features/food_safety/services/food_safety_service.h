#pragma once

// The site's temperature-controlled units and the temperatures staff take by hand. Units and
// the settings of a linked sensor are written straight to the device and the cloud, never
// queued; a reading is a row of the fixed by-hand temperature form, filed through the form
// service like any record, so one pass over the units files one record.

#include "base/async/task_scope.h"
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
    explicit FoodSafetyService(ProviderContainer& container);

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

    // The record of a reading taken now: a new by-hand record with a fresh id, or `pass` (the
    // record of this pass over the units) with the row added. "No site selected" without a site.
    FormEntry prepareReading(const FoodSafetyUnit& unit, double temperature,
                             std::optional<CorrectiveActionType> action = std::nullopt,
                             std::optional<QString> notes = std::nullopt,
                             std::optional<FormEntry> pass = std::nullopt) const;
    // Files a prepared reading through the form service. A retry after a failure files the same
    // record again, never a second one.
    QCoro::Task<FormEntry> fileReading(FormEntry entry);
    // Both in one: the record filed; a failed save is passed on.
    QCoro::Task<FormEntry> recordTemperature(FoodSafetyUnit unit, double temperature,
                                             std::optional<CorrectiveActionType> action = std::nullopt,
                                             std::optional<QString> notes = std::nullopt,
                                             std::optional<FormEntry> pass = std::nullopt);
    // Newest first; the device's records when the merged read fails.
    QCoro::Task<QList<TemperatureCheck>> temperatureChecksSince(QDateTime since);


private:
    QString requireSite() const;
    QCoro::Task<void> syncLinkedSensor(QString siteId, FoodSafetyUnit before, FoodSafetyUnit after);
    QCoro::Task<void> ensureManualForm(QString siteId);
    QCoro::Task<void> writeUnits(QString siteId, QList<FoodSafetyUnit> units);

    ProviderContainer& m_container;
    std::optional<QString> m_confirmedFormSite;   // the site whose by-hand form is up to date
    TaskScope m_tasks;  // last: its token says whether the service may still be touched
};

std::unique_ptr<FoodSafetyService> makeFoodSafetyService(Ref& ref);
inline const Provider<FoodSafetyService> foodSafetyServiceProvider{&makeFoodSafetyService};

extern const FutureProvider<QList<FoodSafetyUnit>> activeUnitsProvider;
extern const FutureProvider<QList<TemperatureCheck>> todaysChecksProvider;
// The out-of-range readings of the last 7 days.
extern const FutureProvider<QList<TemperatureCheck>> recentExceptionsProvider;
// Units without a reading today first, then by name.
extern const FutureProvider<QList<UnitCheckStatus>> unitCheckStatusesProvider;


}  // namespace brelvo
