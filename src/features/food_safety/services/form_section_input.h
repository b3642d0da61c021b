#pragma once

// The sections of a form as the assistant sends them: the JSON Schema it is told to follow, the
// checks that turn a malformed answer into one sentence it can act on, and the two repairs made
// on the way in (dates worded as follow-ups become reminders; option meanings the old form had
// survive a rewrite that leaves them out).

#include "exceptions/app_exception.h"
#include "features/food_safety/model/food_safety_form.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

namespace brelvo {

// The one failure the form tools hand the model as {"error": message}.
class FormSectionParseException : public AppException {
public:
    explicit FormSectionParseException(QString message) : AppException(std::move(message)) {}
};

// One field's schema; without row elements it is the schema of a table's column.
QJsonObject formElementInputSchema(bool includeRowElements = true);
const QJsonObject& formSectionInputSchema();
// The list of sections, as "forms.update" offers it.
const QJsonObject& formSectionsInputSchema();

// Null or absent gives no sections; anything the checks refuse throws FormSectionParseException
// and nothing is converted.
QList<FormSection> parseFormSections(const QJsonValue& value);
// Marks the top-level date fields worded as a follow-up unless their JSON says otherwise.
FormSection markFollowUpDates(const FormSection& section, const QJsonArray& rawElements);
// Keeps the old form's meanings for the options a rewritten field still has.
QList<FormSection> carryOverOptionMeanings(const QList<FormSection>& sections, const FoodSafetyForm& old);

}  // namespace brelvo
