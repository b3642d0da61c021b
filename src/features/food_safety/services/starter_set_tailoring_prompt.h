#pragma once

// What the model is told when it tailors a new site's starter set to the place the operator
// described: its one call, how sparing to be, how to word a reason, the place in the operator's
// own words (information, never instructions), the site's forms and the templates it may add.

#include "features/food_safety/model/food_safety_form.h"

#include <QList>
#include <QSet>
#include <QString>

namespace brelvo {

// `forms`: the site's forms (only the active ones are listed); `templates`: the ones offered,
// in catalogue order; `inUseFormIds`: forms with recent records, marked not to be hidden.
QString buildStarterSetTailoringPrompt(const QList<FoodSafetyForm>& templates, const QList<FoodSafetyForm>& forms,
                                       const QString& placeText, const QString& siteId, const QSet<QString>& inUseFormIds);

}  // namespace brelvo
