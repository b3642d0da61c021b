#pragma once

// One sensor's readings of one local day, oldest first, for the sensor's page: one source per
// (sensor id, "yyyy-MM-dd"), gone once no page shows that day, so a day shown again is fetched
// again.

#include "base/di/provider_family.h"
#include "features/food_safety/model/sensor_records.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <utility>

namespace brelvo {

using SensorDay = std::pair<QString, QString>;   // sensor id, local day "yyyy-MM-dd"

// Empty without a current site; a failed read is raised.
QCoro::Task<QList<SensorReading>> sensorDayReadings(Ref& ref, const SensorDay& key);

extern const FutureProviderFamily<QList<SensorReading>, SensorDay> sensorDayReadingsProvider;

}  // namespace brelvo
