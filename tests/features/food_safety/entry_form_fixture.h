/*
 * Builds one fixed form in memory. entryField makes the elements, required unless told otherwise,
 * and threeStepForm groups them into the sections a, b and c. The functions are inline so that
 * several test files can include the header.
 */
#pragma once

// The form the entry screen's tests fill: three steps, the product, the temperatures (a table
// and a file), the sign-off.

#include "features/food_safety/model/food_safety_form.h"

#include <QTimeZone>

namespace brelvo::test {

inline FormElement entryField(const QString& id, const QString& label, FieldType type, bool required = true)
{
    FormElement element;
    element.id = id;
    element.label = label;
    element.type = type;
    element.required = required;
    return element;
}

inline FoodSafetyForm threeStepForm()
{
    FoodSafetyForm form;
    form.id = QStringLiteral("f_cooling");
    form.siteId = QStringLiteral("s1");
    form.name = QStringLiteral("Cooling log");
    form.createdAt = form.updatedAt = QDateTime(QDate(2025, 1, 6), QTime(9, 0), QTimeZone("Pacific/Auckland"));
    // The table itself is optional but both of its cells are required, so a form without rows is
    // complete while a row that has been added must be filled in. Its id, temps, differs by one
    // letter from temp, the single temperature beside it.
    FormElement rows = entryField("temps", "Readings", FieldType::repeatableRow, false);
    rows.rowElements = QList<FormElement>{entryField("at", "Time", FieldType::datetime),
                                          entryField("probe", "Probe", FieldType::temperature)};
    rows.helpText = QStringLiteral("One row per probe reading");
    form.sections = {
        FormSection{.id = "a", .title = "Product", .elements = {entryField("product", "Product", FieldType::text),
                                                                 entryField("covered", "Covered", FieldType::yesNo)}},
        FormSection{.id = "b", .title = "Temperatures",
                    .elements = {entryField("temp", "Temperature", FieldType::temperature), rows,
                                 entryField("file", "Probe log", FieldType::attachment, false)}},
        FormSection{.id = "c", .title = "Sign-off", .elements = {entryField("outcome", "Outcome", FieldType::text),
                                                                  entryField("done", "All done", FieldType::checkbox, false)}},
    };
    return form;
}

}  // namespace brelvo::test
