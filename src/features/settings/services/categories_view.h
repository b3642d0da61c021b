#pragma once

// What the categories page shows and asks: its rows in the till's display order, the checks of
// the category dialog's fields, and the site change a closed dialog asks for.

#include "features/settings/model/mutable_site.h"
#include "features/settings/model/site.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>

namespace brelvo {

struct CategoryRowLook {
    QString id;
    QString name;
    QString swatch;
    SwatchTone tone = SwatchTone::soft;
    bool operator==(const CategoryRowLook&) const = default;
};

inline QList<CategoryRowLook> categoryRowsOf(const std::optional<Site>& site)
{
    QList<CategoryRowLook> rows;
    if (site)
        for (const Category& category : MutableSite::categoriesInDisplayOrder(site->categories))
            rows.append(
                {category.id, category.name, category.resolvedSwatch().key, category.tone.value_or(SwatchTone::soft)});
    return rows;
}

// The dialog's name and rate as typed: a problem under each field, and the rate they give (none
// when left empty, so the site's rate applies).
struct CategoryFields {
    QString nameProblem;
    QString rateProblem;
    std::optional<double> rate;

    bool ok() const { return nameProblem.isEmpty() && rateProblem.isEmpty(); }

    static CategoryFields of(const QString& name, const QString& rateText)
    {
        CategoryFields fields;
        // A name of blanks only would be stored empty: the saved name is the trimmed one.
        if (name.trimmed().isEmpty())
            fields.nameProblem = QStringLiteral("Can't be empty");
        const QString typed = rateText.trimmed();
        if (typed.isEmpty())
            return fields;
        bool read = false;
        const double rate = typed.toDouble(&read);
        if (!read || !std::isfinite(rate) || rate < 0 || rate > 100)
            fields.rateProblem = QStringLiteral("A rate between 0 and 100");
        else
            fields.rate = rate;
        return fields;
    }
};

// What a closed dialog asks of the site: nothing, the category's removal or its update, a new
// category, or none because another one has that name already (letter case aside).
struct CategoryChange {
    enum class Kind { none, remove, update, add, nameTaken };

    Kind kind = Kind::none;
    QString name;  // trimmed
    std::optional<double> rate;
    bool operator==(const CategoryChange&) const = default;

    static CategoryChange of(const std::optional<Category>& editing, bool saved, bool deleteAsked, const QString& name,
                             const QString& rateText, const QList<Category>& existing)
    {
        const QString trimmed = name.trimmed();
        const std::optional<double> rate = CategoryFields::of(trimmed, rateText).rate;
        if (deleteAsked && editing)
            return {Kind::remove, {}, std::nullopt};
        if (!saved)
            return {};
        if (editing)
            return {Kind::update, trimmed, rate};
        if (trimmed.isEmpty())
            return {};
        const bool taken = std::any_of(existing.begin(), existing.end(), [&](const Category& other) {
            return other.name.compare(trimmed, Qt::CaseInsensitive) == 0;
        });
        return {taken ? Kind::nameTaken : Kind::add, trimmed, rate};
    }
};

}  // namespace brelvo
