/*
 * Turns the profile read and the site read into one plain value the section can draw. It works
 * from the latest value each read holds, so hours already read stay on show while a later read
 * runs or fails. Followers are counted per schedule, and only when there is a schedule are the
 * categories sorted and given what they follow. The link between the two is an id on the category,
 * so it may name a schedule that is not in the list.
 */
#include "features/online/services/service_hours_view.h"

#include <algorithm>

namespace brelvo {

namespace {

QString windowLine(const ServiceWindow& window)
{
    return describeDays(window.days) + QStringLiteral(" ") + window.open + QStringLiteral("-") + window.last
           + (window.wrapsMidnight() ? QStringLiteral(" (next day)") : QString());
}

QString followersLine(int count)
{
    if (count == 0)
        return QStringLiteral("No categories follow this yet");
    return QString::number(count)
           + (count == 1 ? QStringLiteral(" category follows") : QStringLiteral(" categories follow"))
           + QStringLiteral(" it");
}

std::optional<QString> followed(const Category& category, const ServiceHours& hours)
{
    if (!category.sched)
        return std::nullopt;
    const bool known = std::any_of(hours.schedules.begin(), hours.schedules.end(),
                                   [&category](const ServiceSchedule& s) { return s.id == *category.sched; });
    return known ? category.sched : std::nullopt;
}

}  // namespace

ServiceHours storedServiceHours(const AsyncValue<std::optional<PubProfile>>& profile)
{
    // Two levels can be empty: a null pointer before a value is read, and an empty optional for a
    // read that held no profile. Both end in default hours, like a profile without hours.
    const std::optional<PubProfile>* value = profile.latestValue();
    if (value && *value && (*value)->hoursCfg)
        return *(*value)->hoursCfg;
    return ServiceHours();
}

QList<Category> siteCategoriesRead(const AsyncValue<std::optional<Site>>& site)
{
    const std::optional<Site>* value = site.latestValue();
    return value && *value ? (*value)->categories : QList<Category>();
}

ServiceHoursView ServiceHoursView::of(const AsyncValue<std::optional<PubProfile>>& profile,
                                      const AsyncValue<std::optional<Site>>& site)
{
    ServiceHoursView view;
    view.loaded = profile.latestValue() != nullptr;
    view.loading = profile.isLoading() && !view.loaded;
    // A read that is running again hides the earlier failure until it settles.
    if (profile.hasError() && !profile.isLoading())
        view.loadFailure = profile.error();
    view.hours = storedServiceHours(profile);
    QList<Category> categories = siteCategoriesRead(site);
    // A site that arrives before the profile gives no rows: the schedules are not known yet.
    if (view.loaded)
        for (const ServiceSchedule& schedule : view.hours.schedules) {
            const int followers =
                static_cast<int>(std::count_if(categories.begin(), categories.end(),
                                               [&schedule](const Category& c) { return c.sched == schedule.id; }));
            QStringList lines;
            for (const ServiceWindow& window : schedule.windows)
                lines.append(windowLine(window));
            lines.append(followersLine(followers));
            view.rows.append({.schedule = schedule, .followers = followers, .subtitle = lines.join(QLatin1Char('\n'))});
        }
    view.canAdd = view.loaded && view.hours.schedules.size() < ServiceHours::maxSchedules;
    view.showsBindings = view.loaded && !view.hours.schedules.isEmpty();
    if (!view.showsBindings)
        return view;
    // Numbered categories come first by number, the rest after them by name. "Tea" 2, "Ales"
    // without a number and "Wine" 1 become Wine, Tea, Ales.
    std::sort(categories.begin(), categories.end(), [](const Category& a, const Category& b) {
        if (a.sort != b.sort) {
            if (!a.sort || !b.sort)
                return a.sort.has_value();
            return *a.sort < *b.sort;
        }
        return a.name < b.name;
    });
    for (const Category& category : categories)
        view.bindings.append({.categoryId = category.id,
                              .name = category.name,
                              .schedules = view.hours.schedules,
                              .followed = followed(category, view.hours)});
    return view;
}

}  // namespace brelvo
