/*
 * Holds the rules of the form builder that need no widgets: how field types are named and offered,
 * and how typed input becomes a FormElement. A new field goes from a PendingElement through
 * addedField(). An existing one is opened as a FieldEditState, changed by the user, and merged
 * back over the original by editedField(), which also reports renamed options. Both ways return
 * nothing when the input cannot make a valid field, and both use the same type checks, so a flag
 * that does not fit the type is dropped.
 */
#include "features/food_safety/ui/forms/form_builder_fields.h"

#include "utils/id_gen.h"
#include "utils/string_extensions.h"

namespace brelvo {

// There is no default case, so a compiler can warn when a new type lacks a label. A value outside
// the enum gives an empty string.
QString fieldTypeLabel(FieldType type)
{
    switch (type) {
    case FieldType::text: return QStringLiteral("Text");
    case FieldType::number: return QStringLiteral("Number");
    case FieldType::temperature: return QStringLiteral("Temperature (°C)");
    case FieldType::dropdown: return QStringLiteral("Dropdown");
    case FieldType::multiSelect: return QStringLiteral("Multi-select");
    case FieldType::yesNo: return QStringLiteral("Yes / No");
    case FieldType::checkbox: return QStringLiteral("Checkbox");
    case FieldType::datetime: return QStringLiteral("Date & time");
    case FieldType::date: return QStringLiteral("Date");
    case FieldType::image: return QStringLiteral("Photo");
    case FieldType::signature: return QStringLiteral("Signature");
    case FieldType::attachment: return QStringLiteral("Attachment");
    case FieldType::staffRef: return QStringLiteral("Staff (auto)");
    case FieldType::info: return QStringLiteral("Info / heading");
    case FieldType::repeatableRow: return QStringLiteral("Repeatable row");
    case FieldType::entryRef: return QStringLiteral("Linked record");
    }
    return QString();
}

// Staff, info and linked-record fields share the glyph that also serves as the fallback.
char16_t fieldTypeIcon(FieldType type)
{
    switch (type) {
    case FieldType::text: return 0xe261;
    case FieldType::number: return 0xf045;
    case FieldType::temperature: return 0xf076;
    case FieldType::dropdown: return 0xe5c6;
    case FieldType::multiSelect: return 0xe834;
    case FieldType::yesNo: return 0xe9f6;
    case FieldType::checkbox: return 0xe92d;
    case FieldType::datetime: return 0xe192;
    case FieldType::date: return 0xe935;
    case FieldType::image: return 0xe412;
    case FieldType::signature: return 0xe746;
    case FieldType::attachment: return 0xe226;
    case FieldType::repeatableRow: return 0xf101;
    case FieldType::staffRef:
    case FieldType::info:
    case FieldType::entryRef: return 0xe890;
    }
    return 0xe890;
}

// Lists every type labelled above except entryRef, which therefore has a name but is not offered
// for adding. The list is static, so the returned reference stays valid.
const QList<FieldType>& addableFieldTypes()
{
    static const QList<FieldType> types{
        FieldType::text,     FieldType::number, FieldType::temperature, FieldType::dropdown,  FieldType::multiSelect,
        FieldType::yesNo,    FieldType::checkbox, FieldType::datetime,  FieldType::date,      FieldType::image,
        FieldType::signature, FieldType::attachment, FieldType::staffRef, FieldType::info,    FieldType::repeatableRow,
    };
    return types;
}

// Columns are limited to these simple types; repeatableRow is left out, so rows are not offered
// inside rows.
const QList<FieldType>& columnFieldTypes()
{
    static const QList<FieldType> types{FieldType::text, FieldType::number, FieldType::temperature, FieldType::date,
                                        FieldType::datetime};
    return types;
}

QString columnTypeLabel(FieldType type)
{
    return fieldTypeLabel(type);
}

// Adds each part only when it applies: an optional text field without options reads "Text ·
// optional", and a required one just "Text".
QString fieldTileSubtitle(const FormElement& field)
{
    QString subtitle = fieldTypeLabel(field.type);
    if (field.options && !field.options->isEmpty())
        subtitle += QStringLiteral(" · ") + countOf(field.options->size(), QStringLiteral("option"));
    if (field.type == FieldType::repeatableRow && field.rowElements && !field.rowElements->isEmpty())
        subtitle += QStringLiteral(" · ") + countOf(field.rowElements->size(), QStringLiteral("column"));
    if (!field.required)
        subtitle += QStringLiteral(" · optional");
    return subtitle;
}

// Blank parts vanish and order is kept: "a, , b," gives "a" and "b". Duplicates stay, and an
// option cannot itself contain a comma.
QStringList splitOptions(const QString& text)
{
    QStringList options;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            options.append(trimmed);
    }
    return options;
}

// Returns nothing for a blank label, or for a repeatable row without a single labelled column.
// Input that does not belong to the chosen type is ignored, so options typed before switching to a
// number field do not reach the result.
std::optional<FormElement> addedField(const PendingElement& pending)
{
    const QString label = pending.label.trimmed();
    if (label.isEmpty())
        return std::nullopt;
    // A dropdown fed by suppliers carries a source id instead of its own options; whatever was
    // typed as options is then left unused.
    const bool listsSuppliers = pending.type == FieldType::dropdown && pending.fromSuppliers;
    QStringList options;
    if (pending.type == FieldType::multiSelect || (pending.type == FieldType::dropdown && !listsSuppliers))
        options = splitOptions(pending.options);
    std::optional<QList<FormElement>> columns;
    if (pending.type == FieldType::repeatableRow) {
        QList<FormElement> labelled;
        for (const PendingColumn& column : pending.columns) {
            const QString columnLabel = column.label.trimmed();
            // A blank column is skipped rather than refused: "Item", " " and "Temp" make a row of
            // two columns.
            if (columnLabel.isEmpty())
                continue;
            labelled.append(FormElement{.id = nanoid(),
                                        .label = columnLabel,
                                        .type = column.type,
                                        .required = column.required,
                                        .widthHint = ElementWidth::compact});
        }
        if (labelled.isEmpty())
            return std::nullopt;
        columns = labelled;
    }
    FormElement field{.id = nanoid(), .label = label, .type = pending.type, .required = pending.required};
    field.widthHint = ElementWidth::full;
    // Left unset rather than stored as an empty list when nothing usable was typed.
    if (!options.isEmpty())
        field.options = options;
    field.rowElements = columns;
    if (listsSuppliers)
        field.optionsSourceId = QStringLiteral("suppliers");
    field.isFollowUpDate = pending.type == FieldType::date && pending.followUp;
    field.isCorrectiveAction = canBeCorrectiveAction(pending.type) && pending.correctiveAction;
    return field;
}

// Goes by the field's id, not its label, so relabelling a field does not change the answer. A
// non-empty result also tells editedField() that each option needs a meaning.
QStringList optionMeaningsFor(const QString& fieldId)
{
    if (fieldId == QStringLiteral("product_category"))
        return {QStringLiteral("chilled"), QStringLiteral("frozen"), QStringLiteral("dry")};
    if (fieldId == QStringLiteral("accepted") || fieldId == QStringLiteral("competency_verified"))
        return {QStringLiteral("yes"), QStringLiteral("no")};
    return {};
}

QString optionMeaningLabel(const QString& key)
{
    static const QHash<QString, QString> labels{{QStringLiteral("chilled"), QStringLiteral("Chilled (5°C or colder)")},
                                                {QStringLiteral("frozen"), QStringLiteral("Frozen (-12°C or colder)")},
                                                {QStringLiteral("dry"), QStringLiteral("No temperature check")},
                                                {QStringLiteral("yes"), QStringLiteral("Yes")},
                                                {QStringLiteral("no"), QStringLiteral("No")}};
    // An unknown key is shown as it is.
    return labels.value(key, key);
}

// Copies the field into editable form, with absent texts as empty strings. Each option box
// remembers the text it opened with, which is how a rename is recognised later.
FieldEditState FieldEditState::of(const FormElement& field)
{
    FieldEditState state{.label = field.label,
                         .hint = field.hint.value_or(QString()),
                         .help = field.helpText.value_or(QString()),
                         .required = field.required,
                         .width = field.widthHint,
                         .followUpDate = field.isFollowUpDate,
                         .correctiveAction = field.isCorrectiveAction};
    for (const QString& option : field.options.value_or(QStringList{})) {
        auto box = std::make_shared<OptionBox>(OptionBox{option, option});
        // Meanings are stored by option text, and the first match wins. An option without one
        // leaves the box's meaning unset, to be picked by the user.
        if (field.optionMeanings)
            for (const auto& [text, meaning] : *field.optionMeanings)
                if (text == option) {
                    box->meaning = meaning;
                    break;
                }
        state.options.append(box);
    }
    return state;
}

bool hasOptions(const FormElement& field)
{
    return field.type == FieldType::dropdown || field.type == FieldType::multiSelect;
}

bool optionsAreShared(const FormElement& field)
{
    return field.optionsSourceId.has_value();
}

bool canBeCorrectiveAction(FieldType type)
{
    return type == FieldType::text || type == FieldType::dropdown;
}

// Merges the edits over the original. A blank label returns nothing and leaves the error
// untouched; an option lacking a required meaning returns nothing and sets the error, if a pointer
// was given.
std::optional<FieldEdit> editedField(const FormElement& original, const FieldEditState& state, QString* error)
{
    const QString label = state.label.trimmed();
    if (label.isEmpty())
        return std::nullopt;
    QStringList options;
    for (const auto& box : state.options)
        if (!box->text.trimmed().isEmpty())
            options.append(box->text.trimmed());
    // Maps opening text to new text for renamed options only: "Cold" changed to "Fridge" is
    // recorded as Cold to Fridge. Added boxes have no opening text, and blanked ones count as
    // removed, so neither appears here.
    QHash<QString, QString> changed;
    std::optional<OptionMeanings> meanings = original.optionMeanings;
    if (hasOptions(original) && !optionsAreShared(original)) {
        for (const auto& box : state.options) {
            const QString text = box->text.trimmed();
            if (!text.isEmpty() && box->openingText && *box->openingText != text)
                changed.insert(*box->openingText, text);
        }
        // With every option gone the field keeps its options, and so their meanings.
        if (!optionMeaningsFor(original.id).isEmpty() && !options.isEmpty()) {
            OptionMeanings picked;
            for (const auto& box : state.options) {
                const QString text = box->text.trimmed();
                if (text.isEmpty())
                    continue;
                if (!box->meaning) {
                    if (error)
                        *error = QStringLiteral(
                            "Pick \"Checked as\" for every option — a food safety rule reads this field");
                    return std::nullopt;
                }
                // The meaning comes from the box, not from a lookup by text, so it survives a
                // rename: "Cold" meaning chilled becomes "Fridge" meaning chilled.
                picked.append({text, *box->meaning});
            }
            meanings = picked;
        }
    }
    // Starting from a copy keeps what the editor does not touch, such as the id, type, row columns
    // and options source.
    FormElement field = original;
    field.label = label;
    field.required = state.required;
    // Blank hint and help texts are stored as absent, so clearing the box removes them.
    field.hint = state.hint.trimmed().isEmpty() ? std::nullopt : std::optional(state.hint.trimmed());
    field.helpText = state.help.trimmed().isEmpty() ? std::nullopt : std::optional(state.help.trimmed());
    field.widthHint = state.width;
    // An empty result does not wipe the list: if every option was blanked, the original options
    // stay.
    if (hasOptions(original) && !options.isEmpty())
        field.options = options;
    // The type is taken from the original because an edit cannot change it; a follow-up flag on
    // anything but a date is dropped.
    field.isFollowUpDate = original.type == FieldType::date && state.followUpDate;
    field.isCorrectiveAction = canBeCorrectiveAction(original.type) && state.correctiveAction;
    field.optionMeanings = meanings;
    return FieldEdit{field, changed};
}

}  // namespace brelvo
