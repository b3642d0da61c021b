/*
 * Builds test data for site s1 by sending each write through the device container's own services
 * and repository, not straight to the table. Each write goes to runTask with a limit of 20
 * seconds. Tasks and records take a form's id and name as plain arguments and nothing here looks
 * the form up, so a test has to pass the same pair it gave to saveForm.
 */
#pragma once

// What the food-safety home's tests share: a device of site s1 over DynamoDB Local behind an HTTP
// relay (to hold a write) behind a TCP relay (to take the table away), with this device's
// settings store, and helpers that seed the site's forms, reminders, units and records.

#include "fs_ai_screens.h"

#include "features/food_safety/data/scheduled_task_repository.h"
#include "features/food_safety/services/food_safety_service.h"
#include "features/food_safety/services/form_service.h"

#include <QJsonArray>

namespace brelvo::test {

class FsHomeDevice : public FsAiScreenDevice {
public:
    // The year and zone are fixed so that dates do not depend on the machine's clock or time zone:
    // at(3, 6, 9, 50) is 09:50 on 6 March 2025 in Auckland.
    QDateTime at(int month, int day, int hour, int minute = 0) const
    {
        return QDateTime(QDate(2025, month, day), QTime(hour, minute), QTimeZone("Pacific/Auckland"));
    }
    FoodSafetyForm saveForm(const QString& id, const QString& name, std::optional<QString> fromTemplate = std::nullopt)
    {
        FoodSafetyForm form;
        form.id = id;
        form.siteId = "s1";
        form.name = name;
        form.isActive = true;
        form.createdAt = at(1, 1, 9);
        form.updatedAt = form.createdAt;
        form.examplesSourceId = std::move(fromTemplate);
        runTask(home.container->read(formServiceProvider).saveForm(form), std::chrono::seconds(20));
        return form;
    }
    void saveTask(const QString& id, const QString& formId, const QString& formName, const QString& dueAt,
                  std::optional<ScheduledRecurrence> recurrence = ScheduledRecurrence::daily)
    {
        ScheduledTask task;
        task.id = id;
        task.siteId = "s1";
        task.dueAt = dueAt;
        task.recurrence = recurrence;
        task.createdAt = at(1, 1, 9);
        // The form is attached through withTargetForms, as a list of one id and name pair, and its
        // result is what gets saved.
        runTask(
            home.container->read(scheduledTaskRepositoryProvider).saveTask(task.withTargetForms({{formId, formName}})),
            std::chrono::seconds(20));
    }
    void fileRecord(const QString& id, const QString& formId, const QString& formName, const QDateTime& when,
                    bool complete = true, const QString& by = QStringLiteral("Ana"))
    {
        FormEntry entry;
        entry.id = id;
        entry.siteId = "s1";
        entry.formId = formId;
        entry.formName = formName;
        entry.submittedByUserId = "u1";
        entry.submittedByName = by;
        entry.submittedAt = when;
        entry.isComplete = complete;
        FormService& forms = home.container->read(formServiceProvider);
        // A finished record and a draft take different service calls, so isComplete and the call
        // chosen here have to agree.
        if (complete)
            runTask(forms.saveEntry(entry), std::chrono::seconds(20));
        else
            runTask(forms.saveDraft(entry), std::chrono::seconds(20));
    }
    void addUnit(const QString& name)
    {
        runTask(home.container->read(foodSafetyServiceProvider).createUnit(name, UnitType::fridge, 1, 5, std::nullopt),
                std::chrono::seconds(20));
    }

    FoodSafetyDevice& home = device;
};

}  // namespace brelvo::test
