/*
 * Builds the temperature overview of the current site by joining its hubs, configured sensors and
 * discoveries with the newest reading per sensor. The three lists are read side by side, but the
 * readings must wait for them because the sensor ids come from the configurations. Each sensor
 * then gets its status from determineStatus, which needs nothing but its arguments, and the list
 * is ordered by that status. The provider at the end runs all of this again when the current site
 * changes.
 */
#include "features/food_safety/services/temp_monitoring_service.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "features/food_safety/data/food_safety_remote_repository.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

// Sort key of the overview, lowest first. The return after the switch puts a value outside the
// enumerators with the offline sensors.
int rank(SensorStatus status)
{
    switch (status) {
    case SensorStatus::outOfRange: return 0;
    case SensorStatus::online: return 1;
    case SensorStatus::offline: return 2;
    }
    return 2;
}

}  // namespace

SensorStatus TempMonitoringService::determineStatus(const SensorConfig& config, const std::optional<SensorReading>& reading,
                                                    qint64 nowMicros)
{
    if (!reading)
        return SensorStatus::offline;
    // The timestamp gives milliseconds and the clock microseconds, hence the factor: a reading
    // 1,800,000 ms old has an age of 1,800,000,000, which is not above freshMicros, so it still
    // counts as fresh.
    const qint64 ageMicros = nowMicros - reading->timestamp.toMSecsSinceEpoch() * 1000;
    if (ageMicros > freshMicros)
        return SensorStatus::offline;
    const double temperature = reading->temperature;
    if (!std::isnan(temperature) && (temperature < config.thresholds.min || temperature > config.thresholds.max))
        return SensorStatus::outOfRange;
    return SensorStatus::online;
}

QCoro::Task<TempMonitoringData> TempMonitoringService::getLatestReadings()
{
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        co_return TempMonitoringData{};
    FoodSafetyRemoteRepository& remote = m_container.read(foodSafetyRemoteRepositoryProvider);
    // The three reads run at once (a task runs until its first wait when made).
    QCoro::Task<QList<SensorConfig>> configsRead = remote.fetchSensorConfigs(*siteId);
    QCoro::Task<QList<SensorDiscovery>> discoveriesRead = remote.fetchSensorDiscoveries(*siteId);
    QCoro::Task<QList<DeviceRecord>> devicesRead = remote.fetchDevicesForSite(*siteId);
    // Each read is awaited in its own try, so all three have ended before anything is thrown. If
    // several fail, the one awaited first is passed on, whichever failed first in time.
    std::exception_ptr failure;
    QList<SensorConfig> configs;
    QList<SensorDiscovery> discoveries;
    TempMonitoringData data;
    try {
        configs = co_await std::move(configsRead);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        discoveries = co_await std::move(discoveriesRead);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    try {
        data.devices = co_await std::move(devicesRead);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);

    QStringList ids;
    for (const SensorConfig& config : configs)
        ids.append(config.sensorId);
    const QHash<QString, SensorReading> latest = co_await remote.getLatestReadingPerSensor(*siteId, ids);
    // Taken once and after the readings have come, so the age of each sensor is measured against
    // the same moment.
    const qint64 now = m_container.read(clockProvider).nowMicros();
    for (const SensorConfig& config : configs) {
        const auto found = latest.constFind(config.sensorId);
        const std::optional<SensorReading> reading = found == latest.constEnd() ? std::nullopt : std::optional(*found);
        data.sensors.append(SensorWithReading{config, reading, determineStatus(config, reading, now)});
    }
    // Stable, so sensors of equal status keep the order of the configurations.
    std::stable_sort(data.sensors.begin(), data.sensors.end(), [](const SensorWithReading& a, const SensorWithReading& b) {
        return rank(a.status) < rank(b.status);
    });
    // Sensors already configured and those marked ignored are left out of the discoveries.
    const QSet<QString> configured(ids.begin(), ids.end());
    for (const SensorDiscovery& discovery : discoveries)
        if (!configured.contains(discovery.sensorId) && discovery.status != DiscoveryStatus::ignored)
            data.discoveries.append(discovery);
    co_return data;
}

std::unique_ptr<TempMonitoringService> makeTempMonitoringService(Ref& ref)
{
    return std::make_unique<TempMonitoringService>(ref.container());
}

const FutureProvider<TempMonitoringData> latestSensorReadingsProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<TempMonitoringData> {
        ref.watch(currentSiteIdProvider);
        co_return co_await ref.read(tempMonitoringServiceProvider).getLatestReadings();
    }};

}  // namespace brelvo
