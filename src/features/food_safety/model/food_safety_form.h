#pragma once

// A food-safety form: the definition of one kind of diary record, split into sections of typed
// fields, with the pass/fail results worked out for each record and the option lists its
// dropdowns share. Its JSON is the one stored format (site items, record snapshots, AI tools,
// templates): readers take the defaults of keys older writers left out, writers leave out what
// is empty or at its default, keys in a fixed order.

#include "base/random_source.h"
#include "utils/ordered_json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace brelvo {

class Clock;

enum class FieldType {
    text,
    number,
    temperature,
    dropdown,
    multiSelect,
    yesNo,
    checkbox,
    datetime,
    date,
    image,
    signature,
    attachment,
    staffRef,
    info,
    repeatableRow,
    entryRef,
};
QString storedName(FieldType type);
// Exact names; "photo" is read as image. None for any other text.
std::optional<FieldType> fieldTypeNamed(const QString& name);

enum class ElementWidth { full, compact };
QString storedName(ElementWidth width);

enum class ComputedStatusValue { pass, fail, na };
QString storedName(ComputedStatusValue value);
std::optional<ComputedStatusValue> computedStatusValueNamed(const QString& name);

// Choice texts with the fixed meaning a pass/fail rule reads, in the order they were given.
using OptionMeanings = QList<QPair<QString, QString>>;

struct FormElement;

// What a copy of a field changes; a change left out keeps the field.
struct FormElementChanges {
    std::optional<FieldType> type{};
    std::optional<QStringList> options{};
    std::optional<QString> conditionValue{};
    std::optional<QList<FormElement>> rowElements{};
    std::optional<bool> isFollowUpDate{};
    std::optional<OptionMeanings> optionMeanings{};
    std::optional<bool> isCorrectiveAction{};
};

struct FormElement {
    QString id;
    QString label;
    FieldType type = FieldType::text;
    bool required = true;
    std::optional<QString> hint{};
    std::optional<QString> helpText{};
    ElementWidth widthHint = ElementWidth::full;
    std::optional<QStringList> options{};
    std::optional<QString> unit{};
    std::optional<double> minValue{};
    std::optional<double> maxValue{};
    std::optional<QString> conditionFieldId{};
    std::optional<QString> conditionValue{};
    std::optional<QString> defaultValue{};
    std::optional<int> maxImages{};
    std::optional<QList<FormElement>> rowElements{};   // the columns of a repeatable row
    std::optional<QString> optionsSourceId{};          // an option list's id, or "suppliers"
    bool isFollowUpDate = false;
    std::optional<OptionMeanings> optionMeanings{};
    bool isCorrectiveAction = false;

    // Throws FormatException naming the key that cannot be read.
    static FormElement fromJson(const QJsonObject& json);
    OrderedJsonObject toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
    FormElement copyWith(const FormElementChanges& changes) const;

    // Whether the field shows given the record's top-level answers: always without a condition;
    // else only when the controlling answer's text form is exactly the condition's value.
    bool isVisibleGiven(const QJsonObject& values) const;
    QString toString() const;

    bool operator==(const FormElement&) const = default;
};

struct FormSection {
    QString id;
    QString title;
    std::optional<QString> helpText{};
    bool optional = false;   // nobody answering it still counts as passed
    QList<FormElement> elements{};

    static FormSection fromJson(const QJsonObject& json);
    OrderedJsonObject toOrderedJson() const;
    FormSection copyWith(QList<FormElement> newElements) const;
    QString toString() const;

    bool operator==(const FormSection&) const = default;
};

struct OptionList {
    QString id;
    QString name;
    QStringList options{};
    QDateTime updatedAt{};

    static OptionList fromJson(const QJsonObject& json, const QTimeZone& zone);
    OrderedJsonObject toOrderedJson() const;
    QString toString() const;

    bool operator==(const OptionList&) const = default;
};

// One pass/fail result every record of the form gets, held under `id`; the rule named `ruleId`
// works it out (an unknown rule always gives na).
struct ComputedStatusDeclaration {
    QString id;
    QString label;
    QString ruleId;

    static ComputedStatusDeclaration fromJson(const QJsonObject& json);
    OrderedJsonObject toOrderedJson() const;
    QString toString() const;

    bool operator==(const ComputedStatusDeclaration&) const = default;
};

// What a copy of a form changes. A change left out keeps the field; the clear flags empty the
// description or the category whatever else is given.
struct FormChanges {
    std::optional<QString> id{};
    std::optional<QString> siteId{};
    std::optional<QString> name{};
    std::optional<QString> description{};
    bool clearDescription = false;
    std::optional<QList<FormSection>> sections{};
    std::optional<bool> isActive{};
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> updatedAt{};
    std::optional<QStringList> triggerPhrases{};
    std::optional<QString> categoryId{};
    bool clearCategoryId = false;
    std::optional<QString> examplesSourceId{};
};

struct FoodSafetyForm {
    QString id;
    std::optional<QString> siteId{};   // templates have none
    QString name;
    std::optional<QString> description{};
    QList<FormSection> sections{};
    bool isActive = true;   // false: hidden from the site's list
    QDateTime createdAt{};
    QDateTime updatedAt{};   // also the by-hand temperature form's version
    std::optional<QString> createdByUserId{};
    QStringList triggerPhrases{};
    QList<ComputedStatusDeclaration> computedStatusDeclarations{};
    QList<OptionList> optionLists{};
    std::optional<QString> categoryId{};
    std::optional<QString> examplesSourceId{};   // the template it was cloned from

    // Local times without a zone read in `zone`; "Z" and offsets as UTC. A form stored without
    // "sections" takes its legacy "elements" as the one section "default".
    static FoodSafetyForm fromJson(const QJsonObject& json, const QTimeZone& zone);
    OrderedJsonObject toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
    FoodSafetyForm copyWith(const FormChanges& changes) const;

    // Every element of every section in order; not the columns of repeatable rows.
    QList<FormElement> allElements() const;
    QString toString() const;

    bool operator==(const FoodSafetyForm&) const = default;
};

// A site's grouping of forms; colour and icon are keys the category screens map.
struct FormCategory {
    QString id;
    QString siteId;
    QString name;
    std::optional<QString> color{};
    std::optional<QString> icon{};
    QDateTime createdAt{};
    QDateTime updatedAt{};

    static FormCategory fromJson(const QJsonObject& json, const QTimeZone& zone);
    OrderedJsonObject toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
    FormCategory copyWith(const QDateTime& newUpdatedAt, std::optional<QString> newName = std::nullopt,
                          std::optional<QString> newIcon = std::nullopt) const;
    QString toString() const;

    bool operator==(const FormCategory&) const = default;
};

struct FoodSafetyFormClone {
    // The site's copy of a template: a fresh 14-character id, the site, the template as its
    // source and both times now; sections, fields and declarations unchanged.
    static FoodSafetyForm cloneForSite(const FoodSafetyForm& form, const QString& siteId, const Clock& clock,
                                       RandomSource& random = RandomSource::secure());
};

}  // namespace brelvo
