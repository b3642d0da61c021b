/*
 * Reads, writes and copies the food safety form model: a form holds sections, a section holds
 * elements, and an element may itself hold elements as the columns of a row. Reading walks that
 * tree downwards through the fromJson functions, and toOrderedJson walks it the same way to write
 * it back under the same keys. Field type names come from one table used in both directions, so a
 * type that was written can be read again. Edits go through copyWith, which changes a copy and
 * leaves the source as it was, and cloning a form for a site is built on that.
 */
#include "features/food_safety/model/food_safety_form.h"

#include "base/clock.h"
#include "core/sync/sync_event.h"
#include "exceptions/format_exception.h"
#include "features/food_safety/model/answer_text.h"
#include "features/food_safety/model/fs_json.h"
#include "utils/date_extensions.h"
#include "utils/id_gen.h"
#include "utils/json_fields.h"

#include <QJsonArray>

#include <array>

namespace brelvo {

using fsjson::insertText;
using fsjson::requiredTime;

namespace {

// Indexed by the numeric value of FieldType, so the order here must match the enum, counted from
// zero. Moving a name or inserting one in the middle would change the meaning of forms already
// stored. The fixed size of 16 rejects extra names at compile time, but a missing one would leave
// a null pointer at the end.
constexpr std::array<const char*, 16> kFormFieldTypeNames{
    "text",  "number", "temperature", "dropdown",   "multiSelect", "yesNo",   "checkbox",      "datetime",
    "date",  "image",  "signature",   "attachment", "staffRef",    "info",    "repeatableRow", "entryRef"};

QJsonArray formTextArray(const QStringList& texts)
{
    return QJsonArray::fromStringList(texts);
}

}  // namespace

// The enum value is used directly as the array index without a range check, so a new FieldType
// needs its name in the table before it can be stored.
QString storedName(FieldType type)
{
    return QString::fromLatin1(kFormFieldTypeNames[static_cast<std::size_t>(type)]);
}

// Searches the table from the front and turns the matching index back into the enum, the reverse
// of storedName. For example "number" is found at index 1 and gives FieldType(1). The comparison
// is case-sensitive, and an unknown name gives nullopt, leaving the caller to decide whether that
// is an error.
std::optional<FieldType> fieldTypeNamed(const QString& name)
{
    // An accepted alias that is not in the table. It is read as image and so goes out as "image"
    // the next time the form is written.
    if (name == QLatin1String("photo"))
        return FieldType::image;
    for (std::size_t i = 0; i < kFormFieldTypeNames.size(); ++i)
        if (name == QLatin1String(kFormFieldTypeNames[i]))
            return FieldType(i);
    return std::nullopt;
}

QString storedName(ElementWidth width)
{
    return width == ElementWidth::compact ? QStringLiteral("compact") : QStringLiteral("full");
}

QString storedName(ComputedStatusValue value)
{
    // There is no default case, so compilers that check switches can report an enumerator added
    // without a name. A value outside the enum falls through to the null string below.
    switch (value) {
    case ComputedStatusValue::pass: return QStringLiteral("pass");
    case ComputedStatusValue::fail: return QStringLiteral("fail");
    case ComputedStatusValue::na: return QStringLiteral("na");
    }
    return {};
}

std::optional<ComputedStatusValue> computedStatusValueNamed(const QString& name)
{
    // Compares against storedName instead of repeating the spellings, so reading and writing
    // cannot drift apart. A new status must be added to this list as well as to the switch, or it
    // could be written but not read.
    for (const ComputedStatusValue value : {ComputedStatusValue::pass, ComputedStatusValue::fail, ComputedStatusValue::na})
        if (storedName(value) == name)
            return value;
    return std::nullopt;
}

// Builds one element from its stored map. Id, label and type are required; the other keys are
// optional, and the checks below keep "absent" apart from "present but empty" where the member is
// an optional.
FormElement FormElement::fromJson(const QJsonObject& json)
{
    const JsonFields fields(json);
    FormElement element;
    element.id = fields.required<QString>("id");
    element.label = fields.required<QString>("label");
    const QString typeName = fields.required<QString>("type");
    const std::optional<FieldType> type = fieldTypeNamed(typeName);
    // The call to fail has to leave this function, because the line after it dereferences type.
    if (!type)
        fsjson::fail(QStringLiteral("type"), QStringLiteral("a field type, not ") + typeName);
    element.type = *type;
    // A missing key means the field is required, so a field that may be left blank has to say so
    // explicitly. The writer always stores this flag.
    element.required = fields.valueOr("required", true);
    element.hint = fields.optional<QString>("hint");
    element.helpText = fields.optional<QString>("helpText");
    // An absent hint and "full" both keep the member's default; only "compact" changes it. Any
    // other text is refused instead of being treated as full.
    if (const std::optional<QString> width = fields.optional<QString>("widthHint")) {
        if (*width == QLatin1String("compact"))
            element.widthHint = ElementWidth::compact;
        else if (*width != QLatin1String("full"))
            fsjson::fail(QStringLiteral("widthHint"), QStringLiteral("full or compact, not ") + *width);
    }
    // The presence test comes first so that an element without options keeps nullopt, while one
    // with an empty array gets an empty list. The writer keeps the same distinction.
    if (fields.optional<QJsonArray>("options"))
        element.options = fields.texts("options");
    element.unit = fields.optional<QString>("unit");
    element.minValue = fields.optional<double>("minValue");
    element.maxValue = fields.optional<double>("maxValue");
    element.conditionFieldId = fields.optional<QString>("conditionFieldId");
    element.conditionValue = fields.optional<QString>("conditionValue");
    element.defaultValue = fields.optional<QString>("defaultValue");
    if (const std::optional<qint64> cap = fields.optional<qint64>("maxImages"))
        element.maxImages = static_cast<int>(*cap);
    // Columns are full elements read by this same function, so a column can carry its own options,
    // limits and condition, and even further columns.
    if (fields.optional<QJsonArray>("rowElements")) {
        QList<FormElement> columns;
        for (const QJsonObject& column : fsjson::maps(fields, QStringLiteral("rowElements")))
            columns.append(fromJson(column));
        element.rowElements = columns;
    }
    element.optionsSourceId = fields.optional<QString>("optionsSourceId");
    element.isFollowUpDate = fields.valueOr("isFollowUpDate", false);
    if (const std::optional<QJsonObject> meanings = fields.optional<QJsonObject>("optionMeanings")) {
        OptionMeanings read;
        // QJsonObject iterates in key order, so the pairs arrive sorted by option text, whatever
        // order the stored text had. One value that is not a string rejects the map.
        for (auto it = meanings->begin(); it != meanings->end(); ++it) {
            if (!it.value().isString())
                fsjson::fail(QStringLiteral("optionMeanings"), QStringLiteral("a map of texts"));
            read.append({it.key(), it.value().toString()});
        }
        element.optionMeanings = read;
    }
    element.isCorrectiveAction = fields.valueOr("isCorrectiveAction", false);
    return element;
}

OrderedJsonObject FormElement::toOrderedJson() const
{
    OrderedJsonObject json;
    json.insert("id", id).insert("label", label).insert("type", storedName(type)).insert("required", required);
    insertText(json, "hint", hint);
    insertText(json, "helpText", helpText);
    // Only the compact width is stored; the reader takes a missing key as the default.
    if (widthHint == ElementWidth::compact)
        json.insert("widthHint", storedName(widthHint));
    if (options)
        json.insert("options", formTextArray(*options));
    insertText(json, "unit", unit);
    // Tests that the limit is set, not its value, so a minimum of 0 is still written.
    if (minValue)
        json.insert("minValue", *minValue);
    if (maxValue)
        json.insert("maxValue", *maxValue);
    insertText(json, "conditionFieldId", conditionFieldId);
    insertText(json, "conditionValue", conditionValue);
    insertText(json, "defaultValue", defaultValue);
    if (maxImages)
        json.insert("maxImages", *maxImages);
    if (rowElements) {
        QList<OrderedJsonObject> columns;
        for (const FormElement& column : *rowElements)
            columns.append(column.toOrderedJson());
        json.insert("rowElements", columns);
    }
    insertText(json, "optionsSourceId", optionsSourceId);
    // Stored only when true, since the reader takes a missing key as false. The corrective action
    // flag below follows the same rule.
    if (isFollowUpDate)
        json.insert("isFollowUpDate", true);
    if (optionMeanings) {
        OrderedJsonObject meanings;
        for (const auto& [option, meaning] : *optionMeanings)
            meanings.insert(option, meaning);
        json.insert("optionMeanings", meanings);
    }
    if (isCorrectiveAction)
        json.insert("isCorrectiveAction", true);
    return json;
}

// Applies the changes that are set and carries over everything else, including id, label and
// required, which are not changed here. An unset change means "keep", so an optional member can be
// replaced this way but not cleared.
FormElement FormElement::copyWith(const FormElementChanges& changes) const
{
    FormElement copy = *this;
    if (changes.type)
        copy.type = *changes.type;
    if (changes.options)
        copy.options = changes.options;
    if (changes.conditionValue)
        copy.conditionValue = changes.conditionValue;
    if (changes.rowElements)
        copy.rowElements = changes.rowElements;
    if (changes.isFollowUpDate)
        copy.isFollowUpDate = *changes.isFollowUpDate;
    if (changes.optionMeanings)
        copy.optionMeanings = changes.optionMeanings;
    if (changes.isCorrectiveAction)
        copy.isCorrectiveAction = *changes.isCorrectiveAction;
    return copy;
}

// Decides whether the element is shown for the given answers, keyed by field id. Without a
// condition it is always visible. With one, it stays hidden until the other field has an answer
// whose text equals conditionValue exactly, so a condition on a field missing from values hides
// it.
bool FormElement::isVisibleGiven(const QJsonObject& values) const
{
    if (!conditionFieldId)
        return true;
    const QJsonValue answer = values.value(*conditionFieldId);
    // A condition field without a condition value can never match, so such an element stays hidden
    // whatever the answer is.
    if (answer.isUndefined() || answer.isNull() || !conditionValue)
        return false;
    return answerText(answer) == *conditionValue;
}

QString FormElement::toString() const
{
    // The three texts are filled in by one arg call, so a label that contains something like "%1"
    // is printed as it is and not taken for a placeholder.
    return QStringLiteral("FormElement(%1, FieldType.%2, \"%3\")").arg(id, storedName(type), label);
}

FormSection FormSection::fromJson(const QJsonObject& json)
{
    const JsonFields fields(json);
    FormSection section;
    section.id = fields.required<QString>("id");
    section.title = fields.required<QString>("title");
    section.helpText = fields.optional<QString>("helpText");
    section.optional = fields.valueOr("optional", false);
    for (const QJsonObject& element : fsjson::maps(fields, QStringLiteral("elements")))
        section.elements.append(FormElement::fromJson(element));
    return section;
}

OrderedJsonObject FormSection::toOrderedJson() const
{
    OrderedJsonObject json;
    json.insert("id", id).insert("title", title);
    insertText(json, "helpText", helpText);
    json.insert("optional", optional);
    QList<OrderedJsonObject> written;
    for (const FormElement& element : elements)
        written.append(element.toOrderedJson());
    json.insert("elements", written);
    return json;
}

// Takes the list by value and moves it into the copy, so a caller passing a temporary avoids a
// second copy. It replaces the whole element list and does not merge with the old one.
FormSection FormSection::copyWith(QList<FormElement> newElements) const
{
    FormSection copy = *this;
    copy.elements = std::move(newElements);
    return copy;
}

QString FormSection::toString() const
{
    return QStringLiteral("FormSection(%1, \"%2\", %3 elements)").arg(id, title).arg(elements.size());
}

OptionList OptionList::fromJson(const QJsonObject& json, const QTimeZone& zone)
{
    const JsonFields fields(json);
    return OptionList{fields.required<QString>("id"), fields.required<QString>("name"), fields.texts("options"),
                      requiredTime(fields, QStringLiteral("updatedAt"), zone)};
}

OrderedJsonObject OptionList::toOrderedJson() const
{
    OrderedJsonObject json;
    json.insert("id", id).insert("name", name).insert("options", formTextArray(options)).insert("updatedAt", syncTimeText(updatedAt));
    return json;
}

QString OptionList::toString() const
{
    return QStringLiteral("OptionList(%1, %2, %3 options)").arg(id, name).arg(options.size());
}

ComputedStatusDeclaration ComputedStatusDeclaration::fromJson(const QJsonObject& json)
{
    const JsonFields fields(json);
    return {fields.required<QString>("id"), fields.required<QString>("label"), fields.required<QString>("ruleId")};
}

OrderedJsonObject ComputedStatusDeclaration::toOrderedJson() const
{
    OrderedJsonObject json;
    json.insert("id", id).insert("label", label).insert("ruleId", ruleId);
    return json;
}

QString ComputedStatusDeclaration::toString() const
{
    return QStringLiteral("ComputedStatusDeclaration(%1, rule=%2)").arg(id, ruleId);
}

// Accepts both the sectioned layout and the flat one. The presence of a "sections" array decides,
// so if both keys exist the flat "elements" list is ignored.
FoodSafetyForm FoodSafetyForm::fromJson(const QJsonObject& json, const QTimeZone& zone)
{
    const JsonFields fields(json);
    FoodSafetyForm form;
    if (fields.optional<QJsonArray>("sections")) {
        for (const QJsonObject& section : fsjson::maps(fields, QStringLiteral("sections")))
            form.sections.append(FormSection::fromJson(section));
    } else {
        // Older writers kept one flat list of fields.
        FormSection legacy{QStringLiteral("default"), QString()};
        // The flat fields are gathered in a single section with the id "default" and no title. The
        // writer only knows sections, so the form takes the new layout when it is next stored.
        for (const QJsonObject& element : fsjson::maps(fields, QStringLiteral("elements")))
            legacy.elements.append(FormElement::fromJson(element));
        form.sections.append(legacy);
    }
    form.id = fields.required<QString>("id");
    form.name = fields.required<QString>("name");
    form.createdAt = requiredTime(fields, QStringLiteral("createdAt"), zone);
    form.updatedAt = requiredTime(fields, QStringLiteral("updatedAt"), zone);
    form.siteId = fields.optional<QString>("siteId");
    form.description = fields.optional<QString>("description");
    form.isActive = fields.valueOr("isActive", true);
    form.createdByUserId = fields.optional<QString>("createdByUserId");
    form.categoryId = fields.optional<QString>("categoryId");
    form.examplesSourceId = fields.optional<QString>("examplesSourceId");
    form.triggerPhrases = fields.texts("triggerPhrases");
    for (const QJsonObject& declaration : fsjson::maps(fields, QStringLiteral("computedStatusDeclarations")))
        form.computedStatusDeclarations.append(ComputedStatusDeclaration::fromJson(declaration));
    for (const QJsonObject& list : fsjson::maps(fields, QStringLiteral("optionLists")))
        form.optionLists.append(OptionList::fromJson(list, zone));
    return form;
}

OrderedJsonObject FoodSafetyForm::toOrderedJson() const
{
    OrderedJsonObject json;
    json.insert("id", id);
    insertText(json, "siteId", siteId);
    json.insert("name", name);
    insertText(json, "description", description);
    QList<OrderedJsonObject> written;
    for (const FormSection& section : sections)
        written.append(section.toOrderedJson());
    json.insert("sections", written);
    json.insert("isActive", isActive).insert("createdAt", syncTimeText(createdAt)).insert("updatedAt", syncTimeText(updatedAt));
    insertText(json, "createdByUserId", createdByUserId);
    // An empty list writes no key, here and for the two lists below, so the reader must take a
    // missing key as an empty list.
    if (!triggerPhrases.isEmpty())
        json.insert("triggerPhrases", formTextArray(triggerPhrases));
    if (!computedStatusDeclarations.isEmpty()) {
        QList<OrderedJsonObject> declarations;
        for (const ComputedStatusDeclaration& declaration : computedStatusDeclarations)
            declarations.append(declaration.toOrderedJson());
        json.insert("computedStatusDeclarations", declarations);
    }
    if (!optionLists.isEmpty()) {
        QList<OrderedJsonObject> lists;
        for (const OptionList& list : optionLists)
            lists.append(list.toOrderedJson());
        json.insert("optionLists", lists);
    }
    insertText(json, "categoryId", categoryId);
    insertText(json, "examplesSourceId", examplesSourceId);
    return json;
}

// Status declarations, option lists and createdByUserId cannot be changed here and always come
// from the source. The updatedAt time does not advance by itself: a caller making a real edit has
// to pass a new one.
FoodSafetyForm FoodSafetyForm::copyWith(const FormChanges& changes) const
{
    FoodSafetyForm copy = *this;
    if (changes.id)
        copy.id = *changes.id;
    if (changes.siteId)
        copy.siteId = changes.siteId;
    if (changes.name)
        copy.name = *changes.name;
    if (changes.description)
        copy.description = changes.description;
    // A clear flag is needed because an unset change already means "keep". It is applied after the
    // new value, so if both are given the description ends up cleared. The category below works
    // the same way.
    if (changes.clearDescription)
        copy.description.reset();
    if (changes.sections)
        copy.sections = *changes.sections;
    if (changes.isActive)
        copy.isActive = *changes.isActive;
    if (changes.createdAt)
        copy.createdAt = *changes.createdAt;
    if (changes.updatedAt)
        copy.updatedAt = *changes.updatedAt;
    if (changes.triggerPhrases)
        copy.triggerPhrases = *changes.triggerPhrases;
    if (changes.categoryId)
        copy.categoryId = changes.categoryId;
    if (changes.clearCategoryId)
        copy.categoryId.reset();
    if (changes.examplesSourceId)
        copy.examplesSourceId = changes.examplesSourceId;
    return copy;
}

// Flattens the sections in order into one list of copies: with sections of 3 and 2 elements, the
// second section starts at index 3 of 5. Columns inside rowElements are not lifted out; they stay
// within their row element.
QList<FormElement> FoodSafetyForm::allElements() const
{
    QList<FormElement> all;
    for (const FormSection& section : sections)
        all.append(section.elements);
    return all;
}

QString FoodSafetyForm::toString() const
{
    return QStringLiteral("FoodSafetyForm(%1, \"%2\", %3 sections)").arg(id, name).arg(sections.size());
}

FormCategory FormCategory::fromJson(const QJsonObject& json, const QTimeZone& zone)
{
    const JsonFields fields(json);
    FormCategory category;
    category.id = fields.required<QString>("id");
    category.siteId = fields.required<QString>("siteId");
    category.name = fields.required<QString>("name");
    category.color = fields.optional<QString>("color");
    category.icon = fields.optional<QString>("icon");
    category.createdAt = requiredTime(fields, QStringLiteral("createdAt"), zone);
    category.updatedAt = requiredTime(fields, QStringLiteral("updatedAt"), zone);
    return category;
}

OrderedJsonObject FormCategory::toOrderedJson() const
{
    OrderedJsonObject json;
    json.insert("id", id).insert("siteId", siteId).insert("name", name);
    insertText(json, "color", color);
    insertText(json, "icon", icon);
    json.insert("createdAt", syncTimeText(createdAt)).insert("updatedAt", syncTimeText(updatedAt));
    return json;
}

// The new time is a mandatory argument, so a category cannot be changed without its updatedAt
// being set. An omitted name or icon keeps the old value.
FormCategory FormCategory::copyWith(const QDateTime& newUpdatedAt, std::optional<QString> newName,
                                    std::optional<QString> newIcon) const
{
    FormCategory copy = *this;
    copy.updatedAt = newUpdatedAt;
    if (newName)
        copy.name = *newName;
    if (newIcon)
        copy.icon = newIcon;
    return copy;
}

QString FormCategory::toString() const
{
    return QStringLiteral("FormCategory(%1, %2, site=%3)").arg(id, name, siteId);
}

// Makes a site's own form from a source form. Section and element ids, option lists and status
// declarations are carried over unchanged, so whatever refers to those ids fits the clone too. The
// active flag, category and creator are also those of the source.
FoodSafetyForm FoodSafetyFormClone::cloneForSite(const FoodSafetyForm& form, const QString& siteId, const Clock& clock,
                                                 RandomSource& random)
{
    // The clock is read once so that createdAt and updatedAt are exactly equal in a new clone.
    const QDateTime now = clock.now();
    // Designated initialisers must follow the declaration order of FormChanges. The source
    // recorded is the form directly copied: if A is cloned to B and B to C, then C names B, not A.
    return form.copyWith({.id = idGen14(random),
                          .siteId = siteId,
                          .createdAt = now,
                          .updatedAt = now,
                          .examplesSourceId = form.id});
}

}  // namespace brelvo
