#pragma once

// A food-safety form described to a language model as a tool of its own, "fill_" + the form's
// id, whose parameters are the form's fields with who completed the check first.

#include "features/food_safety/model/food_safety_form.h"

#include <QJsonObject>

namespace brelvo {

struct FormToolDefinition {
    QJsonObject tool;   // "name", "description", "parameters"
};

FormToolDefinition formToToolSchema(const FoodSafetyForm& form);

}  // namespace brelvo
