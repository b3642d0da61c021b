/*
 * Fetches one sensor's readings for one day at the current site, and wraps that read in an
 * auto-disposing provider family keyed by sensor and day.
 */
#include "features/food_safety/services/sensor_day_readings.h"

#include "core/session/current_session.h"
#include "features/food_safety/data/food_safety_remote_repository.h"

#include <QDate>

namespace brelvo {

QCoro::Task<QList<SensorReading>> sensorDayReadings(Ref& ref, const SensorDay& key)
{
    const std::optional<QString> siteId = ref.read(currentSiteIdProvider);
    if (!siteId)
        co_return QList<SensorReading>{};
    FoodSafetyRemoteRepository& repository = ref.read(foodSafetyRemoteRepositoryProvider);
    // Copied into the coroutine, since `key` is only a reference and the fetch may suspend.
    const QString sensorId = key.first;
    // Text in another format gives an invalid QDate, not an exception.
    const QDate day = QDate::fromString(key.second, QStringLiteral("yyyy-MM-dd"));
    co_return co_await repository.fetchReadingsForDay(*siteId, sensorId, day);
}

const FutureProviderFamily<QList<SensorReading>, SensorDay> sensorDayReadingsProvider{AutoDispose, &sensorDayReadings};

}  // namespace brelvo
