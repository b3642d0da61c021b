#pragma once

// The judgements of a record's answers: each section's status from its own fields, the roll-up of
// the sections into the record's status, and the pass/fail results a form declares. Pure: no
// storage, clock or network.

#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/form_entry.h"
#include "features/food_safety/model/form_status.h"

#include <QJsonObject>
#include <QList>

namespace brelvo {

struct SectionStatusEvaluator {
    // Not started without visible answerable fields; fail on the first broken bound; else pass
    // when every required field is answered, not started when none is, action needed between.
    static FormStatus evaluate(const FormSection& section, const QJsonObject& values);
    // The visible required fields still unanswered, in order; none for an untouched optional
    // section.
    static QList<FormElement> missingRequired(const FormSection& section, const QJsonObject& values);
    // The most severe section status (pass, not started, action needed, fail); an untouched
    // section counts as passed when optional and as needing action otherwise.
    static FormStatus rollUpForm(const QList<FormSection>& sections, const QJsonObject& values);
};

struct ComputedStatusRules {
    // Each declaration's result under its id; an unknown rule gives na.
    static ComputedStatuses evaluate(const FoodSafetyForm& form, const QJsonObject& values);
};

}  // namespace brelvo
