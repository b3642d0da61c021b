/*
 * Builds the JSON Schema that describes form sections and turns JSON of that shape into section
 * models. Parsing takes two passes: the check functions walk the whole tree and throw a labelled
 * message at the first problem, and only then is each section converted and its follow-up dates
 * marked. Schema and checks read the same list of type names, so what is offered is also accepted.
 * Restoring option meanings is a separate step that the parser does not call: it needs the parsed
 * sections and the old form. The only lasting state is constant data built on first use.
 */
#include "features/food_safety/services/form_section_input.h"

#include "core/connectivity/failure_after_lead.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace brelvo {

namespace {

// Serves both as the schema's enum and as the list the type check accepts, so a type added here is
// offered and let through at once. Its order is the order shown in the schema and in the error
// text.
const QStringList& fieldTypeNames()
{
    static const QStringList names{"text",  "number",    "temperature", "dropdown",  "multiSelect", "yesNo",
                                   "checkbox", "datetime", "date",       "image",     "signature",   "attachment",
                                   "staffRef", "info",     "repeatableRow", "entryRef"};
    return names;
}

// Matches anywhere in the text and ignores case: "follow_up_date", "Followup", "Re-check by" and
// "Reminder" all hit. The pattern is compiled once, on the first call.
const QRegularExpression& followUpWording()
{
    static const QRegularExpression pattern(QStringLiteral("follow[\\s_-]?up|recheck|re[\\s_-]check|remind"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Fields a pass/fail rule reads by their own option texts.
bool readsOwnOptions(const QString& id)
{
    return id == QLatin1String("product_category") || id == QLatin1String("accepted") ||
           id == QLatin1String("competency_verified");
}

QJsonObject param(const char* type, const char* description = nullptr)
{
    // The description key is left out altogether when none is given. Descriptions are read as
    // UTF-8 because one of them holds a degree sign; type names are plain ASCII.
    QJsonObject property{{"type", QString::fromLatin1(type)}};
    if (description)
        property.insert("description", QString::fromUtf8(description));
    return property;
}

bool isNonEmptyText(const QJsonValue& value)
{
    return value.isString() && !value.toString().isEmpty();
}

QString quoted(const QString& key)
{
    return QLatin1Char('"') + key + QLatin1Char('"');
}

// A value of another type or an empty string is reported as missing too, so an id sent as the
// number 7 fails like an absent one. The label opens the message and tells the sender which field
// or section to mend.
void requireString(const QJsonObject& map, const QString& key, const QString& label)
{
    if (!isNonEmptyText(map.value(key)))
        throw FormSectionParseException(label + QStringLiteral(": missing ") + quoted(key));
}

// Checks one field and then, through recursion, its row fields. The index counts from zero, while
// messages count from one.
void checkElement(const QJsonValue& raw, const QString& parentLabel, int index)
{
    if (!raw.isObject())
        throw FormSectionParseException(parentLabel + QStringLiteral(": field %1 is not an object").arg(index + 1));
    const QJsonObject element = raw.toObject();
    // The id names the field when it is usable, otherwise its position under the parent does. The
    // second field of section "readings" without an id gives: section readings: field 2: missing
    // "id". The label is built before the id is checked so that this very failure can be located.
    const QString label = isNonEmptyText(element.value("id"))
                              ? QStringLiteral("field ") + element.value("id").toString()
                              : parentLabel + QStringLiteral(": field %1").arg(index + 1);
    requireString(element, QStringLiteral("id"), label);
    requireString(element, QStringLiteral("label"), label);
    if (!isNonEmptyText(element.value("type")))
        throw FormSectionParseException(label + QStringLiteral(": missing ") + quoted(QStringLiteral("type")));
    // "photo" passes as another word for "image" although the schema does not offer it. Only this
    // local copy is changed: the JSON keeps its own word, and the error below quotes the type as
    // it was sent.
    QString type = element.value("type").toString();
    if (type == QLatin1String("photo"))
        type = QStringLiteral("image");
    if (!fieldTypeNames().contains(type))
        throw FormSectionParseException(label + QStringLiteral(": type '") + element.value("type").toString() +
                                        QStringLiteral("' is not one of ") + fieldTypeNames().join(QStringLiteral(", ")));
    // An explicit null counts as no shared list. For the few ids whose own option texts a rule
    // reads, any other value is refused here, before a form can be built from it.
    const QJsonValue source = element.value("optionsSourceId");
    if (!source.isUndefined() && !source.isNull() && readsOwnOptions(element.value("id").toString()))
        throw FormSectionParseException(
            label + QStringLiteral(": cannot take its options from a shared list -- a food-safety pass/fail rule reads "
                                   "this field by its own options"));
    // Looks at the row fields whatever the field's type is, and follows them to any depth, though
    // the schema offers one level. The field's label becomes the parent label, so a column without
    // an id in field "temps" reads: field temps: field 1: missing "id".
    const QJsonValue rows = element.value("rowElements");
    if (rows.isUndefined() || rows.isNull())
        return;
    if (!rows.isArray())
        throw FormSectionParseException(label + QStringLiteral(": rowElements must be a list"));
    const QJsonArray list = rows.toArray();
    for (int i = 0; i < list.size(); ++i)
        checkElement(list[i], label, i);
}

void checkSection(const QJsonValue& raw, int index)
{
    if (!raw.isObject())
        throw FormSectionParseException(QStringLiteral("section %1: not an object").arg(index + 1));
    const QJsonObject section = raw.toObject();
    const QString label = QStringLiteral("section ") + (isNonEmptyText(section.value("id"))
                                                            ? section.value("id").toString()
                                                            : QString::number(index + 1));
    requireString(section, QStringLiteral("id"), label);
    requireString(section, QStringLiteral("title"), label);
    // A section may come without fields: absent and null both pass. Anything else that is not a
    // list is refused, because toArray would quietly turn it into an empty one.
    const QJsonValue elements = section.value("elements");
    if (elements.isUndefined() || elements.isNull())
        return;
    if (!elements.isArray())
        throw FormSectionParseException(label + QStringLiteral(": elements must be a list"));
    const QJsonArray list = elements.toArray();
    for (int i = 0; i < list.size(); ++i)
        checkElement(list[i], label, i);
}

// Flattens fields and their row fields into one map by id. A later insert replaces an earlier one,
// so if an id occurs twice the last one visited wins, and a row field is visited after the field
// that holds it.
void collectDeep(const QList<FormElement>& elements, QHash<QString, FormElement>& byId)
{
    for (const FormElement& element : elements) {
        byId.insert(element.id, element);
        if (element.rowElements)
            collectDeep(*element.rowElements, byId);
    }
}

// Returns the field with the old meanings filled in where it has none of its own. Row fields are
// merged first, because the early returns below would otherwise skip them for a table that has no
// options itself.
FormElement mergeMeanings(const FormElement& element, const QHash<QString, FormElement>& old)
{
    FormElement merged = element;
    if (merged.rowElements) {
        QList<FormElement> rows;
        for (const FormElement& row : *merged.rowElements)
            rows.push_back(mergeMeanings(row, old));
        merged = merged.copyWith({.rowElements = rows});
    }
    // Meanings sent with the new field win over the old ones, and without options there is nothing
    // to attach a meaning to.
    if (merged.optionMeanings || !merged.options || merged.options->isEmpty())
        return merged;
    const auto found = old.constFind(merged.id);
    if (found == old.constEnd() || !found->optionMeanings)
        return merged;
    // Walks the new options, so the result follows their order and drops meanings of options that
    // are gone. With old meanings Dry=dry and Chilled=chilled and new options Chilled and Frozen,
    // only Chilled=chilled remains. The text must match exactly: "chilled" would not find
    // "Chilled".
    OptionMeanings meanings;
    for (const QString& option : *merged.options) {
        for (const auto& [text, meaning] : *found->optionMeanings) {
            if (text == option) {
                meanings.push_back({option, meaning});
                break;
            }
        }
    }
    // When no option text survived, the field stays without meanings instead of getting an empty
    // list.
    if (meanings.isEmpty())
        return merged;
    return merged.copyWith({.optionMeanings = meanings});
}

}  // namespace

QJsonObject formElementInputSchema(bool includeRowElements)
{
    QJsonObject properties{
        {"id", param("string", "Stable lower_snake_case id, e.g. 'start_temp'. Referenced by entries and conditions -- "
                               "never reused or renamed once set.")},
        {"label", param("string", "User-facing label.")},
        {"type", QJsonObject{{"type", "string"}, {"enum", QJsonArray::fromStringList(fieldTypeNames())}}},
        {"required", param("boolean", "Whether the field must be filled before the form can be submitted. Defaults to true.")},
        {"hint", param("string", "Placeholder text shown inside the input.")},
        {"helpText", param("string", "Explanatory copy shown below the label -- also used as the description the agentic "
                                     "fill path shows the model later.")},
        {"widthHint", QJsonObject{{"type", "string"},
                                  {"enum", QJsonArray{"full", "compact"}},
                                  {"description", "'compact' renders at half width, left-aligned -- good for dates, times "
                                                  "and short dropdowns."}}},
        {"options", QJsonObject{{"type", "array"},
                                {"items", param("string")},
                                {"description", "Choices for type 'dropdown' or 'multiSelect'."}}},
        {"unit", param("string", "Display unit appended to the value, e.g. '\u00B0C'.")},
        {"minValue", param("number", "Lower bound for type 'number' or 'temperature'.")},
        {"maxValue", param("number", "Upper bound for type 'number' or 'temperature'.")},
        {"conditionFieldId", param("string", "Id of another field in the same form whose value controls this field's visibility.")},
        {"conditionValue", param("string", "The value conditionFieldId must have for this field to show.")},
        {"defaultValue", param("string", "Pre-filled value on form open.")},
        {"maxImages", param("integer", "Photo cap for type 'image'. Omit for the default.")},
        {"optionsSourceId", param("string", "Resolve a 'dropdown' field's options from a shared option list by id instead of "
                                            "options.")},
        {"isFollowUpDate",
         param("boolean", "Required on every field, but only means something on type 'date': true only on a date the person "
                          "must come back on -- a follow-up, a recheck, a remind-me-by. It turns the date the user enters "
                          "into a reminder on their schedule. False on everything else, including expiry, delivery, "
                          "training and birth dates.")},
        {"optionMeanings", QJsonObject{{"type", "object"},
                                       {"additionalProperties", param("string")},
                                       {"description", "Maps a 'dropdown' field's option text to a meaning a pass/fail rule "
                                                       "reads, e.g. {'Dry': 'dry', 'Chilled': 'chilled'}. Leave unset unless "
                                                       "told which meanings a field needs."}}},
        {"isCorrectiveAction", param("boolean", "True on the 'text' or 'dropdown' field that records what was done about a "
                                                "failure -- read by the compliance report instead of guessing from the "
                                                "label.")},
    };
    // The nested call passes false, which ends the recursion after one level; passing true there
    // would never return.
    if (includeRowElements)
        properties.insert("rowElements", QJsonObject{{"type", "array"},
                                                     {"items", formElementInputSchema(false)},
                                                     {"description", "Sub-fields for type 'repeatableRow' (e.g. time + temp "
                                                                     "+ note per row). One level only."}});
    // isFollowUpDate is required by the schema but not by the checks, so a field sent without it
    // still parses and the wording decides instead.
    return {{"type", "object"}, {"properties", properties}, {"required", QJsonArray{"id", "label", "type", "isFollowUpDate"}}};
}

const QJsonObject& formSectionInputSchema()
{
    static const QJsonObject schema{
        {"type", "object"},
        {"properties",
         QJsonObject{{"id", param("string", "Stable lower_snake_case id, e.g. 'readings'.")},
                     {"title", param("string", "Section heading.")},
                     {"helpText", param("string")},
                     {"optional", param("boolean", "True if the section can be deliberately skipped without blocking "
                                                   "submit. Defaults to false.")},
                     {"elements", QJsonObject{{"type", "array"}, {"items", formElementInputSchema()}}}}},
        {"required", QJsonArray{"id", "title"}}};
    return schema;
}

// Wraps the single-section schema in an array, so a change to a section's schema shows up here as
// well. Built once; callers get a reference to the shared object.
const QJsonObject& formSectionsInputSchema()
{
    static const QJsonObject schema{{"type", "array"}, {"items", formSectionInputSchema()}};
    return schema;
}

QList<FormSection> parseFormSections(const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw FormSectionParseException(QStringLiteral("sections must be a list"));
    // Every section is checked before the first is converted, so the conversion below can take
    // each entry as an object, and each elements value as a list or nothing.
    const QJsonArray raw = value.toArray();
    for (int i = 0; i < raw.size(); ++i)
        checkSection(raw[i], i);
    QList<FormSection> sections;
    try {
        for (const QJsonValue& section : raw) {
            const QJsonObject json = section.toObject();
            sections.push_back(markFollowUpDates(FormSection::fromJson(json), json.value("elements").toArray()));
        }
    } catch (...) {
        // Whatever the conversion throws leaves as the one exception type callers expect, with the
        // cause handed on for the message. current_exception has to be called inside the handler,
        // where the exception is still active.
        throw FormSectionParseException(
            failureAfterLead(QStringLiteral("sections could not be read: "), std::current_exception()));
    }
    return sections;
}

// Pairs fields with their JSON by position, so rawElements must be the list the section was read
// from, in the same order. Row fields are not looked at.
FormSection markFollowUpDates(const FormSection& section, const QJsonArray& rawElements)
{
    QList<FormElement> elements;
    bool marked = false;
    for (int i = 0; i < section.elements.size(); ++i) {
        const FormElement& element = section.elements[i];
        // A raw list shorter than the section gives an undefined value here, which counts as no
        // flag sent.
        const QJsonValue raw = i < rawElements.size() ? rawElements[i] : QJsonValue();
        // Tests that the key is present, not what it holds: an explicit false keeps a date named
        // "Recheck by" from being marked.
        const bool explicitFlag = raw.isObject() && raw.toObject().contains("isFollowUpDate");
        if (element.type == FieldType::date && !explicitFlag &&
            followUpWording().match(element.id + QLatin1Char(' ') + element.label).hasMatch()) {
            elements.push_back(element.copyWith({.isFollowUpDate = true}));
            marked = true;
        } else {
            elements.push_back(element);
        }
    }
    return marked ? section.copyWith(elements) : section;
}

// Matches fields by id across the whole form, not section by section, so a field moved to another
// section, or into or out of a table, keeps its meanings. A field whose id changed gets none.
QList<FormSection> carryOverOptionMeanings(const QList<FormSection>& sections, const FoodSafetyForm& old)
{
    QHash<QString, FormElement> byId;
    for (const FormSection& section : old.sections)
        collectDeep(section.elements, byId);
    if (byId.isEmpty())
        return sections;
    QList<FormSection> merged;
    for (const FormSection& section : sections) {
        QList<FormElement> elements;
        for (const FormElement& element : section.elements)
            elements.push_back(mergeMeanings(element, byId));
        merged.push_back(section.copyWith(elements));
    }
    return merged;
}

}  // namespace brelvo
