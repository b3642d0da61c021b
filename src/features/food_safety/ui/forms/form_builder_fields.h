#pragma once

// The fields of the form builder: their type labels and icons, the field being added in a
// section's inline panel and what "Add" makes of it, and the field edit sheet's state and what
// "Done" gives back. The rules are pure; the widgets sit in form_builder_widgets.h.

#include "features/food_safety/model/food_safety_form.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace brelvo {

// "Text", "Temperature (°C)", … ; a linked-record field reads "Linked record".
QString fieldTypeLabel(FieldType type);
// The glyph of the icon font for the type.
char16_t fieldTypeIcon(FieldType type);
// The fifteen types the inline panel offers, in its order (no linked record).
const QList<FieldType>& addableFieldTypes();
// The five column types of a repeatable row, and their labels.
const QList<FieldType>& columnFieldTypes();
QString columnTypeLabel(FieldType type);

// "Dropdown · 3 options · optional".
QString fieldTileSubtitle(const FormElement& field);

// The choices of an options text: split at commas, trimmed, empty ones dropped.
QStringList splitOptions(const QString& text);

struct PendingColumn {
    QString label;
    FieldType type = FieldType::text;
    bool required = true;
};

// The field being added in a section card.
struct PendingElement {
    QString label;
    QString options;
    FieldType type = FieldType::text;
    bool required = true;
    bool followUp = false;
    bool correctiveAction = false;
    bool fromSuppliers = false;
    QList<PendingColumn> columns{PendingColumn{}};
};

// The field "Add" makes, with fresh ids; none while the label is blank, or a repeatable row has
// no labelled column.
std::optional<FormElement> addedField(const PendingElement& pending);

// ---- the field edit sheet ----

// Meaning keys offered for the starter fields a status rule reads; empty for any other id.
QStringList optionMeaningsFor(const QString& fieldId);
// "Chilled (5°C or colder)", … ; a key without a label shows itself.
QString optionMeaningLabel(const QString& key);

// One option row; told apart by identity, so a moved row keeps its opening text and meaning.
struct OptionBox {
    QString text;
    std::optional<QString> openingText{};   // none for a row added in the sheet
    std::optional<QString> meaning{};
};
using OptionBoxes = QList<std::shared_ptr<OptionBox>>;

struct FieldEditState {
    QString label;
    QString hint;
    QString help;
    OptionBoxes options;
    bool required = true;
    ElementWidth width = ElementWidth::full;
    bool followUpDate = false;
    bool correctiveAction = false;

    static FieldEditState of(const FormElement& field);
};

bool hasOptions(const FormElement& field);
bool optionsAreShared(const FormElement& field);
bool canBeCorrectiveAction(FieldType type);

struct FieldEdit {
    FormElement field;
    QHash<QString, QString> changedOptions;   // old text → new text
};
// What "Done" gives: the edited field, or none while the label is blank (`error` stays empty)
// or an option a rule reads has no meaning (`error` says so).
std::optional<FieldEdit> editedField(const FormElement& original, const FieldEditState& state, QString* error);

}  // namespace brelvo
