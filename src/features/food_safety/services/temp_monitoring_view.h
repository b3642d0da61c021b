#pragma once

// What the temperature monitoring page shows of the latest read of the site's hubs and sensors:
// which body, whether a read is under way, the failure, the hubs no one gets alerts from, the
// hubs, the sensors and those heard but not yet added.

#include "base/di/async_value.h"
#include "features/food_safety/services/temp_monitoring_service.h"

#include <QList>
#include <QString>

namespace brelvo {

enum class TempMonitoringBody { loading, error, setup, list };
// "loading", "error", "setup" (no hub yet) or "list".
QString tempMonitoringBodyName(TempMonitoringBody body);

struct TempMonitoringView {
    TempMonitoringBody body = TempMonitoringBody::loading;
    bool reading = false;   // a read under way
    QString error{};   // error
    TempMonitoringData shown{};   // setup and list
    QList<DeviceRecord> withoutRecipients{};   // once each
    bool severalHubs = false;
    bool waiting = false;   // neither a sensor nor one heard
    QString discoveryCount{};   // "New sensors (2)"
};

// A read again keeps what was shown, the data or the failure, until it ends.
TempMonitoringView tempMonitoringViewOf(const AsyncValue<TempMonitoringData>& value);

// Whether the hub of `code` is among those read: the code is the hub's id exactly, letter case
// and all.
bool hubArrived(const TempMonitoringData& data, const QString& code);

}  // namespace brelvo
