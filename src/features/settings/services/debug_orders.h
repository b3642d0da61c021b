#pragma once

// The current site's order items of one local day, as the cloud table holds them, for the
// operators' debug page. Nothing is cached on the device.

#include "base/di/provider_family.h"

#include <QCoro/QCoroTask>

#include <QDate>
#include <QJsonObject>
#include <QList>

namespace brelvo {

class ProviderContainer;

// Every result page of the day's "ORDER#" items, in sort-key (time) order, in the document form
// (numbers as doubles). Fails without a loaded site.
QCoro::Task<QList<QJsonObject>> fetchDebugOrders(ProviderContainer& container, QDate day);

// The item as JSON text indented by four spaces a level.
QString jsonPretty(const QJsonObject& item);

// One value per day, dropped when the page that watches it goes.
extern const FutureProviderFamily<QList<QJsonObject>, QDate> debugOrdersProvider;

}  // namespace brelvo
