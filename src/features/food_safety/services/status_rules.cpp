/*
 * Judges a record's answers in two independent ways. SectionStatusEvaluator works from the form's
 * structure: visible fields, their bounds and their required marks give each section a status, and
 * the worst of these becomes the record's. ComputedStatusRules works from a fixed table of named
 * rules that look up answers by hard-coded field ids, so renaming such a field in a form leaves
 * its rule without an answer. Both read loosely typed JSON through the same small helpers, which
 * decide what counts as a number, a set flag or a given text.
 */
#include "features/food_safety/services/status_rules.h"

#include <QJsonArray>
#include <QJsonValue>

#include <functional>
#include <optional>

namespace brelvo {

namespace {

// Decides whether a required field is filled in. The answer false and the number 0 count as
// answered, while a text of spaces and an empty list do not.
bool isAnswered(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: return false;
    case QJsonValue::String: return !value.toString().trimmed().isEmpty();
    case QJsonValue::Array: return !value.toArray().isEmpty();
    default: return true;   // a flag, a number, or a map such as a photo
    }
}

QString valueText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // A whole number is written without decimals, so 5.0 gives "5" and 4.5 gives "4.5".
        return number == qint64(number) ? QString::number(qint64(number)) : QString::number(number);
    }
    default: return {};
    }
}

// Accepts a JSON number or a text that parses as one, so " 4.5 " gives 4.5. Blank text, "4,5" and
// flags give no number, and callers treat that as unanswered, not as zero.
std::optional<double> numberIn(const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    const double parsed = valueText(value).trimmed().toDouble(&ok);
    return ok ? std::optional(parsed) : std::nullopt;
}

// Only a JSON true or the exact text "true" sets a flag; the number 1 and the text "True" do not.
bool flagSet(const QJsonValue& value)
{
    return (value.isBool() && value.toBool()) || (value.isString() && value.toString() == QStringLiteral("true"));
}

// A text answer; a flag or a number where a text belongs counts as no answer.
std::optional<QString> textIn(const QJsonValue& value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

bool textGiven(const QJsonValue& value)
{
    const std::optional<QString> text = textIn(value);
    return text && !text->trimmed().isEmpty();
}

// A value that is not a list gives no rows, and list items that are not objects are dropped, so
// rules can loop without checking types.
QList<QJsonObject> ruleRowsOf(const QJsonValue& value)
{
    QList<QJsonObject> rows;
    for (const QJsonValue& row : value.toArray()) {
        if (row.isObject())
            rows.append(row.toObject());
    }
    return rows;
}

// Looks up the meaning the form attaches to the chosen option. No choice, an unknown field, a
// field without meanings and an option missing from them all give nothing, which lets callers fall
// back on the option's wording.
std::optional<QString> meaningOf(const FoodSafetyForm& form, const QString& fieldId, const std::optional<QString>& chosen)
{
    if (!chosen)
        return std::nullopt;
    for (const FormElement& element : form.allElements()) {
        if (element.id != fieldId)
            continue;
        if (!element.optionMeanings)
            return std::nullopt;
        for (const auto& [option, meaning] : *element.optionMeanings) {
            if (option == *chosen)
                return meaning;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// Orders the statuses for the roll-up, where a higher number wins. These ranks are separate from
// the enum's own values.
int severity(FormStatus status)
{
    switch (status) {
    case FormStatus::pass: return 0;
    case FormStatus::notStarted: return 1;
    case FormStatus::actionRequired: return 2;
    case FormStatus::fail: return 3;
    }
    return 0;
}

ComputedStatusValue passIf(bool passed)
{
    return passed ? ComputedStatusValue::pass : ComputedStatusValue::fail;
}

// Judges the last row in list order that holds a readable temperature; earlier rows do not matter
// and the limit itself passes. With a limit of 21, readings of 60, 30 and 20 pass, while 60, 20
// and 24 fail. A blank final row is skipped, so the reading before it decides.
ComputedStatusValue lastRowWithin(const QJsonObject& values, double limit)
{
    std::optional<double> last;
    for (const QJsonObject& row : ruleRowsOf(values.value("readings"))) {
        if (const std::optional<double> temp = numberIn(row.value("temp")))
            last = temp;
    }
    return last ? passIf(*last <= limit) : ComputedStatusValue::na;
}

ComputedStatusValue acceptance(const FoodSafetyForm& form, const QJsonObject& values, const QString& field)
{
    // A flag or a number where the text belongs counts as no answer.
    const std::optional<QString> text = textIn(values.value(field));
    if (!text)
        return ComputedStatusValue::na;
    // The form's own option meanings come first, so a differently worded option can still mean
    // yes. Without one, only the exact text "Yes" passes.
    const QString meaning = meaningOf(form, field, text)
                                .value_or(*text == QStringLiteral("Yes") ? QStringLiteral("yes") : QStringLiteral("no"));
    return passIf(meaning == QStringLiteral("yes"));
}

// Guesses the storage type from the wording when the form gives no meaning. "Dry goods" gives dry
// and "Frozen fish" gives frozen; anything else, including no category, is judged as chilled. Dry
// is tested first, so it wins if both words appear.
QString legacyCategoryMeaning(const std::optional<QString>& category)
{
    const QString lower = category.value_or(QString()).toLower();
    if (lower.contains(QStringLiteral("dry")))
        return QStringLiteral("dry");
    if (lower.contains(QStringLiteral("frozen")))
        return QStringLiteral("frozen");
    return QStringLiteral("chilled");
}

bool absent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

using Rule = std::function<ComputedStatusValue(const FoodSafetyForm&, const QJsonObject&)>;

// Built once, on first use. The ids here must equal the rule ids that forms declare, since a
// mismatch quietly yields na.
const QList<QPair<QString, Rule>>& ruleTable()
{
    static const QList<QPair<QString, Rule>> rules{
        {QStringLiteral("cooling_2h"), [](const FoodSafetyForm&, const QJsonObject& v) { return lastRowWithin(v, 21); }},
        {QStringLiteral("cooling_6h"), [](const FoodSafetyForm&, const QJsonObject& v) { return lastRowWithin(v, 5); }},
        {QStringLiteral("reheating_final"),
         [](const FoodSafetyForm&, const QJsonObject& v) {
             const std::optional<double> final = numberIn(v.value("final_temp"));
             // The limit is included: 75 passes and 74.9 fails.
             return final ? passIf(*final >= 75) : ComputedStatusValue::na;
         }},
        {QStringLiteral("delivery_acceptance"),
         [](const FoodSafetyForm& f, const QJsonObject& v) { return acceptance(f, v, QStringLiteral("accepted")); }},
        {QStringLiteral("delivery_temp"),
         [](const FoodSafetyForm& f, const QJsonObject& v) {
             const std::optional<double> arrival = numberIn(v.value("arrival_temp"));
             if (!arrival)
                 return ComputedStatusValue::na;
             const std::optional<QString> category = textIn(v.value("product_category"));
             const QString meaning =
                 meaningOf(f, QStringLiteral("product_category"), category).value_or(legacyCategoryMeaning(category));
             // Dry goods have no temperature limit, so even a recorded temperature gives na.
             if (meaning == QStringLiteral("dry"))
                 return ComputedStatusValue::na;
             // An arrival at -15 passes as frozen and -10 fails; a chilled arrival passes at 5 and
             // fails at 5.1.
             return passIf(*arrival <= (meaning == QStringLiteral("frozen") ? -12.0 : 5.0));
         }},
        {QStringLiteral("cleaning_completion"),
         [](const FoodSafetyForm&, const QJsonObject& v) {
             // An unanswered field must be told apart from a "no" here, because flagSet() gives
             // false for both.
             if (absent(v.value("completed")))
                 return ComputedStatusValue::na;
             if (!flagSet(v.value("completed")))
                 return ComputedStatusValue::fail;
             if (!flagSet(v.value("issues_found")))
                 return ComputedStatusValue::pass;
             // Completed cleaning with issues passes only if a corrective action was written down.
             return passIf(textGiven(v.value("corrective_action")));
         }},
        {QStringLiteral("pest_activity"),
         [](const FoodSafetyForm&, const QJsonObject& v) {
             if (absent(v.value("pests_observed")))
                 return ComputedStatusValue::na;
             if (!flagSet(v.value("pests_observed")))
                 return ComputedStatusValue::pass;
             // Seeing pests is not a failure in itself; the result turns on whether an action was
             // recorded.
             return passIf(textGiven(v.value("action_taken")));
         }},
        {QStringLiteral("cold_storage_all_temps"),
         [](const FoodSafetyForm&, const QJsonObject& v) {
             bool any = false;
             // Blank units are skipped and the first one above 5 fails the whole record. Readings
             // of 3, 5 and 6 fail, 3 and 5 pass, and no reading at all gives na.
             for (int unit = 1; unit <= 15; ++unit) {
                 if (const std::optional<double> temp = numberIn(v.value(QStringLiteral("unit_%1").arg(unit)))) {
                     any = true;
                     if (*temp > 5)
                         return ComputedStatusValue::fail;
                 }
             }
             return any ? ComputedStatusValue::pass : ComputedStatusValue::na;
         }},
        {QStringLiteral("training_competency"),
         [](const FoodSafetyForm& f, const QJsonObject& v) { return acceptance(f, v, QStringLiteral("competency_verified")); }},
        {QStringLiteral("accident_clearance"),
         [](const FoodSafetyForm&, const QJsonObject& v) {
             // This rule never fails: until a text is given the result stays na.
             return textGiven(v.value("return_clearance")) ? ComputedStatusValue::pass : ComputedStatusValue::na;
         }},
        {QStringLiteral("corrective_verification"),
         [](const FoodSafetyForm&, const QJsonObject& v) {
             return textGiven(v.value("verification")) ? ComputedStatusValue::pass : ComputedStatusValue::na;
         }},
        {QStringLiteral("walkthrough_findings"),
         [](const FoodSafetyForm&, const QJsonObject& v) {
             // There is no na here: a record with neither the flag nor any findings passes, even
             // if nothing was filled in.
             return passIf(!flagSet(v.value("pests_signs")) && ruleRowsOf(v.value("findings")).isEmpty());
         }},
        {QStringLiteral("auto_units_working"),
         [](const FoodSafetyForm&, const QJsonObject& v) {
             const QList<QJsonObject> rows = ruleRowsOf(v.value("units"));
             if (rows.isEmpty())
                 return ComputedStatusValue::na;
             for (const QJsonObject& row : rows) {
                 // Each unit must be confirmed with a JSON true, so a row with no answer fails.
                 if (!(row.value("working").isBool() && row.value("working").toBool()))
                     return ComputedStatusValue::fail;
             }
             return ComputedStatusValue::pass;
         }},
        {QStringLiteral("manual_units_in_range"),
         [](const FoodSafetyForm&, const QJsonObject& v) {
             const QList<QJsonObject> rows = ruleRowsOf(v.value("units"));
             if (rows.isEmpty())
                 return ComputedStatusValue::na;
             for (const QJsonObject& row : rows) {
                 // The opposite default to the rule above: only an explicit false fails, and a row
                 // without an answer does not count against the record.
                 if (row.value("in_range").isBool() && !row.value("in_range").toBool())
                     return ComputedStatusValue::fail;
             }
             return ComputedStatusValue::pass;
         }},
    };
    return rules;
}

// Info elements and fields hidden by the current answers are left out, so a hidden required field
// cannot hold a section back and a hidden value cannot break a bound.
QList<FormElement> answerable(const FormSection& section, const QJsonObject& values)
{
    QList<FormElement> fields;
    for (const FormElement& element : section.elements) {
        if (element.type != FieldType::info && element.isVisibleGiven(values))
            fields.append(element);
    }
    return fields;
}

}  // namespace

FormStatus SectionStatusEvaluator::evaluate(const FormSection& section, const QJsonObject& values)
{
    const QList<FormElement> fields = answerable(section, values);
    if (fields.isEmpty())
        return FormStatus::notStarted;
    // Bounds are checked before completeness, so one value out of range fails the section even
    // while required fields are empty. With a maximum of 5, the value 5 is accepted and 7 fails.
    for (const FormElement& field : fields) {
        if (field.type != FieldType::number && field.type != FieldType::temperature)
            continue;
        const std::optional<double> number = numberIn(values.value(field.id));
        if (!number)
            continue;
        if ((field.minValue && *number < *field.minValue) || (field.maxValue && *number > *field.maxValue))
            return FormStatus::fail;
    }
    int required = 0;
    int answered = 0;
    for (const FormElement& field : fields) {
        if (!field.required)
            continue;
        ++required;
        if (isAnswered(values.value(field.id)))
            ++answered;
    }
    // Must come before the test for no answers: a section without required fields has 0 of 0
    // answered and passes. With three required fields, none answered is not started, two is action
    // required and three is pass.
    if (answered == required)
        return FormStatus::pass;
    return answered == 0 ? FormStatus::notStarted : FormStatus::actionRequired;
}

QList<FormElement> SectionStatusEvaluator::missingRequired(const FormSection& section, const QJsonObject& values)
{
    // Once a required field of an optional section is answered, its other required fields are
    // reported as missing too.
    if (section.optional && evaluate(section, values) == FormStatus::notStarted)
        return {};
    QList<FormElement> missing;
    for (const FormElement& field : answerable(section, values)) {
        if (field.required && !isAnswered(values.value(field.id)))
            missing.append(field);
    }
    return missing;
}

FormStatus SectionStatusEvaluator::rollUpForm(const QList<FormSection>& sections, const QJsonObject& values)
{
    if (sections.isEmpty())
        return FormStatus::notStarted;
    FormStatus result = FormStatus::pass;
    for (const FormSection& section : sections) {
        FormStatus status = evaluate(section, values);
        // Replaced before the comparison, so not started can never be the result when there are
        // sections. A passed section and an untouched mandatory one roll up to action required.
        if (status == FormStatus::notStarted)
            status = section.optional ? FormStatus::pass : FormStatus::actionRequired;
        if (severity(status) > severity(result))
            result = status;
    }
    return result;
}

ComputedStatuses ComputedStatusRules::evaluate(const FoodSafetyForm& form, const QJsonObject& values)
{
    ComputedStatuses results;
    for (const ComputedStatusDeclaration& declaration : form.computedStatusDeclarations) {
        // Starting from na means that a declaration whose rule is not in the table still gets an
        // entry.
        ComputedStatusValue result = ComputedStatusValue::na;
        for (const auto& [ruleId, rule] : ruleTable()) {
            if (ruleId == declaration.ruleId) {
                result = rule(form, values);
                break;
            }
        }
        results.insert(declaration.id, result);
    }
    return results;
}

}  // namespace brelvo
