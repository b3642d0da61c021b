#pragma once

// What the service hours section shows for a read of the storefront's profile and of the site:
// the load's state, a row per schedule with the categories that follow it, and, once there is a
// schedule, every category (in the site's order, then by name) with the schedule it follows.

#include "base/di/async_value.h"
#include "features/settings/model/category.h"
#include "features/settings/model/pub_profile.h"
#include "features/settings/model/service_hours.h"
#include "features/settings/model/site.h"

#include <QList>
#include <QString>

#include <exception>
#include <optional>

namespace brelvo {

// What a schedule's row is drawn from.
struct ScheduleRowLook {
    ServiceSchedule schedule;
    int followers = 0;
    QString subtitle;  // a line per row of hours, then who follows it

    bool operator==(const ScheduleRowLook&) const = default;
};

// What a category's choice of schedule is drawn from.
struct BindingRowLook {
    QString categoryId;
    QString name;
    QList<ServiceSchedule> schedules;
    std::optional<QString> followed;  // none: "Always", also for a schedule that is gone

    bool operator==(const BindingRowLook&) const = default;
};

struct ServiceHoursView {
    bool loading = false;            // the first read, with nothing to show yet
    std::exception_ptr loadFailure;  // while the last read failed
    bool loaded = false;
    ServiceHours hours;
    QList<ScheduleRowLook> rows;
    bool canAdd = false;  // loaded and below the most schedules
    bool showsBindings = false;
    QList<BindingRowLook> bindings;

    static ServiceHoursView of(const AsyncValue<std::optional<PubProfile>>& profile,
                               const AsyncValue<std::optional<Site>>& site);
};

// The schedules stored on the profile read last; none before one is read.
ServiceHours storedServiceHours(const AsyncValue<std::optional<PubProfile>>& profile);
// The site's categories read last.
QList<Category> siteCategoriesRead(const AsyncValue<std::optional<Site>>& site);

}  // namespace brelvo
