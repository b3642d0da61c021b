/*
 * Turns the day's form lists, filed records and counts into the short lines, the status and the
 * comparable look values the home cards are built from. The functions keep no state and read
 * nothing but their arguments; a null pointer or empty optional stands for an absent value. The
 * look builders store copies rather than pointers, so a look can be kept and compared with a later
 * one.
 */
#include "features/food_safety/services/food_safety_home_view.h"

#include <algorithm>

namespace brelvo {

QString daySummaryLine(int filed, std::optional<int> total)
{
    if (!total)
        return {};
    // Tested before the equality below, since 0 filed of 0 would otherwise read "All 0 done
    // today".
    if (*total == 0)
        return QStringLiteral("No checks scheduled for today");
    if (filed == *total)
        return QStringLiteral("All %1 done today").arg(*total);
    return QStringLiteral("%1 of %2 done today").arg(filed).arg(*total);
}

QString todayHeadline(const TodaysForms* forms, bool failed, int filedGroups)
{
    // The failure matters only while there are no lists; lists that are present give their usual
    // headline even when `failed` is set.
    if (!forms)
        return failed ? QStringLiteral("Could not check today") : QStringLiteral("Checking today…");
    const auto overdue = std::count_if(forms->dueNow.begin(), forms->dueNow.end(),
                                       [](const FormDueToday& item) { return item.overdue && !item.inProgress; });
    const auto filling = std::count_if(forms->dueNow.begin(), forms->dueNow.end(),
                                       [](const FormDueToday& item) { return item.inProgress.has_value(); });
    if (!forms->dueNow.isEmpty()) {
        QStringList parts;
        // The first number counts the whole list, overdue and started forms included, and is left
        // out when every form is overdue: three forms with one overdue and another started give "3
        // due now", "1 overdue" and "1 in progress", while two overdue ones give just "2 overdue".
        if (overdue < forms->dueNow.size())
            parts.append(QString::number(forms->dueNow.size()) + QStringLiteral(" due now"));
        if (overdue > 0)
            parts.append(QString::number(overdue) + QStringLiteral(" overdue"));
        if (filling > 0)
            parts.append(QString::number(filling) + QStringLiteral(" in progress"));
        return parts.join(QStringLiteral("  ·  "));
    }
    if (!forms->laterToday.isEmpty())
        return QStringLiteral("Nothing due yet  ·  ") + QString::number(forms->laterToday.size())
               + QStringLiteral(" later today");
    if (filedGroups > 0)
        return QStringLiteral("All caught up");
    return QStringLiteral("Nothing due today");
}

FormStatus todayStatus(const TodaysForms* forms, int filedGroups)
{
    if (!forms)
        return FormStatus::notStarted;
    // A started form does not count as overdue, the same test as in todayHeadline, so status and
    // headline agree.
    if (std::any_of(forms->dueNow.begin(), forms->dueNow.end(),
                    [](const FormDueToday& item) { return item.overdue && !item.inProgress; }))
        return FormStatus::fail;
    if (!forms->dueNow.isEmpty())
        return FormStatus::actionRequired;
    if (!forms->laterToday.isEmpty())
        return FormStatus::notStarted;
    return filedGroups > 0 ? FormStatus::pass : FormStatus::notStarted;
}

QString recordsLine(const EntryCounts& counts)
{
    if (counts.today == 0 && counts.week == 0)
        return QStringLiteral("No records filed yet today");
    return QString::number(counts.today) + QStringLiteral(" record")
           + (counts.today == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" today · ")
           + QString::number(counts.week) + QStringLiteral(" this week");
}

HomeSummaryLook homeSummaryOf(const QList<FiledTodaySummary>* filed, const TodaysForms* forms,
                              const QList<MissedForm>* missed, const QDate& today)
{
    HomeSummaryLook look{.filed = filed ? int(filed->size()) : 0, .today = today};
    // 2 filed, 1 due and 3 later make a total of 6; without the lists the total stays empty, and
    // daySummaryLine then gives an empty line.
    if (forms)
        look.total = look.filed + int(forms->dueNow.size()) + int(forms->laterToday.size());
    if (missed)
        look.missed = *missed;
    return look;
}

HomeTodayLook homeTodayOf(const AsyncValue<TodaysForms>& forms, const QList<FiledTodaySummary>* filed,
                          const QDateTime& now)
{
    // The clock is cut to whole minutes, so looks made at 120 and 179 seconds both hold 2 and
    // compare equal if nothing else differs.
    HomeTodayLook look{.failed = forms.hasError(),
                       .filed = filed ? *filed : QList<FiledTodaySummary>{},
                       .minute = now.toSecsSinceEpoch() / 60};
    if (const TodaysForms* listed = forms.valueOrNull())
        look.forms = *listed;
    return look;
}

HomeComingUpLook homeComingUpOf(const QList<ScheduleDay>* days, const QStringList* daily)
{
    // An absent list becomes an empty one, so isEmpty() treats both alike.
    return {.days = days ? *days : QList<ScheduleDay>{}, .daily = daily ? *daily : QStringList{}};
}

}  // namespace brelvo
