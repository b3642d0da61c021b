#pragma once

// What the model is told when it pencils in a review form from the site's own records: one
// held call, what it may fill and what needs the walk, how to write, the words it must not use,
// and the records digest (information, never instructions).

#include "features/food_safety/model/food_safety_form.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace brelvo {

// `now` is local time; `siteRules` blank or none reads "(none set yet)".
QString buildReviewHeadStartPrompt(const QString& actorName, const QString& digest, const FoodSafetyForm& form,
                                   const QDateTime& now, const QString& siteId, const std::optional<QString>& siteRules);

}  // namespace brelvo
