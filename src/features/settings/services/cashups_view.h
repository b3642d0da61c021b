#pragma once

// What the cash-ups page shows for a read of the site's cash-ups and the register chosen: the
// filter chips (none for a single register), the rows, and the line in place of an empty list.

#include "base/di/async_value.h"
#include "core/connectivity/staff_sentence.h"
#include "features/settings/model/cashup.h"
#include "utils/log_categories.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace brelvo {

// The register names of the cash-ups, each once, in list order.
inline QStringList cashupRegisterNames(const QList<Cashup>& cashups)
{
    QStringList names;
    for (const Cashup& cashup : cashups)
        if (!names.contains(cashup.name))
            names.append(cashup.name);
    return names;
}

// The chosen name while it is still listed, else none.
inline std::optional<QString> effectiveRegisterFilter(const QList<Cashup>& cashups,
                                                      const std::optional<QString>& chosen)
{
    if (chosen && cashupRegisterNames(cashups).contains(*chosen))
        return chosen;
    return std::nullopt;
}

inline QList<Cashup> filteredCashups(const QList<Cashup>& cashups, const std::optional<QString>& chosen)
{
    const std::optional<QString> name = effectiveRegisterFilter(cashups, chosen);
    if (!name)
        return cashups;
    QList<Cashup> kept;
    for (const Cashup& cashup : cashups)
        if (cashup.name == *name)
            kept.append(cashup);
    return kept;
}

struct CashupFilterChip {
    QString label;
    std::optional<QString> name;  // none: "All"
    bool checked = false;
    bool operator==(const CashupFilterChip&) const = default;
};

struct CashupsListView {
    // Nothing read yet: the page keeps what it shows.
    bool loading = true;
    std::optional<QString> filter{};
    QList<CashupFilterChip> chips{};  // "All" first; none for one register
    QList<Cashup> rows{};
    QString message{};  // the failure, or the empty list's line; empty over rows

    static CashupsListView of(const AsyncValue<QList<Cashup>>& read, const std::optional<QString>& chosen)
    {
        if (const QList<Cashup>* cashups = read.latestValue())
            return of(*cashups, chosen);
        if (const std::exception_ptr failure = read.latestError())
            return {.loading = false,
                    .message = staffSentence(failure, QStringLiteral("Couldn't load the cashups."), lcSettings())};
        return {};
    }

    static CashupsListView of(const QList<Cashup>& cashups, const std::optional<QString>& chosen)
    {
        CashupsListView view{.loading = false, .filter = effectiveRegisterFilter(cashups, chosen)};
        const QStringList names = cashupRegisterNames(cashups);
        if (names.size() >= 2) {
            view.chips.append({QStringLiteral("All"), std::nullopt, !view.filter});
            for (const QString& name : names)
                view.chips.append({name, name, view.filter == name});
        }
        view.rows = filteredCashups(cashups, view.filter);
        if (cashups.isEmpty())
            view.message = QStringLiteral("No cashups found");
        return view;
    }
};

}  // namespace brelvo
