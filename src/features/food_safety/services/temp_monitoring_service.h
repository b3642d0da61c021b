#pragma once

// The temperature-monitoring overview of the current site: its hubs, every configured sensor
// with its newest reading and status, and the sensors a hub heard that nobody set up yet.

#include "base/clock.h"
#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "features/food_safety/model/sensor_records.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

class FoodSafetyRemoteRepository;

struct TempMonitoringData {
    QList<DeviceRecord> devices{};
    QList<SensorWithReading> sensors{};   // out of range first, then online, then offline
    QList<SensorDiscovery> discoveries{};
};

class TempMonitoringService {
public:
    // A reading older than this is stale.
    static constexpr qint64 freshMicros = 1800000000;   // 30 minutes

    TempMonitoringService(ProviderContainer& container) : m_container(container) {}

    // Empty without a current site; a failed cloud read is passed on.
    QCoro::Task<TempMonitoringData> getLatestReadings();
    // Offline without a reading or with one older than 30 minutes; out of range beyond a
    // threshold (one on it is online).
    static SensorStatus determineStatus(const SensorConfig& config, const std::optional<SensorReading>& reading,
                                        qint64 nowMicros);

private:
    ProviderContainer& m_container;
};

std::unique_ptr<TempMonitoringService> makeTempMonitoringService(Ref& ref);
inline const Provider<TempMonitoringService> tempMonitoringServiceProvider{&makeTempMonitoringService};

extern const FutureProvider<TempMonitoringData> latestSensorReadingsProvider;

}  // namespace brelvo
