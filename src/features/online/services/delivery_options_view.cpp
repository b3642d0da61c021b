/*
 * Builds the delivery options section from the latest settings read, one row per option in stored
 * order. Load state and rows are set independently, so rows from an older value can stand beside a
 * load failure.
 */
#include "features/online/services/delivery_options_view.h"

#include "utils/double_extensions.h"

#include <QStringList>

#include <algorithm>

namespace brelvo {

QString formatWeekdays(QList<int> days)
{
    static const QStringList names{QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                                   QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat"),
                                   QStringLiteral("Sun")};
    // Sorting comes before naming, so 4, 2 reads "Tue & Thu", and a 0 puts its "?" first.
    std::sort(days.begin(), days.end());
    QStringList named;
    for (const int day : days)
        named.append(day >= 1 && day <= 7 ? names[day - 1] : QStringLiteral("?"));
    // Covers none (empty text) and one (the bare name), so takeLast below always leaves at least
    // one name to join.
    if (named.size() < 2)
        return named.value(0);
    const QString last = named.takeLast();
    return named.join(QStringLiteral(", ")) + QStringLiteral(" & ") + last;
}

DeliveryOptionsView DeliveryOptionsView::of(const AsyncValue<DeliveryConfig>& config, bool busy)
{
    DeliveryOptionsView view;
    const DeliveryConfig* value = config.latestValue();
    view.loading = config.isLoading() && !value;
    // The failure is withheld while a new read is running.
    if (config.hasError() && !config.isLoading())
        view.loadFailure = config.error();
    view.showsAdd = value != nullptr;
    // Without options the counter-only warning, shared settings and cutoff keep their defaults,
    // though adding is already allowed once a value was read.
    if (!value || value->options.isEmpty())
        return view;
    const int count = static_cast<int>(value->options.size());
    for (int i = 0; i < count; ++i) {
        const DeliveryOptionConfig& option = value->options[i];
        QStringList parts;
        if (!option.showOnline)
            parts.append(QStringLiteral("Counter only — not offered online"));
        if (option.isScheduled())
            parts.append(QStringLiteral("Runs ") + formatWeekdays(*option.weekdays));
        view.rows.append(
            {.option = option,
             .index = i,
             .count = count,
             .busy = busy,
             .price = option.price > 0 ? QStringLiteral("$") + twoDecimalText(option.price) : QStringLiteral("Free"),
             .subtitle = parts.join(QStringLiteral(" · "))});
    }
    view.counterOnly = value->published().isEmpty();
    view.shared = *value;
    view.showsCutoff = value->hasSchedule();
    return view;
}

}  // namespace brelvo
