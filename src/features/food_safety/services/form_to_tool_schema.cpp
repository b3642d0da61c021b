/*
 * Turns a form into a tool definition whose parameters follow JSON Schema conventions.
 * formToToolSchema indexes the form's option lists by id, then walks the sections in order and
 * hands each element to addElement, which writes one property under the element's id and notes the
 * id when an answer is required. Repeatable rows send their own elements back through addElement,
 * so nested cells are described by the same rules. The result depends on the form alone.
 */
#include "features/food_safety/services/form_to_tool_schema.h"

#include <QHash>
#include <QJsonArray>

namespace brelvo {

namespace {

const QString kMediaSuffix = QStringLiteral(" \u2014 S3 key or local file path.");

QJsonObject describedAs(const char* type, const QString& description)
{
    return {{"type", QString::fromLatin1(type)}, {"description", description}};
}

QJsonObject numberProperty(const FormElement& element, const QString& description)
{
    QJsonObject property = describedAs("number", description);
    // Each bound stands by itself and is tested for presence, not value: a minimum of 0 is still
    // written, and a field with only a maximum of 5 gets "maximum": 5 and no "minimum".
    if (element.minValue)
        property.insert("minimum", *element.minValue);
    if (element.maxValue)
        property.insert("maximum", *element.maxValue);
    return property;
}

void addElement(const FormElement& element, QJsonObject& properties, QJsonArray& required,
                const QHash<QString, OptionList>& optionLists)
{
    // Help text that is set but empty counts as absent, so the label still describes the field.
    const QString description = element.helpText && !element.helpText->isEmpty() ? *element.helpText : element.label;
    QJsonObject property;
    switch (element.type) {
    case FieldType::text:
        property = describedAs("string", description);
        break;
    case FieldType::number:
        property = numberProperty(element, description);
        break;
    case FieldType::temperature:
        property = numberProperty(element, description + QStringLiteral(" (\u00B0C)"));
        break;
    case FieldType::dropdown: {
        property = describedAs("string", description);
        QStringList options = element.options.value_or(QStringList());
        // A linked list found on the form replaces the element's own options, even when that list
        // is empty; a source id that matches no list leaves the element's own options in force.
        if (element.optionsSourceId && optionLists.contains(*element.optionsSourceId))
            options = optionLists.value(*element.optionsSourceId).options;
        // An empty "enum" would allow no value at all, so without options the field stays a free
        // string.
        if (!options.isEmpty())
            property.insert("enum", QJsonArray::fromStringList(options));
        break;
    }
    case FieldType::multiSelect: {
        property = describedAs("array", description);
        QJsonObject items{{"type", "string"}};
        if (element.options && !element.options->isEmpty())
            items.insert("enum", QJsonArray::fromStringList(*element.options));
        property.insert("items", items);
        break;
    }
    case FieldType::yesNo:
    case FieldType::checkbox:
        property = describedAs("boolean", description);
        break;
    case FieldType::datetime:
        property = {{"type", "string"}, {"format", "date-time"}, {"description", description}};
        break;
    case FieldType::date:
        property = {{"type", "string"}, {"format", "date"}, {"description", description}};
        break;
    case FieldType::image:
    case FieldType::signature:
        property = describedAs("string", description + kMediaSuffix);
        break;
    case FieldType::attachment:
        property = describedAs("string", description + QStringLiteral(" \u2014 uploaded file: S3 key or local path."));
        break;
    case FieldType::staffRef:
        property = describedAs("string", description + QStringLiteral(" \u2014 user ID."));
        break;
    case FieldType::repeatableRow: {
        property = describedAs("array", description);
        QJsonObject rowProperties;
        // Cells share the outer call's signature but not its list: their required ids are
        // collected here and dropped, because the outer "required" may name only top-level
        // properties, and a cell's id is not one.
        QJsonArray unused;
        for (const FormElement& row : element.rowElements.value_or(QList<FormElement>()))
            addElement(row, rowProperties, unused, optionLists);
        QJsonObject items{{"type", "object"}};
        if (!rowProperties.isEmpty())
            items.insert("properties", rowProperties);
        property.insert("items", items);
        break;
    }
    // Returning before the insert keeps these elements out of both places, so one marked required
    // never names a property that does not exist.
    case FieldType::info:
    case FieldType::entryRef:
        return;
    }
    properties.insert(element.id, property);
    if (element.required)
        required.append(element.id);
}

}  // namespace

FormToolDefinition formToToolSchema(const FoodSafetyForm& form)
{
    QHash<QString, OptionList> optionLists;
    for (const OptionList& list : form.optionLists)
        optionLists.insert(list.id, list);
    QJsonObject properties{
        {"verified_by", describedAs("string", QStringLiteral("Name of the person completing or verifying this check (e.g. "
                                                             "\"Sarah\")."))}};
    QJsonArray required{"verified_by"};
    for (const FormSection& section : form.sections)
        for (const FormElement& element : section.elements)
            addElement(element, properties, required, optionLists);
    QString name = form.id;
    // Works on a copy of the id: "fridge-check 1" becomes "fill_fridge_check_1". Characters other
    // than hyphens and spaces pass through unchanged.
    name.replace(QLatin1Char('-'), QLatin1Char('_')).replace(QLatin1Char(' '), QLatin1Char('_'));
    QJsonObject parameters{{"type", "object"}, {"properties", properties}};
    if (!required.isEmpty())
        parameters.insert("required", required);
    return {{{"name", QStringLiteral("fill_") + name},
             {"description", form.description && !form.description->isEmpty() ? *form.description : form.name},
             {"parameters", parameters}}};
}

}  // namespace brelvo
