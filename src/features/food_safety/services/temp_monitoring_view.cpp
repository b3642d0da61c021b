/*
 * Turns the state of the sensor read into plain values for the page, and tells whether a hub with
 * a given code has been read. A failure outranks data, so data is copied into the view only
 * without one. The hub list and the flags are then worked out from that copy, which stays empty
 * while loading and after a failure.
 */
#include "features/food_safety/services/temp_monitoring_view.h"

#include "core/connectivity/staff_sentence.h"
#include "utils/log_categories.h"

#include <algorithm>

namespace brelvo {

QString tempMonitoringBodyName(TempMonitoringBody body)
{
    switch (body) {
    case TempMonitoringBody::loading:
        return QStringLiteral("loading");
    case TempMonitoringBody::error:
        return QStringLiteral("error");
    case TempMonitoringBody::setup:
        return QStringLiteral("setup");
    case TempMonitoringBody::list:
        return QStringLiteral("list");
    }
    return {};
}

TempMonitoringView tempMonitoringViewOf(const AsyncValue<TempMonitoringData>& value)
{
    TempMonitoringView view;
    view.reading = value.isLoading();
    const std::exception_ptr failure = value.latestError();
    const TempMonitoringData* data = failure ? nullptr : value.latestValue();
    if (failure) {
        view.body = TempMonitoringBody::error;
        view.error = staffSentence(failure, QStringLiteral("Could not load the sensors."), lcFoodSafety());
    } else if (data) {
        // The hubs alone decide: without one the body is setup, even if sensors or discoveries
        // came.
        view.body = data->devices.isEmpty() ? TempMonitoringBody::setup : TempMonitoringBody::list;
        view.shown = *data;
    }
    const TempMonitoringData& shown = view.shown;
    QStringList seen;
    // Unset, empty and all-blank addresses count as no recipient. A deviceId that turns up twice
    // is listed once, with the first such record.
    for (const DeviceRecord& device : shown.devices)
        if (device.alertRecipientEmails.value_or(QString()).trimmed().isEmpty() && !seen.contains(device.deviceId)) {
            seen.append(device.deviceId);
            view.withoutRecipients.append(device);
        }
    view.severalHubs = shown.devices.size() > 1;
    // Also true while loading or after a failure, as shown is empty then; the count below reads 0
    // in that case.
    view.waiting = shown.sensors.isEmpty() && shown.discoveries.isEmpty();
    view.discoveryCount =
        QStringLiteral("New sensors (") + QString::number(shown.discoveries.size()) + QLatin1Char(')');
    return view;
}

bool hubArrived(const TempMonitoringData& data, const QString& code)
{
    return std::any_of(data.devices.begin(), data.devices.end(),
                       [&code](const DeviceRecord& device) { return device.deviceId == code; });
}

}  // namespace brelvo
