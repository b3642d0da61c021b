#pragma once

// The one lookup of the inventory's enumerations by stored name: rows of a value and its name.

#include <QLatin1String>
#include <QString>

#include <optional>

namespace brelvo::storedNames {

// The value whose stored name equals `text` without regard to case; none for none or unknown.
template <typename Rows>
auto find(const Rows& rows, const std::optional<QString>& text) -> std::optional<decltype(rows[0].value)>
{
    if (!text)
        return std::nullopt;
    for (const auto& row : rows)
        if (text->compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0)
            return row.value;
    return std::nullopt;
}

}  // namespace brelvo::storedNames
