/*
 * Builds the programmes page's content from one read of the programmes and the known categories.
 * LoyaltyProgramsView::of picks a single body, and only the list body sorts the programmes and
 * writes their summary lines. It changes neither input.
 */
#pragma once

// What the programmes page shows of its read: the active programmes first, then by name, each
// with its rule in one line.

#include "base/di/async_value.h"
#include "core/connectivity/staff_sentence.h"
#include "features/customers/model/loyalty.h"
#include "features/customers/model/loyalty_rule_text.h"
#include "features/settings/model/category.h"
#include "utils/log_categories.h"

#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>

namespace brelvo {

struct LoyaltyProgramRow {
    LoyaltyProgram program;
    QString summary;
    bool operator==(const LoyaltyProgramRow&) const = default;
};

// `message` is filled only for the error body and `rows` only for the list body; loading and empty
// carry neither.
struct LoyaltyProgramsView {
    enum class Body { loading, error, empty, list };
    Body body = Body::loading;
    QString message{};  // the failure's sentence
    QList<LoyaltyProgramRow> rows{};

    // `categories` name the categories a rule counts in.
    static LoyaltyProgramsView of(const AsyncValue<QList<LoyaltyProgram>>& programs, const QList<Category>& categories);
    bool operator==(const LoyaltyProgramsView&) const = default;
};

inline LoyaltyProgramsView LoyaltyProgramsView::of(const AsyncValue<QList<LoyaltyProgram>>& programs,
                                                   const QList<Category>& categories)
{
    LoyaltyProgramsView view;
    // Tested first, so a read that is loading shows as loading whatever else it holds.
    if (programs.isLoading())
        return view;
    if (programs.hasError()) {
        view.body = Body::error;
        view.message =
            staffSentence(programs.error(), QStringLiteral("Couldn't load the loyalty programs."), lcCustomers());
        return view;
    }
    // Reached only when the read is neither loading nor failed. The sort below works in place, so
    // it needs a list of its own.
    QList<LoyaltyProgram> sorted = programs.value();
    if (sorted.isEmpty()) {
        view.body = Body::empty;
        return view;
    }
    // Active "Tea", inactive "Apple" and active "coffee" come out as coffee, Tea, Apple. Names
    // that differ only in case count as equal, and the stable sort keeps those in the order they
    // were read.
    std::stable_sort(sorted.begin(), sorted.end(), [](const LoyaltyProgram& a, const LoyaltyProgram& b) {
        if (a.active != b.active)
            return a.active;
        return a.name.toLower() < b.name.toLower();
    });
    // Built once for all rows, so each summary finds its category names by id without searching
    // the list.
    QHash<QString, QString> categoryNames;
    for (const Category& category : categories)
        categoryNames.insert(category.id, category.name);
    view.body = Body::list;
    for (const LoyaltyProgram& program : sorted)
        view.rows.append({program, loyaltyProgramSummary(program, categoryNames)});
    return view;
}

}  // namespace brelvo
