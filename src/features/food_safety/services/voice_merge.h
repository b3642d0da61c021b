#pragma once

// Spoken answers merged into a form's current ones: empty answers are filled, an answer that
// differs is kept and reported as a conflict for the person to decide, new table rows are added,
// and what is already there is left alone. Pure.

#include "features/food_safety/model/food_safety_form.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>

namespace brelvo {

struct VoiceMerge {
    QJsonObject applied;     // answers to set now, whole row lists of tables included
    QJsonObject conflicts;   // spoken answers of fields that hold another one

    bool isEmpty() const { return applied.isEmpty() && conflicts.isEmpty(); }
    bool operator==(const VoiceMerge&) const = default;
};

// None, blank text, an empty list or map, or false for a checkbox (false for yes/no is an answer).
bool isEmptyAnswer(const FormElement& element, const QJsonValue& value);

// `now` is local time; a spoken id that is no field of the form, or an empty answer, is skipped.
VoiceMerge mergeVoiceAnswers(const QJsonObject& current, const FoodSafetyForm& form, const QDateTime& now,
                             const QJsonObject& spoken);

}  // namespace brelvo
