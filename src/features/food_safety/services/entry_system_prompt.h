#pragma once

// What the model is told when spoken words become "entries.create" calls: for voice entry every
// active form of the site with recent records, for voice fill only the form on screen with its
// answers so far. The wording steers the model; tests hold it line by line.

#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/services/voice_fill.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

// `now` is local time; `recentEntries` and `siteRules` are left out when blank; only active forms
// are listed, in the order given.
QString buildEntrySystemPrompt(const QString& userName, const QList<FoodSafetyForm>& forms, const QDateTime& now,
                               const std::optional<QString>& recentEntries, const QString& siteId,
                               const std::optional<QString>& siteRules,
                               const std::optional<FormOnScreen>& onScreen = std::nullopt);

// One line per field the model may fill ("id (type): description"), in the form's order.
QStringList fillableFieldLines(const FoodSafetyForm& form);

// The form's fields as a prompt lists them: "Fields: (none)", or the heading and a "- " line each.
QStringList formFieldsBlock(const FoodSafetyForm& form);

}  // namespace brelvo
