#pragma once

// The twelve tools through which the food-safety assistant acts on the shop's data: six over
// form definitions ("forms."), three over the site rules ("siteRules."), the starter set's
// tailoring ("starterSet.propose") and two over filed records ("entries."). Which conversation
// may call which is the surfaces' choice. Every tool acts for the current site only.

#include "base/di/provider.h"
#include "features/ai/model/tool_spec.h"
#include "features/food_safety/model/food_safety_form.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QTimeZone>

#include <optional>

namespace brelvo {

class ToolRegistry;

inline const QString kSiteMustBeActive = QStringLiteral("siteId must be the active site");

// The twelve, in registration order; the handlers read the services and the current site from
// `container` at each call.
QList<ToolDefinition> foodSafetyTools(ProviderContainer& container);
void registerFoodSafetyTools(ToolRegistry& registry, ProviderContainer& container);

// Read before every food-safety conversation: registers the tools the first time, for the
// container's life.
extern const Provider<bool> foodSafetyToolsRegistrarProvider;

// The day a back-dated record covers, at local midnight; none for no date, no readable date or
// a day after today.
std::optional<QDateTime> parseRecordedFor(const QJsonValue& value, const QDateTime& now);

// The answers a model may file: no value that names a file or a stored object (a map with
// "localPath" or "s3Key", at any depth) and nothing under a picture, signature or file field,
// since filing would upload and then delete a device file or adopt another record's object.
QJsonObject withoutFileReferences(const QJsonObject& values, const FoodSafetyForm& form);

}  // namespace brelvo
