#pragma once

// Small forms and times for the report and export tests, in Pacific/Auckland.

#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/form_entry.h"

#include <QDateTime>
#include <QTimeZone>

namespace brelvo::test {

inline const QTimeZone reportZone("Pacific/Auckland");

inline QDateTime at(int y, int m, int d, int h = 9, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), reportZone);
}

inline FormElement field(const QString& id, const QString& label, FieldType type = FieldType::text)
{
    FormElement element;
    element.id = id;
    element.label = label;
    element.type = type;
    return element;
}

// A form of one section holding `elements`.
inline FoodSafetyForm formOf(const QString& id, const QString& name, QList<FormElement> elements = {})
{
    FoodSafetyForm form;
    form.id = id;
    form.name = name;
    form.createdAt = form.updatedAt = at(2025, 1, 1);
    form.sections = {FormSection{QStringLiteral("main"), QStringLiteral("Main"), std::nullopt, false, elements}};
    return form;
}

// A record of site s1 filed by Ana (user u1) at `when`, for that time; its form name is
// "Stored " + the form id.
inline FormEntry filedRecord(const QString& id, const QString& formId, const QDateTime& when,
                             const QJsonObject& values = {})
{
    FormEntry entry;
    entry.id = id;
    entry.siteId = QStringLiteral("s1");
    entry.formId = formId;
    entry.formName = QStringLiteral("Stored ") + formId;
    entry.submittedByUserId = QStringLiteral("u1");
    entry.submittedByName = QStringLiteral("Ana");
    entry.submittedAt = when;
    entry.fieldValues = values;
    entry.isComplete = true;
    return entry;
}

}  // namespace brelvo::test
